#pragma once

#include <cstdint>

namespace zodiac {

// Reads one answer line and returns the whole number it spells, as truncate_to_int32
// makes it; a missing line reads as the empty text. Writes nothing.
std::int32_t read_whole_number();

// x rounded toward zero and wrapped to its low 32 bits; NaN, the infinities and
// values outside the signed 64-bit range give 0. Defined for every double, under
// any rounding mode, and raises no floating-point exception.
std::int32_t truncate_to_int32(double x);

}  // namespace zodiac
