#pragma once

#include "console/console_line.h"

namespace zodiac {

// The number that an answer `line` spells, read as GBK and as UTF-8 (after a byte
// order mark), whichever reading reaches further into the text, GBK at a tie: a
// Chinese numeral from 0 to 99 when that is the whole text (but
// for spaces and one unit 月, 月份, 日 or 号); otherwise the number it begins with,
// read as strtod reads it in the C locale, with full-width digits and spaces read as
// their ASCII forms; 0 when there is none. The line has kept what counts of it
// (console_line.h): decimal digits alone, of any length, give exactly the number they
// spell (rounded to a double). Where its erases took back Bytes and its bytes are
// what they can leave of UTF-8 (characters cut short, each followed by a whole one or
// the end, and whole characters), the text without the characters they cut short is
// one more reading, weighed with the others.
double text_to_number(const ConsoleLine& line);

}  // namespace zodiac
