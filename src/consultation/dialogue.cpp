#include "consultation/dialogue.h"

#include <cstdint>
#include <optional>

#include "console/console.h"
#include "consultation/answer_conversion.h"
#include "consultation/dialogue_texts.h"
#include "consultation/sign_table.h"

namespace zodiac {

int run_consultation() {
  console_write(texts::name_prompt);
  // The name is asked for and held to the end, but plays no part in the answer.
  [[maybe_unused]] const std::optional<ConsoleLine> name_answer = console_read_line();

  console_write(texts::month_prompt);
  const std::int32_t month = read_whole_number();
  console_write(texts::day_prompt);
  const std::int32_t day = read_whole_number();

  if (const std::optional<ZodiacSign> sign = find_sign(month, day)) {
    console_write(sign_message(*sign));
  }
  console_write(texts::closing_text);

  // The run ends only after two more lines, which are waited for and dropped unread.
  console_read_line();
  console_read_line();
  return 0;
}

}  // namespace zodiac
