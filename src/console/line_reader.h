#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "console/encodings.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zodiac {

// Input that shows what comes next without taking it: peek() gives what comes next,
// empty at the end of input; consume(count) takes the first count bytes of what the
// last peek showed. Every peek is followed by one consume. Taking only up to the
// line end leaves the rest of the input to whoever reads it next.
template <class Source>
concept LineSource = requires(Source& source, std::size_t count) {
  { source.peek() } -> std::convertible_to<std::string_view>;
  source.consume(count);
};

// Where the first `unit` (one byte, or the two bytes of a UTF-16 unit) in `bytes`
// lies, npos where there is none: only units at offsets that are a multiple of its
// size count, and a part of one at the end is none. A line may be gigabytes long,
// and must pass at least as fast as `wc -l` reads it, whatever the C library's
// memchr costs: musl's looks at a word at a time. With SSE2 (every x86-64), 64
// bytes are compared at once, four unaligned loads within `bytes` and one test, as
// glibc's memchr does it; elsewhere blocks of 64 bytes are looked at whole, which
// compilers turn into vector instructions of their own.
template <std::size_t size>
requires(size == 1 || size == 2) std::size_t
    find_unit(std::string_view bytes, std::array<char, size> unit)
noexcept {
  constexpr std::size_t block = 64;
  const char* const data = bytes.data();
  const auto unit_at = [&](std::size_t at) {
    return data[at] == unit[0] && (size == 1 || data[at + size - 1] == unit[size - 1]);
  };
  std::size_t at = 0;
#if defined(__SSE2__)
  // x86 loads little-endian: of a two-byte unit, the first byte is the low one.
  const __m128i wanted =
      size == 1
          ? _mm_set1_epi8(unit[0])
          : _mm_set1_epi16(static_cast<short>(static_cast<unsigned char>(unit[0]) |
                                              static_cast<unsigned char>(unit[size - 1]) << 8));
  const auto units_in = [&](std::size_t from) {
    const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
    if constexpr (size == 1) return _mm_cmpeq_epi8(loaded, wanted);
    return _mm_cmpeq_epi16(loaded, wanted);
  };
  for (; bytes.size() - at >= block; at += block) {
    const __m128i units = _mm_or_si128(_mm_or_si128(units_in(at), units_in(at + 16)),
                                       _mm_or_si128(units_in(at + 32), units_in(at + 48)));
    if (_mm_movemask_epi8(units) != 0) break;
  }
#else
  for (; bytes.size() - at >= block; at += block) {
    unsigned char units = 0;
    for (std::size_t in_block = 0; in_block < block; in_block += size) {
      units |= static_cast<unsigned char>(unit_at(at + in_block));
    }
    if (units != 0) break;
  }
#endif
  for (; bytes.size() - at >= size; at += size) {
    if (unit_at(at)) return at;
  }
  return std::string_view::npos;
}

// Where the first line feed in `bytes` is, npos where there is none.
inline std::size_t find_line_end(std::string_view bytes) noexcept {
  return find_unit<1>(bytes, {'\n'});
}

// Where the first UTF-16 unit 000A in `bytes` lies, `bytes` starting at a unit's
// first byte: its bytes are 0A 00 (little-endian) or 00 0A, at an even offset.
inline std::size_t find_utf16_line_end(std::string_view bytes, bool big_endian) noexcept {
  return big_endian ? find_unit<2>(bytes, {'\0', '\n'}) : find_unit<2>(bytes, {'\n', '\0'});
}

// How the lines of an input are encoded, as its first two bytes tell.
enum class LineEncoding : unsigned char {
  Undecided,  // Nothing read yet.
  Bytes,      // GBK, UTF-8 or ASCII: a line ends at the byte 0A.
  Utf16Le,    // After a byte order mark FF FE: a line ends at the unit 000A, bytes 0A 00.
  Utf16Be,    // After FE FF: bytes 00 0A.
};

// UTF-16 handed over in pieces cut anywhere, turned into the UTF-8 of one line.
class Utf16Line {
 public:
  explicit constexpr Utf16Line(LineEncoding encoding) noexcept
      : big_endian_(encoding == LineEncoding::Utf16Be) {}

  // Decodes `bytes` into `line` up to the unit 000A; how many of them it took, the
  // line end included. `ended` tells whether the line end was among them. Once
  // `line` has kept all it keeps, the rest is only looked through for the line end.
  std::size_t take(std::string_view bytes, ConsoleLine& line, bool& ended) noexcept;

  // At the end of input: a surrogate left without its other half becomes U+FFFD, and
  // a unit's lone first byte is no character.
  void finish(ConsoleLine& line) noexcept;

 private:
  std::size_t decode(std::string_view bytes, ConsoleLine& line, bool& ended) noexcept;
  std::size_t skip(std::string_view bytes, bool& ended) noexcept;
  void put(char32_t code_point) noexcept;
  void flush(ConsoleLine& line) noexcept;

  bool big_endian_;
  bool line_kept_ = false;  // Whether the line keeps nothing more of what follows.
  bool holds_byte_ = false;
  unsigned char held_byte_ = 0;
  char16_t high_surrogate_ = 0;
  std::size_t used_ = 0;
  std::array<char, 256> utf8_{};
};

// The lines of one input, read one at a time. An input that starts with a UTF-16
// byte order mark (as Windows Notepad's "Unicode" and PowerShell 5.1's `>` save a
// file) is read as UTF-16 to its end, each line handed over in UTF-8 and taken up to
// just past its 000A unit; any other input is read as bytes.
template <LineSource Source>
class LineReader {
 public:
  explicit constexpr LineReader(Source& source) noexcept : source_(source) {}

  // Reads one line, keeping at most max_line_bytes of it; nullopt when the input ends
  // before any byte of a line. A last line without a line end counts.
  std::optional<ConsoleLine> read_line();

 private:
  // Each reads the rest of a line into `line`; false when the input ended before any
  // byte of it. One line object is filled and returned, never copied: it is 1 KiB.
  bool read_bytes(ConsoleLine& line);
  bool read_utf16(ConsoleLine& line);

  Source& source_;
  LineEncoding encoding_ = LineEncoding::Undecided;
};

template <LineSource Source>
std::optional<ConsoleLine> LineReader<Source>::read_line() {
  std::optional<ConsoleLine> line{std::in_place};
  const bool utf16 = encoding_ == LineEncoding::Utf16Le || encoding_ == LineEncoding::Utf16Be;
  if (!(utf16 ? read_utf16(*line) : read_bytes(*line))) line.reset();
  return line;
}

template <LineSource Source>
bool LineReader<Source>::read_bytes(ConsoleLine& line) {
  bool any_byte = false;
  for (;;) {
    std::string_view ahead = source_.peek();
    if (encoding_ == LineEncoding::Undecided && !ahead.empty()) {
      encoding_ = LineEncoding::Bytes;
      const auto first = static_cast<unsigned char>(ahead.front());
      if (first == 0xFF || first == 0xFE) {
        const LineEncoding marked = first == 0xFF ? LineEncoding::Utf16Le : LineEncoding::Utf16Be;
        const auto second = static_cast<char>(first ^ 0x01);
        if (ahead.size() == 1) {
          // A source that shows a byte at a time has taken it already: it is the
          // line's first byte unless the mark's second byte follows.
          const char taken = ahead.front();
          source_.consume(1);
          any_byte = true;
          ahead = source_.peek();
          if (!ahead.empty() && ahead.front() == second) {
            source_.consume(1);
            encoding_ = marked;
            return read_utf16(line);
          }
          line.append({&taken, 1});
        } else if (ahead[1] == second) {
          source_.consume(2);
          encoding_ = marked;
          return read_utf16(line);
        }
      }
    }
    if (ahead.empty()) return any_byte;
    any_byte = true;
    const std::size_t line_end = find_line_end(ahead);
    if (line_end == std::string_view::npos) {
      line.append(ahead);
      source_.consume(ahead.size());
    } else {
      line.append(ahead.substr(0, line_end));
      source_.consume(line_end + 1);
      return true;
    }
  }
}

template <LineSource Source>
bool LineReader<Source>::read_utf16(ConsoleLine& line) {
  Utf16Line decoder{encoding_};
  bool any_byte = false;
  for (;;) {
    const std::string_view ahead = source_.peek();
    if (ahead.empty()) {
      decoder.finish(line);
      return any_byte;
    }
    any_byte = true;
    bool ended = false;
    source_.consume(decoder.take(ahead, line, ended));
    if (ended) return true;
  }
}

}  // namespace zodiac
