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

// The messages in the order of ZodiacSign.
constexpr std::array<Text, sign_count> sign_messages{
    texts::aries_message,     texts::taurus_message,   texts::gemini_message,
    texts::cancer_message,    texts::leo_message,      texts::virgo_message,
    texts::libra_message,     texts::scorpio_message,  texts::sagittarius_message,
    texts::capricorn_message, texts::aquarius_message, texts::pisces_message,
};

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

Text sign_message(ZodiacSign sign) { return sign_messages[static_cast<std::size_t>(sign)]; }

}  // namespace zodiac
