#include "support/gbk.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <algorithm>
#include <cstddef>
#include <stdexcept>

namespace zodiac::test_support {

#if defined(_WIN32)

std::string gbk(std::string_view utf8) {
  constexpr UINT gbk_code_page = 936;
  const int size = static_cast<int>(utf8.size());
  std::wstring wide(utf8.size(), L'\0');
  const int characters =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), size);
  if (characters == 0 && size != 0) throw std::runtime_error("not UTF-8");
  std::string out(utf8.size() * 2, '\0');
  BOOL lossy = FALSE;
  const int bytes =
      ::WideCharToMultiByte(gbk_code_page, WC_NO_BEST_FIT_CHARS, wide.data(), characters,
                            out.data(), static_cast<int>(out.size()), nullptr, &lossy);
  if ((bytes == 0 && characters != 0) || lossy) throw std::runtime_error("not encodable in GBK");
  out.resize(static_cast<std::size_t>(bytes));
  return out;
}

#else

std::string gbk(std::string_view utf8) {
  const iconv_t codec = ::iconv_open("GBK", "UTF-8");
  if (codec == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no GBK codec");
  std::string in(utf8);
  std::string out(in.size() * 2 + 1, '\0');
  char* in_at = in.data();
  std::size_t in_left = in.size();
  char* out_at = out.data();
  std::size_t out_left = out.size();
  const std::size_t status = ::iconv(codec, &in_at, &in_left, &out_at, &out_left);
  ::iconv_close(codec);
  if (status == static_cast<std::size_t>(-1)) throw std::runtime_error("not encodable in GBK");
  out.resize(out.size() - out_left);
  return out;
}

#endif

std::vector<std::string_view> gbk_characters(std::string_view text) {
  std::vector<std::string_view> characters;
  while (!text.empty()) {
    const std::size_t width = static_cast<unsigned char>(text[0]) < 0x80 ? 1 : 2;
    characters.push_back(text.substr(0, width));
    text.remove_prefix(std::min(width, text.size()));
  }
  return characters;
}

std::size_t gbk_find(std::string_view text, std::string_view needle) {
  std::size_t at = 0;
  for (const std::string_view character : gbk_characters(text)) {
    if (text.substr(at).starts_with(needle)) return at;
    at += character.size();
  }
  return std::string_view::npos;
}

}  // namespace zodiac::test_support
