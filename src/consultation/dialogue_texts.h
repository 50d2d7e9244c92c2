// The dialogue's own texts, each written once, in UTF-8, as gbk_and_utf8<"...">: the
// compiler derives its GBK form (console/text.h).
#pragma once

#include "console/text.h"

namespace zodiac::texts {

// Each prompt ends at its last character: the answer is typed on the same line.
inline constexpr Text name_prompt = gbk_and_utf8<"请输入您的尊名">;
inline constexpr Text month_prompt = gbk_and_utf8<"请输入您的生日月份">;
inline constexpr Text day_prompt = gbk_and_utf8<"请输入您的生日日期">;

// The four leading spaces and the CR LF end the line that the sign message (or
// the day answer) is on. The two exclamation marks are ASCII, and nothing
// follows them: the cursor waits there for the two final lines.
inline constexpr Text closing_text = gbk_and_utf8<"    \r\n      感谢使用本系统!!">;

}  // namespace zodiac::texts
