// What `zodiac --help` and `zodiac --version` write, written once, in UTF-8, as
// gbk_and_utf8<"...">: the compiler derives its GBK form (console/text.h).
#pragma once

#include "console/text.h"
#include "zodiac_version.h"

namespace zodiac::usage {

inline constexpr Text help_text = gbk_and_utf8<
    "用法：zodiac [--help | --version]\n"
    "\n"
    "询问您的尊名、生日月份和生日日期，每问读一行回答；然后写出生日所在的星座（十二星座之一）和它的性格，感谢使用，再等两行输入后结束。\n"
    "月份和日期可以写成数字（4、25、０４），也可以写成中文数字（十二、二十五、廿五），后面可以带一个“月”“月份”“日”或“号”。\n"
    "在终端上按终端的字符集（GBK 或 UTF-8）显示；在 Windows 控制台上以 UTF-16 显示，与代码页无关；写到文件或管道时总是 GBK。\n"
    "按 Ctrl+C 结束运行，与其他控制台程序一样；否则对话的退出状态总是 0。\n"
    "\n"
    "  --help     显示本说明后退出\n"
    "  --version  显示版本后退出\n"
    "\n"
    "详见手册页 zodiac(1) 或 README.md。\n">;

// As GNU tools write it. ZODIAC_VERSION is project()'s, ZODIAC_COPYRIGHT the
// copyright line of LICENSE (zodiac_version.h).
inline constexpr Text version_text =
    gbk_and_utf8<"zodiac " ZODIAC_VERSION "\n" ZODIAC_COPYRIGHT
                 "\n"
                 "License: MIT <https://opensource.org/licenses/MIT>.\n"
                 "This is free software: you are free to change and redistribute it.\n"
                 "There is NO WARRANTY, to the extent permitted by law.\n">;

}  // namespace zodiac::usage
