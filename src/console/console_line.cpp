#include "console/console_line.h"

#include <algorithm>
#include <string_view>

namespace zodiac {
namespace {

bool is_digit(char byte) { return static_cast<unsigned char>(byte - '0') < 10; }
bool is_zero(char byte) { return byte == '0'; }

// How many bytes at the start of `bytes` are `wanted`. Looks at whole blocks without
// stopping early, which compilers turn into vector instructions: a line of digits
// may be gigabytes long, and must pass about as fast as it is read.
template <bool wanted(char)>
std::size_t run_length(std::string_view bytes) {
  constexpr std::size_t block = 64;
  std::size_t length = 0;
  for (; bytes.size() - length >= block; length += block) {
    unsigned char other = 0;
    for (std::size_t at = 0; at < block; ++at) {
      other |= static_cast<unsigned char>(!wanted(bytes[length + at]));
    }
    if (other != 0) break;
  }
  while (length < bytes.size() && wanted(bytes[length])) ++length;
  return length;
}

}  // namespace

void ConsoleLine::append(std::string_view more) noexcept {
  // Past the bytes kept, a line of zeros alone keeps one and counts the others: the
  // zeros that follow are counted in one look, as drop_leading_zeros would count them.
  if (form_ == Form::Digits && zeros_dropped_ > 0 && size_ == 1 && bytes_.front() == '0') {
    const std::size_t zeros = run_length<is_zero>(more);
    zeros_dropped_ += zeros;
    more.remove_prefix(zeros);
    if (more.empty()) return;
  }
  if (form_ != Form::Other) follow_form(more);
  // Once a line of digits has outgrown the bytes kept, it keeps no leading zero.
  if (form_ != Form::Other && (zeros_dropped_ > 0 || more.size() > bytes_.size() - size_)) {
    drop_leading_zeros(more);
  }
  const std::size_t kept = std::min(more.size(), bytes_.size() - size_);
  if (kept == 1) {
    // A terminal hands a line over a byte at a time: no call to copy one.
    bytes_[size_] = more.front();
  } else {
    std::copy_n(more.data(), kept, bytes_.data() + size_);
  }
  size_ += kept;
}

// Notes whether the line is still decimal digits alone, and gives it back its
// leading zeros once it is not: any other line keeps exactly its first bytes.
void ConsoleLine::follow_form(std::string_view more) noexcept {
  if (more.empty()) return;
  if (form_ == Form::Digits) {
    const bool cr_last = more.back() == '\r';
    const std::size_t digits = more.size() - (cr_last ? 1 : 0);
    if (run_length<is_digit>(more) == digits) {
      if (cr_last) form_ = Form::DigitsThenCr;
      return;
    }
  }
  form_ = Form::Other;
  restore_leading_zeros();
}

// Makes room in a line of digits by dropping its leading zeros, which change
// nothing in the number: past them, 1024 digits already spell more than any double
// holds. One zero stays of a line of zeros alone.
void ConsoleLine::drop_leading_zeros(std::string_view& more) noexcept {
  const std::size_t kept_zeros = run_length<is_zero>(text());
  if (kept_zeros > 0) {
    std::copy(bytes_.begin() + kept_zeros, bytes_.begin() + size_, bytes_.begin());
    size_ -= kept_zeros;
    zeros_dropped_ += kept_zeros;
  }
  if (size_ > 0) return;
  const std::size_t new_zeros = run_length<is_zero>(more);
  more.remove_prefix(new_zeros);
  zeros_dropped_ += new_zeros;
  if (more.empty() && zeros_dropped_ > 0) {
    bytes_[size_++] = '0';
    --zeros_dropped_;
  }
}

void ConsoleLine::restore_leading_zeros() noexcept {
  if (zeros_dropped_ == 0) return;
  const std::size_t zeros = std::min(zeros_dropped_, bytes_.size());
  const std::size_t moved = std::min(size_, bytes_.size() - zeros);
  std::copy_backward(bytes_.begin(), bytes_.begin() + moved, bytes_.begin() + zeros + moved);
  std::fill_n(bytes_.begin(), zeros, '0');
  size_ = zeros + moved;
  zeros_dropped_ = 0;
}

}  // namespace zodiac
