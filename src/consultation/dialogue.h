#pragma once

namespace zodiac {

// The whole dialogue: asks the name, the birth month and the birth day, writes the
// sign's message and the closing text, waits for two more lines. Reads exactly five
// lines (fewer when the input ends first) and returns 0 in every case.
int run_consultation();

}  // namespace zodiac
