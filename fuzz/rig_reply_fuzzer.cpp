// rigctld's reply lines on arbitrary bytes, held against the rules written out a second time
// with regular expressions: same verdict, same value, for each of the four replies.
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

#include "require.h"
#include "rig_reply.h"

namespace {

using zetl::fuzz::Require;
using TextMatch = std::match_results<std::string_view::const_iterator>;

// The whole text must fit the shape, not just a part of it. The match keeps iterators into text,
// so text must outlive it.
bool Match(std::string_view text, const std::regex& shape, TextMatch& match) {
  return std::regex_match(text.begin(), text.end(), match, shape);
}

// A whole number: 1 to 18 decimal digits, nothing else.
std::optional<int64_t> ReferenceWhole(std::string_view text) {
  // Eighteen digits at most stay below 10^18, which fits 64 bits, so std::stoll cannot throw on a
  // text that matched. Leading zeros count towards the eighteen.
  static const std::regex shape("[0-9]{1,18}");
  TextMatch match;
  if (!Match(text, shape, match)) return std::nullopt;
  return std::stoll(std::string(text));
}

// "RPRT n": one space, n an optional minus and 1 to 18 digits within 32 bits.
std::optional<int32_t> ReferenceStatus(std::string_view text) {
  static const std::regex shape("RPRT (-?[0-9]{1,18})");
  TextMatch match;
  if (!Match(text, shape, match)) return std::nullopt;
  const int64_t value = std::stoll(match.str(1));
  // The shape lets through more than 32 bits hold: "RPRT 2147483648" matches but is no status.
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

void CheckFrequency(std::string_view line) {
  static const std::regex withFraction(R"(([0-9]{1,18})\.000000)");
  TextMatch match;
  std::optional<int64_t> hz = ReferenceWhole(line);
  // A line fits at most one of the two shapes, so this never replaces a whole number.
  // "14074000.000000" gives 14074000, while "14074000.5" fits neither and must be Broken.
  if (Match(line, withFraction, match)) hz = std::stoll(match.str(1));
  const std::optional<int32_t> status = ReferenceStatus(line);

  const zetl::TFrequencyReply reply = zetl::ParseFrequencyReply(line);
  if (hz) {
    Require(reply.Kind == zetl::TReplyKind::Value && reply.Hz == *hz && reply.Error == 0);
  } else if (status && *status != 0) {
    Require(reply.Kind == zetl::TReplyKind::RigError && reply.Error == *status && reply.Hz == 0);
  } else {
    // "RPRT 0" ends here too: success without a number is no answer to a query. Only Kind is held
    // to the rule here, not the other fields.
    Require(reply.Kind == zetl::TReplyKind::Broken);
  }
}

void CheckPtt(std::string_view line) {
  std::optional<zetl::TPtt> expected;
  if (const std::optional<int64_t> value = ReferenceWhole(line)) {
    // A whole number above 3 leaves expected empty, so the parser must return no state at all,
    // which differs from Unknown.
    if (*value == 0) expected = zetl::TPtt::Off;
    if (*value >= 1 && *value <= 3) expected = zetl::TPtt::On;
  } else if (const std::optional<int32_t> status = ReferenceStatus(line); status && *status != 0) {
    expected = *status == -11 ? zetl::TPtt::Unsupported : zetl::TPtt::Unknown;
  }
  Require(zetl::ParsePttReply(line) == expected);
}

void CheckVfoMode(std::string_view line) {
  static const std::regex prefixed("CHKVFO ([0-9]{1,18})");
  TextMatch match;
  std::optional<int64_t> value = ReferenceWhole(line);
  if (Match(line, prefixed, match)) value = std::stoll(match.str(1));
  std::optional<bool> expected;
  // The shapes allow no minus sign, so only 0 and 1 pass: "CHKVFO 1" and "1" give true, "0" gives
  // false, "2" gives nothing.
  if (value && *value <= 1) expected = *value == 1;
  // No line is both a number and a status, so this never overrides a value read above. "RPRT 0"
  // leaves expected empty.
  if (const std::optional<int32_t> status = ReferenceStatus(line); status && *status != 0)
    expected = false;
  Require(zetl::ParseVfoModeReply(line) == expected);
}

void CheckStrength(std::string_view line) {
  static const std::regex shape("-?[0-9]{1,18}");
  TextMatch match;
  std::optional<int64_t> db;
  if (Match(line, shape, match)) db = std::stoll(std::string(line));
  // A number outside 32 bits is dropped and cannot match as a status either, so 2147483648 must
  // come out as Broken.
  if (db && (*db < INT32_MIN || *db > INT32_MAX)) db.reset();
  const std::optional<int32_t> status = ReferenceStatus(line);

  const zetl::TStrengthReply reply = zetl::ParseStrengthReply(line);
  if (db) {
    Require(reply.Kind == zetl::TReplyKind::Value && reply.Db == *db && reply.Error == 0);
  } else if (status && *status != 0) {
    Require(reply.Kind == zetl::TReplyKind::RigError && reply.Error == *status && reply.Db == 0);
  } else {
    Require(reply.Kind == zetl::TReplyKind::Broken);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reference's regular expressions recurse per character; longer lines add nothing.
  if (size > 256) return 0;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  // Each line goes to all four parsers, whichever query it would answer, so each also meets the
  // other replies' forms.
  CheckFrequency(line);
  CheckPtt(line);
  CheckVfoMode(line);
  CheckStrength(line);
  return 0;
}
