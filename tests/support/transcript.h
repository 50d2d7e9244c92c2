#pragma once

#include <optional>
#include <string>

#include "consultation/sign_table.h"
#include "consultation/texts.h"

namespace zodiac::test_support {

// Everything a whole run writes when the date falls in `sign`, or in none.
inline std::string transcript(std::optional<ZodiacSign> sign) {
  std::string output;
  output.append(texts::name_prompt).append(texts::month_prompt).append(texts::day_prompt);
  if (sign) output.append(sign_message(*sign));
  output.append(texts::closing_text);
  return output;
}

}  // namespace zodiac::test_support
