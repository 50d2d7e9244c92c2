#pragma once

#include <array>
#include <string_view>

#include "consultation/zodiac_sign.h"

// Every text the program writes, as GBK bytes in static storage.
namespace zodiac::texts {
#include "consultation/dialogue_texts.gbk.inc"
#include "consultation/sign_messages.gbk.inc"
}  // namespace zodiac::texts
