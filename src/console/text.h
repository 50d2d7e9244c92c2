#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "console/encodings.h"

namespace zodiac {

// One of the program's fixed texts in the two encodings it writes: GBK, and UTF-8
// for a terminal that shows UTF-8. Both are bytes in static storage. A text is made
// only while compiling, as gbk_and_utf8<"..."> of its UTF-8 source, so that no text
// can reach the console without both of its forms. Why texts are made so, and how
// to change one: doc/DEVELOPING.md, "Texts and the characters of numbers".
struct Text {
  consteval Text(std::string_view gbk_form, std::string_view utf8_form)
      : gbk(gbk_form), utf8(utf8_form) {}

  const std::string_view gbk;
  const std::string_view utf8;
};

// The texts' characters beyond ASCII are read from the source as UTF-8: a compiler
// that read it otherwise would change every text, so it stops here.
static_assert(std::string_view{"十"} == "\xE5\x8D\x81", "compile the sources as UTF-8");

namespace text_encoding {

// The GBK form of one character of a UTF-8 text: ASCII as it is, any other as
// gbk_characters (below) holds it.
constexpr std::string_view in_gbk(std::string_view utf8_character);

// Calls `each` with the GBK form of each character of the UTF-8 `text`, in order.
constexpr void for_each_in_gbk(std::string_view text, auto each) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = std::min(utf8_character_length(text[at]), text.size() - at);
    each(in_gbk({text.data() + at, length}));
    at += length;
  }
}

constexpr std::size_t gbk_size(std::string_view text) {
  std::size_t size = 0;
  for_each_in_gbk(text, [&size](std::string_view character) { size += character.size(); });
  return size;
}

// A string literal as a template argument: its bytes, its final '\0' aside.
template <std::size_t size>
struct Utf8Literal {
  // Not explicit: a literal converts, as it is written.
  consteval Utf8Literal(const char (&literal)[size]) { std::copy_n(literal, size, bytes); }

  constexpr std::string_view view() const { return {bytes, size - 1}; }

  char bytes[size];
};

// The GBK form of `utf8`, in static storage.
template <Utf8Literal utf8>
inline constexpr auto gbk_bytes = [] {
  std::array<char, gbk_size(utf8.view())> bytes{};
  std::size_t end = 0;
  for_each_in_gbk(utf8.view(), [&](std::string_view character) {
    for (const char part : character) bytes[end++] = part;
  });
  return bytes;
}();

}  // namespace text_encoding

// The Text whose UTF-8 form is the literal `utf8`, as written in the source, and
// whose GBK form the compiler derives from it, a character at a time.
template <text_encoding::Utf8Literal utf8>
inline constexpr Text gbk_and_utf8{
    {text_encoding::gbk_bytes<utf8>.data(), text_encoding::gbk_bytes<utf8>.size()}, utf8.view()};

namespace text_encoding {

// A character beyond ASCII in its two forms.
struct GbkCharacter {
  std::string_view utf8;
  std::string_view gbk;
};

// Every character beyond ASCII in the string literals of src/, and no other, in the
// order of their UTF-8 bytes (that of their code points). tools/update-gbk-table
// writes the rows with iconv; tests/console/text_test.cpp checks each against the
// platform's codec.
// clang-format off
inline constexpr GbkCharacter gbk_characters[] = {
    {"“", "\xA1\xB0"},
    {"”", "\xA1\xB1"},
    {"　", "\xA1\xA1"},
    {"、", "\xA1\xA2"},
    {"。", "\xA1\xA3"},
    {"〇", "\xA9\x96"},
    {"一", "\xD2\xBB"},
    {"七", "\xC6\xDF"},
    {"三", "\xC8\xFD"},
    {"上", "\xC9\xCF"},
    {"不", "\xB2\xBB"},
    {"与", "\xD3\xEB"},
    {"业", "\xD2\xB5"},
    {"两", "\xC1\xBD"},
    {"严", "\xD1\xCF"},
    {"个", "\xB8\xF6"},
    {"中", "\xD6\xD0"},
    {"为", "\xCE\xAA"},
    {"主", "\xD6\xF7"},
    {"之", "\xD6\xAE"},
    {"乏", "\xB7\xA6"},
    {"乐", "\xC0\xD6"},
    {"九", "\xBE\xC5"},
    {"也", "\xD2\xB2"},
    {"了", "\xC1\xCB"},
    {"事", "\xCA\xC2"},
    {"二", "\xB6\xFE"},
    {"于", "\xD3\xDA"},
    {"五", "\xCE\xE5"},
    {"些", "\xD0\xA9"},
    {"交", "\xBD\xBB"},
    {"享", "\xCF\xED"},
    {"人", "\xC8\xCB"},
    {"从", "\xB4\xD3"},
    {"他", "\xCB\xFB"},
    {"付", "\xB8\xB6"},
    {"代", "\xB4\xFA"},
    {"以", "\xD2\xD4"},
    {"件", "\xBC\xFE"},
    {"份", "\xB7\xDD"},
    {"众", "\xD6\xDA"},
    {"会", "\xBB\xE1"},
    {"伤", "\xC9\xCB"},
    {"但", "\xB5\xAB"},
    {"体", "\xCC\xE5"},
    {"使", "\xCA\xB9"},
    {"便", "\xB1\xE3"},
    {"保", "\xB1\xA3"},
    {"信", "\xD0\xC5"},
    {"倒", "\xB5\xB9"},
    {"做", "\xD7\xF6"},
    {"像", "\xCF\xF1"},
    {"充", "\xB3\xE4"},
    {"免", "\xC3\xE2"},
    {"入", "\xC8\xEB"},
    {"全", "\xC8\xAB"},
    {"八", "\xB0\xCB"},
    {"六", "\xC1\xF9"},
    {"关", "\xB9\xD8"},
    {"其", "\xC6\xE4"},
    {"内", "\xC4\xDA"},
    {"册", "\xB2\xE1"},
    {"再", "\xD4\xD9"},
    {"写", "\xD0\xB4"},
    {"冲", "\xB3\xE5"},
    {"冷", "\xC0\xE4"},
    {"凡", "\xB7\xB2"},
    {"出", "\xB3\xF6"},
    {"击", "\xBB\xF7"},
    {"切", "\xC7\xD0"},
    {"则", "\xD4\xF2"},
    {"利", "\xC0\xFB"},
    {"别", "\xB1\xF0"},
    {"到", "\xB5\xBD"},
    {"制", "\xD6\xC6"},
    {"刻", "\xBF\xCC"},
    {"前", "\xC7\xB0"},
    {"剔", "\xCC\xDE"},
    {"力", "\xC1\xA6"},
    {"劝", "\xC8\xB0"},
    {"功", "\xB9\xA6"},
    {"动", "\xB6\xAF"},
    {"勇", "\xD3\xC2"},
    {"十", "\xCA\xAE"},
    {"卅", "\xD8\xA6"},
    {"单", "\xB5\xA5"},
    {"博", "\xB2\xA9"},
    {"卫", "\xCE\xC0"},
    {"即", "\xBC\xB4"},
    {"却", "\xC8\xB4"},
    {"厌", "\xD1\xE1"},
    {"去", "\xC8\xA5"},
    {"又", "\xD3\xD6"},
    {"友", "\xD3\xD1"},
    {"双", "\xCB\xAB"},
    {"反", "\xB7\xB4"},
    {"受", "\xCA\xDC"},
    {"变", "\xB1\xE4"},
    {"可", "\xBF\xC9"},
    {"台", "\xCC\xA8"},
    {"号", "\xBA\xC5"},
    {"名", "\xC3\xFB"},
    {"后", "\xBA\xF3"},
    {"向", "\xCF\xF2"},
    {"吓", "\xCF\xC5"},
    {"否", "\xB7\xF1"},
    {"吧", "\xB0\xC9"},
    {"周", "\xD6\xDC"},
    {"味", "\xCE\xB6"},
    {"和", "\xBA\xCD"},
    {"啊", "\xB0\xA1"},
    {"善", "\xC9\xC6"},
    {"喜", "\xCF\xB2"},
    {"器", "\xC6\xF7"},
    {"四", "\xCB\xC4"},
    {"回", "\xBB\xD8"},
    {"因", "\xD2\xF2"},
    {"困", "\xC0\xA7"},
    {"固", "\xB9\xCC"},
    {"在", "\xD4\xDA"},
    {"地", "\xB5\xD8"},
    {"场", "\xB3\xA1"},
    {"坏", "\xBB\xB5"},
    {"坐", "\xD7\xF8"},
    {"坚", "\xBC\xE1"},
    {"型", "\xD0\xCD"},
    {"堪", "\xBF\xB0"},
    {"处", "\xB4\xA6"},
    {"外", "\xCD\xE2"},
    {"多", "\xB6\xE0"},
    {"大", "\xB4\xF3"},
    {"天", "\xCC\xEC"},
    {"太", "\xCC\xAB"},
    {"头", "\xCD\xB7"},
    {"奉", "\xB7\xEE"},
    {"女", "\xC5\xAE"},
    {"好", "\xBA\xC3"},
    {"如", "\xC8\xE7"},
    {"子", "\xD7\xD3"},
    {"字", "\xD7\xD6"},
    {"孤", "\xB9\xC2"},
    {"它", "\xCB\xFC"},
    {"安", "\xB0\xB2"},
    {"完", "\xCD\xEA"},
    {"定", "\xB6\xA8"},
    {"实", "\xCA\xB5"},
    {"害", "\xBA\xA6"},
    {"家", "\xBC\xD2"},
    {"容", "\xC8\xDD"},
    {"宽", "\xBF\xED"},
    {"寂", "\xBC\xC5"},
    {"寞", "\xC4\xAF"},
    {"对", "\xB6\xD4"},
    {"寻", "\xD1\xB0"},
    {"射", "\xC9\xE4"},
    {"尊", "\xD7\xF0"},
    {"小", "\xD0\xA1"},
    {"就", "\xBE\xCD"},
    {"属", "\xCA\xF4"},
    {"巨", "\xBE\xDE"},
    {"己", "\xBC\xBA"},
    {"带", "\xB4\xF8"},
    {"常", "\xB3\xA3"},
    {"年", "\xC4\xEA"},
    {"幻", "\xBB\xC3"},
    {"广", "\xB9\xE3"},
    {"序", "\xD0\xF2"},
    {"应", "\xD3\xA6"},
    {"底", "\xB5\xD7"},
    {"座", "\xD7\xF9"},
    {"廿", "\xD8\xA5"},
    {"弄", "\xC5\xAA"},
    {"弱", "\xC8\xF5"},
    {"强", "\xC7\xBF"},
    {"形", "\xD0\xCE"},
    {"彻", "\xB3\xB9"},
    {"往", "\xCD\xF9"},
    {"待", "\xB4\xFD"},
    {"很", "\xBA\xDC"},
    {"得", "\xB5\xC3"},
    {"心", "\xD0\xC4"},
    {"志", "\xD6\xBE"},
    {"忠", "\xD6\xD2"},
    {"忧", "\xD3\xC7"},
    {"快", "\xBF\xEC"},
    {"怀", "\xBB\xB3"},
    {"态", "\xCC\xAC"},
    {"怕", "\xC5\xC2"},
    {"思", "\xCB\xBC"},
    {"急", "\xBC\xB1"},
    {"性", "\xD0\xD4"},
    {"总", "\xD7\xDC"},
    {"恋", "\xC1\xB5"},
    {"您", "\xC4\xFA"},
    {"情", "\xC7\xE9"},
    {"惜", "\xCF\xA7"},
    {"惫", "\xB1\xB9"},
    {"想", "\xCF\xEB"},
    {"意", "\xD2\xE2"},
    {"感", "\xB8\xD0"},
    {"愿", "\xD4\xB8"},
    {"慢", "\xC2\xFD"},
    {"成", "\xB3\xC9"},
    {"或", "\xBB\xF2"},
    {"所", "\xCB\xF9"},
    {"手", "\xCA\xD6"},
    {"执", "\xD6\xB4"},
    {"把", "\xB0\xD1"},
    {"拘", "\xBE\xD0"},
    {"招", "\xD5\xD0"},
    {"拱", "\xB9\xB0"},
    {"持", "\xB3\xD6"},
    {"按", "\xB0\xB4"},
    {"挑", "\xCC\xF4"},
    {"振", "\xD5\xF1"},
    {"捉", "\xD7\xBD"},
    {"排", "\xC5\xC5"},
    {"控", "\xBF\xD8"},
    {"握", "\xCE\xD5"},
    {"摩", "\xC4\xA6"},
    {"摸", "\xC3\xFE"},
    {"敏", "\xC3\xF4"},
    {"数", "\xCA\xFD"},
    {"文", "\xCE\xC4"},
    {"斯", "\xCB\xB9"},
    {"新", "\xD0\xC2"},
    {"方", "\xB7\xBD"},
    {"旋", "\xD0\xFD"},
    {"无", "\xCE\xDE"},
    {"日", "\xC8\xD5"},
    {"旦", "\xB5\xA9"},
    {"时", "\xCA\xB1"},
    {"明", "\xC3\xF7"},
    {"易", "\xD2\xD7"},
    {"星", "\xD0\xC7"},
    {"是", "\xCA\xC7"},
    {"显", "\xCF\xD4"},
    {"晚", "\xCD\xED"},
    {"智", "\xD6\xC7"},
    {"更", "\xB8\xFC"},
    {"最", "\xD7\xEE"},
    {"月", "\xD4\xC2"},
    {"有", "\xD3\xD0"},
    {"朋", "\xC5\xF3"},
    {"望", "\xCD\xFB"},
    {"期", "\xC6\xDA"},
    {"本", "\xB1\xBE"},
    {"机", "\xBB\xFA"},
    {"束", "\xCA\xF8"},
    {"条", "\xCC\xF5"},
    {"来", "\xC0\xB4"},
    {"板", "\xB0\xE5"},
    {"极", "\xBC\xAB"},
    {"林", "\xC1\xD6"},
    {"果", "\xB9\xFB"},
    {"枯", "\xBF\xDD"},
    {"架", "\xBC\xDC"},
    {"柔", "\xC8\xE1"},
    {"标", "\xB1\xEA"},
    {"样", "\xD1\xF9"},
    {"格", "\xB8\xF1"},
    {"森", "\xC9\xAD"},
    {"楚", "\xB3\xFE"},
    {"欢", "\xBB\xB6"},
    {"正", "\xD5\xFD"},
    {"此", "\xB4\xCB"},
    {"段", "\xB6\xCE"},
    {"毁", "\xBB\xD9"},
    {"母", "\xC4\xB8"},
    {"每", "\xC3\xBF"},
    {"比", "\xB1\xC8"},
    {"气", "\xC6\xF8"},
    {"水", "\xCB\xAE"},
    {"永", "\xD3\xC0"},
    {"求", "\xC7\xF3"},
    {"沉", "\xB3\xC1"},
    {"沛", "\xC5\xE6"},
    {"泊", "\xB2\xB4"},
    {"法", "\xB7\xA8"},
    {"波", "\xB2\xA8"},
    {"注", "\xD7\xA2"},
    {"派", "\xC5\xC9"},
    {"测", "\xB2\xE2"},
    {"浪", "\xC0\xCB"},
    {"清", "\xC7\xE5"},
    {"温", "\xCE\xC2"},
    {"渴", "\xBF\xCA"},
    {"满", "\xC2\xFA"},
    {"漂", "\xC6\xAF"},
    {"漫", "\xC2\xFE"},
    {"灭", "\xC3\xF0"},
    {"灰", "\xBB\xD2"},
    {"灵", "\xC1\xE9"},
    {"点", "\xB5\xE3"},
    {"热", "\xC8\xC8"},
    {"然", "\xC8\xBB"},
    {"熟", "\xCA\xEC"},
    {"燥", "\xD4\xEF"},
    {"爬", "\xC5\xC0"},
    {"爱", "\xB0\xAE"},
    {"版", "\xB0\xE6"},
    {"牛", "\xC5\xA3"},
    {"状", "\xD7\xB4"},
    {"狮", "\xCA\xA8"},
    {"献", "\xCF\xD7"},
    {"王", "\xCD\xF5"},
    {"玩", "\xCD\xE6"},
    {"班", "\xB0\xE0"},
    {"理", "\xC0\xED"},
    {"瓶", "\xC6\xBF"},
    {"甘", "\xB8\xCA"},
    {"生", "\xC9\xFA"},
    {"用", "\xD3\xC3"},
    {"由", "\xD3\xC9"},
    {"留", "\xC1\xF4"},
    {"疑", "\xD2\xC9"},
    {"疲", "\xC6\xA3"},
    {"白", "\xB0\xD7"},
    {"的", "\xB5\xC4"},
    {"目", "\xC4\xBF"},
    {"直", "\xD6\xB1"},
    {"看", "\xBF\xB4"},
    {"真", "\xD5\xE6"},
    {"着", "\xD7\xC5"},
    {"知", "\xD6\xAA"},
    {"码", "\xC2\xEB"},
    {"确", "\xC8\xB7"},
    {"示", "\xCA\xBE"},
    {"神", "\xC9\xF1"},
    {"私", "\xCB\xBD"},
    {"秘", "\xC3\xD8"},
    {"秤", "\xB3\xD3"},
    {"程", "\xB3\xCC"},
    {"稳", "\xCE\xC8"},
    {"空", "\xBF\xD5"},
    {"端", "\xB6\xCB"},
    {"符", "\xB7\xFB"},
    {"等", "\xB5\xC8"},
    {"答", "\xB4\xF0"},
    {"管", "\xB9\xDC"},
    {"精", "\xBE\xAB"},
    {"系", "\xCF\xB5"},
    {"约", "\xD4\xBC"},
    {"终", "\xD6\xD5"},
    {"经", "\xBE\xAD"},
    {"结", "\xBD\xE1"},
    {"给", "\xB8\xF8"},
    {"绝", "\xBE\xF8"},
    {"统", "\xCD\xB3"},
    {"绪", "\xD0\xF7"},
    {"缘", "\xD4\xB5"},
    {"缚", "\xB8\xBF"},
    {"缺", "\xC8\xB1"},
    {"羊", "\xD1\xF2"},
    {"美", "\xC3\xC0"},
    {"群", "\xC8\xBA"},
    {"羯", "\xF4\xC9"},
    {"而", "\xB6\xF8"},
    {"耍", "\xCB\xA3"},
    {"聪", "\xB4\xCF"},
    {"肯", "\xBF\xCF"},
    {"胜", "\xCA\xA4"},
    {"能", "\xC4\xDC"},
    {"自", "\xD7\xD4"},
    {"色", "\xC9\xAB"},
    {"节", "\xBD\xDA"},
    {"花", "\xBB\xA8"},
    {"若", "\xC8\xF4"},
    {"莫", "\xC4\xAA"},
    {"落", "\xC2\xE4"},
    {"虚", "\xD0\xE9"},
    {"蝎", "\xD0\xAB"},
    {"蟹", "\xD0\xB7"},
    {"行", "\xD0\xD0"},
    {"表", "\xB1\xED"},
    {"衰", "\xCB\xA5"},
    {"被", "\xB1\xBB"},
    {"要", "\xD2\xAA"},
    {"见", "\xBC\xFB"},
    {"觉", "\xBE\xF5"},
    {"认", "\xC8\xCF"},
    {"讨", "\xCC\xD6"},
    {"让", "\xC8\xC3"},
    {"讲", "\xBD\xB2"},
    {"诚", "\xB3\xCF"},
    {"话", "\xBB\xB0"},
    {"询", "\xD1\xAF"},
    {"详", "\xCF\xEA"},
    {"说", "\xCB\xB5"},
    {"请", "\xC7\xEB"},
    {"读", "\xB6\xC1"},
    {"谁", "\xCB\xAD"},
    {"谢", "\xD0\xBB"},
    {"谨", "\xBD\xF7"},
    {"责", "\xD4\xF0"},
    {"贴", "\xCC\xF9"},
    {"赢", "\xD3\xAE"},
    {"赴", "\xB8\xB0"},
    {"起", "\xC6\xF0"},
    {"足", "\xD7\xE3"},
    {"跌", "\xB5\xF8"},
    {"路", "\xC2\xB7"},
    {"踏", "\xCC\xA4"},
    {"蹶", "\xF5\xEA"},
    {"躁", "\xD4\xEA"},
    {"身", "\xC9\xED"},
    {"轻", "\xC7\xE1"},
    {"较", "\xBD\xCF"},
    {"输", "\xCA\xE4"},
    {"边", "\xB1\xDF"},
    {"运", "\xD4\xCB"},
    {"这", "\xD5\xE2"},
    {"远", "\xD4\xB6"},
    {"追", "\xD7\xB7"},
    {"退", "\xCD\xCB"},
    {"透", "\xCD\xB8"},
    {"遇", "\xD3\xF6"},
    {"道", "\xB5\xC0"},
    {"邪", "\xD0\xB0"},
    {"郁", "\xD3\xF4"},
    {"部", "\xB2\xBF"},
    {"都", "\xB6\xBC"},
    {"里", "\xC0\xEF"},
    {"重", "\xD6\xD8"},
    {"金", "\xBD\xF0"},
    {"键", "\xBC\xFC"},
    {"长", "\xB3\xA4"},
    {"门", "\xC3\xC5"},
    {"问", "\xCE\xCA"},
    {"闹", "\xC4\xD6"},
    {"随", "\xCB\xE6"},
    {"难", "\xC4\xD1"},
    {"集", "\xBC\xAF"},
    {"零", "\xC1\xE3"},
    {"静", "\xBE\xB2"},
    {"非", "\xB7\xC7"},
    {"面", "\xC3\xE6"},
    {"韧", "\xC8\xCD"},
    {"页", "\xD2\xB3"},
    {"颗", "\xBF\xC5"},
    {"风", "\xB7\xE7"},
    {"鱼", "\xD3\xE3"},
    {"黑", "\xBA\xDA"},
    {"！", "\xA3\xA1"},
    {"（", "\xA3\xA8"},
    {"）", "\xA3\xA9"},
    {"＋", "\xA3\xAB"},
    {"，", "\xA3\xAC"},
    {"－", "\xA3\xAD"},
    {"．", "\xA3\xAE"},
    {"０", "\xA3\xB0"},
    {"１", "\xA3\xB1"},
    {"２", "\xA3\xB2"},
    {"３", "\xA3\xB3"},
    {"４", "\xA3\xB4"},
    {"５", "\xA3\xB5"},
    {"６", "\xA3\xB6"},
    {"７", "\xA3\xB7"},
    {"８", "\xA3\xB8"},
    {"９", "\xA3\xB9"},
    {"：", "\xA3\xBA"},
    {"；", "\xA3\xBB"},
    {"Ｅ", "\xA3\xC5"},
    {"ｅ", "\xA3\xE5"},
};
// clang-format on

// In order, each once: a lookup halves the rows.
static_assert(std::ranges::adjacent_find(gbk_characters, std::ranges::greater_equal{},
                                         &GbkCharacter::utf8) == std::end(gbk_characters));

// Never defined, so a text that needs it does not compile: its character is not in
// gbk_characters, whose rows tools/update-gbk-table writes.
void character_not_in_gbk_characters_run_tools_update_gbk_table();

constexpr std::string_view in_gbk(std::string_view utf8_character) {
  if (static_cast<unsigned char>(utf8_character.front()) < 0x80) return utf8_character;
  const GbkCharacter* found =
      std::ranges::lower_bound(gbk_characters, utf8_character, {}, &GbkCharacter::utf8);
  if (found == std::end(gbk_characters) || found->utf8 != utf8_character) {
    character_not_in_gbk_characters_run_tools_update_gbk_table();
  }
  return found->gbk;
}

}  // namespace text_encoding

}  // namespace zodiac
