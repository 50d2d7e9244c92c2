// The characters that answers may spell numbers with, each written once, in UTF-8,
// as gbk_and_utf8<"...">: the compiler derives its GBK form (console/text.h), and
// text_to_number reads an answer in either. Each array holds its digits at the
// places of their values.
#pragma once

#include <string_view>

#include "console/number_spelling.h"
#include "console/text.h"

namespace zodiac {

// The characters in one form of their texts: &Text::gbk or &Text::utf8.
template <const std::string_view Text::*form>
inline constexpr NumberCharacters number_characters{
    // What a Chinese input method types in place of ASCII digits and spaces.
    .fullwidth_digits = {gbk_and_utf8<"０">.*form, gbk_and_utf8<"１">.*form,
                         gbk_and_utf8<"２">.*form, gbk_and_utf8<"３">.*form,
                         gbk_and_utf8<"４">.*form, gbk_and_utf8<"５">.*form,
                         gbk_and_utf8<"６">.*form, gbk_and_utf8<"７">.*form,
                         gbk_and_utf8<"８">.*form, gbk_and_utf8<"９">.*form},
    .fullwidth_space = gbk_and_utf8<"　">.*form,
    // The signs, the point and the exponent's letters, in the order in which
    // text_to_number's fullwidth_sign_forms lists them in ASCII.
    .fullwidth_signs = {gbk_and_utf8<"＋">.*form, gbk_and_utf8<"－">.*form,
                        gbk_and_utf8<"．">.*form, gbk_and_utf8<"ｅ">.*form,
                        gbk_and_utf8<"Ｅ">.*form},
    // Chinese numerals: the digits, the other zero, ten, and the colloquial twenty
    // and thirty.
    .chinese_digits = {gbk_and_utf8<"〇">.*form, gbk_and_utf8<"一">.*form, gbk_and_utf8<"二">.*form,
                       gbk_and_utf8<"三">.*form, gbk_and_utf8<"四">.*form, gbk_and_utf8<"五">.*form,
                       gbk_and_utf8<"六">.*form, gbk_and_utf8<"七">.*form, gbk_and_utf8<"八">.*form,
                       gbk_and_utf8<"九">.*form},
    .chinese_zero = gbk_and_utf8<"零">.*form,
    .chinese_ten = gbk_and_utf8<"十">.*form,
    .chinese_twenty = gbk_and_utf8<"廿">.*form,
    .chinese_thirty = gbk_and_utf8<"卅">.*form,
    // The units that may follow a month or a day: month (月份 as the month prompt
    // says it), day, and day as spoken. A unit comes before any unit it begins with.
    .date_units = {gbk_and_utf8<"月份">.*form, gbk_and_utf8<"月">.*form, gbk_and_utf8<"日">.*form,
                   gbk_and_utf8<"号">.*form},
};

inline constexpr const NumberCharacters& gbk_number_characters = number_characters<&Text::gbk>;
inline constexpr const NumberCharacters& utf8_number_characters = number_characters<&Text::utf8>;

}  // namespace zodiac
