/*
 * Turns one reply line from rigctld into a typed result, or marks it broken. Most parsers pass the
 * line through ParseLine, which sorts it into number, status or broken, and then narrow that to
 * what their command may answer. A signed strength is tried before that step, and a VFO name skips
 * it. No state is kept between calls, so the caller must know which request a line answers.
 */
#include "rig_reply.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "ascii_text.h"

namespace zetl {

namespace {

constexpr std::string_view StatusPrefix = "RPRT ";
// Older rigctld answered \chk_vfo with "CHKVFO n".
constexpr std::string_view VfoModePrefix = "CHKVFO ";
// "%f" of a whole number of Hz.
constexpr std::string_view ZeroFraction = ".000000";
// 18 digits always fit in 64 bits; no frequency needs more.
constexpr size_t MaxDigits = 18;

struct TLine {
  enum { Number, Status, Broken } Kind = Broken;
  int64_t Value = 0;  // Number: the whole number; Status: the n of "RPRT n"
};

// Decimal digits in full, converted to T; nullopt for anything else or out of T's range.
template <typename T>
std::optional<T> DigitsValue(std::string_view text, bool allowMinus) {
  // The minus is dropped only for the digit check; from_chars gets the whole text and reads the
  // sign itself.
  const std::string_view digits = allowMinus && text.starts_with('-') ? text.substr(1) : text;
  if (!AllAsciiDigits(digits) || digits.size() > MaxDigits) return std::nullopt;
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Catches what the digit count lets through: "2147483648" has ten digits but overflows int32_t.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

TLine ParseLine(std::string_view line) {
  if (line.starts_with(StatusPrefix)) {
    const auto status = DigitsValue<int32_t>(line.substr(StatusPrefix.size()), true);
    return status ? TLine{TLine::Status, *status} : TLine{};
  }
  const auto number = DigitsValue<int64_t>(line, false);
  return number ? TLine{TLine::Number, *number} : TLine{};
}

}  // namespace

TFrequencyReply ParseFrequencyReply(std::string_view line) {
  // "7074000.000000" becomes "7074000"; "7074000.500000" stays whole and fails in ParseLine at the
  // dot.
  if (line.ends_with(ZeroFraction) &&
      AllAsciiDigits(line.substr(0, line.size() - ZeroFraction.size())))
    line.remove_suffix(ZeroFraction.size());
  const TLine parsed = ParseLine(line);
  if (parsed.Kind == TLine::Number) return {TReplyKind::Value, parsed.Value, 0};
  if (parsed.Kind == TLine::Status && parsed.Value != 0)
    return {TReplyKind::RigError, 0, static_cast<int32_t>(parsed.Value)};
  return {};
}

std::optional<TPtt> ParsePttReply(std::string_view line) {
  const TLine parsed = ParseLine(line);
  if (parsed.Kind == TLine::Number) {
    if (parsed.Value == 0) return TPtt::Off;
    // ParseLine takes no minus sign, so this is 1..3.
    if (parsed.Value <= 3) return TPtt::On;
    return std::nullopt;
  }
  if (parsed.Kind == TLine::Status && parsed.Value != 0)
    return parsed.Value == RigErrorNotAvailable ? TPtt::Unsupported : TPtt::Unknown;
  return std::nullopt;
}

TStrengthReply ParseStrengthReply(std::string_view line) {
  // Tried first because ParseLine refuses the minus of "-54". A number too big for int32_t still
  // comes out of ParseLine as Number and ends as broken below.
  if (const auto db = DigitsValue<int32_t>(line, true)) return {TReplyKind::Value, *db, 0};
  const TLine parsed = ParseLine(line);
  if (parsed.Kind == TLine::Status && parsed.Value != 0)
    return {TReplyKind::RigError, 0, static_cast<int32_t>(parsed.Value)};
  return {};
}

std::optional<int32_t> ParseSetReply(std::string_view line) {
  const TLine parsed = ParseLine(line);
  if (parsed.Kind != TLine::Status) return std::nullopt;
  return static_cast<int32_t>(parsed.Value);
}

// The result is a view into line, valid only as long as the caller's buffer.
std::optional<std::string_view> ParseVfoReply(std::string_view line) {
  const bool named =
      !line.empty() && line.size() <= 16 && std::all_of(line.begin(), line.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
      });
  if (!named) return std::nullopt;
  return line;
}

std::optional<bool> ParseVfoModeReply(std::string_view line) {
  const bool prefixed = line.starts_with(VfoModePrefix);
  const TLine parsed = ParseLine(prefixed ? line.substr(VfoModePrefix.size()) : line);
  if (parsed.Kind == TLine::Number && parsed.Value <= 1) return parsed.Value == 1;
  // An error means no VFO mode, so the link goes on to poll instead of breaking. After the prefix
  // only 0 or 1 will do: "CHKVFO RPRT -11" is broken.
  if (parsed.Kind == TLine::Status && parsed.Value != 0 && !prefixed) return false;
  return std::nullopt;
}

}  // namespace zetl
