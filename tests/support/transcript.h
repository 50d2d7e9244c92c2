#pragma once

#include <optional>
#include <string>

#include "consultation/dialogue_texts.h"
#include "consultation/sign_table.h"

namespace zodiac::test_support {

// Everything a whole run writes, in GBK, when the date falls in `sign`, or in none.
inline std::string transcript(std::optional<ZodiacSign> sign) {
  std::string output;
  for (const Text& text : {texts::name_prompt, texts::month_prompt, texts::day_prompt}) {
    output.append(text.gbk);
  }
  if (sign) output.append(sign_message(*sign).gbk);
  output.append(texts::closing_text.gbk);
  return output;
}

}  // namespace zodiac::test_support
