#include "consultation/sign_table.h"

#include <array>
#include <cstddef>

#include "consultation/sign_messages.h"

namespace zodiac {
namespace {

constexpr bool rules_in_sign_order() {
  for (std::size_t at = 0; at < sign_rules.size(); ++at) {
    if (static_cast<std::size_t>(sign_rules[at].sign) != at) return false;
  }
  return true;
}

// Each span ends in the month after it begins, and the next span begins on the
// day its predecessor stops, so every date of months 1 to 12 has exactly one sign.
constexpr bool spans_meet_without_gap_or_overlap() {
  for (std::size_t at = 0; at < sign_rules.size(); ++at) {
    const SignRule& rule = sign_rules[at];
    const SignRule& next = sign_rules[(at + 1) % sign_rules.size()];
    if (rule.end_month != rule.start_month % 12 + 1) return false;
    if (next.start_month != rule.end_month) return false;
    if (next.start_day_after != rule.end_day_before - 1) return false;
  }
  return true;
}

static_assert(rules_in_sign_order());
static_assert(spans_meet_without_gap_or_overlap());

}  // namespace

std::optional<ZodiacSign> find_sign(std::int32_t month, std::int32_t day) {
  for (const SignRule& rule : sign_rules) {
    const bool in_start_month = month == rule.start_month && day > rule.start_day_after;
    const bool in_end_month = month == rule.end_month && day < rule.end_day_before;
    if (in_start_month || in_end_month) return rule.sign;
  }
  return std::nullopt;
}

// A case each, not a table of texts: a table would hold two pointers a text, each
// relocated as every run of the position-independent program starts.
Text sign_message(ZodiacSign sign) {
  switch (sign) {
    case ZodiacSign::Aries:
      return texts::aries_message;
    case ZodiacSign::Taurus:
      return texts::taurus_message;
    case ZodiacSign::Gemini:
      return texts::gemini_message;
    case ZodiacSign::Cancer:
      return texts::cancer_message;
    case ZodiacSign::Leo:
      return texts::leo_message;
    case ZodiacSign::Virgo:
      return texts::virgo_message;
    case ZodiacSign::Libra:
      return texts::libra_message;
    case ZodiacSign::Scorpio:
      return texts::scorpio_message;
    case ZodiacSign::Sagittarius:
      return texts::sagittarius_message;
    case ZodiacSign::Capricorn:
      return texts::capricorn_message;
    case ZodiacSign::Aquarius:
      return texts::aquarius_message;
    case ZodiacSign::Pisces:
      break;
  }
  return texts::pisces_message;
}

}  // namespace zodiac
