#include "console/text_forms.h"

namespace zodiac {
namespace {

struct TextForms {
  std::string_view gbk;
  std::string_view utf8;
};

// Every text of the dialogue and of the sign messages (src/CMakeLists.txt).
constexpr TextForms text_forms[] = {
#include "console/text_forms.inc"
};

}  // namespace

std::string_view utf8_form(std::string_view text) {
  for (const TextForms& forms : text_forms) {
    if (forms.gbk == text) return forms.utf8;
  }
  return text;
}

}  // namespace zodiac
