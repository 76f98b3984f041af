// The replies of rigctld's default protocol, one line each, parsed strictly: a line holds a
// whole number (decimal digits only) or "RPRT n" (n a 32-bit integer, 0 for success).
// Lines are given without their "\n"; a "\r" or a space anywhere makes the line broken.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "rig_poll.h"

namespace zetl {

// hamlib's "feature not available": the rig cannot report what was asked.
inline constexpr int32_t RigErrorNotAvailable = -11;

enum class TReplyKind { Value, RigError, Broken };

// The reply to f (get_freq). rigctld prints a whole number of Hz ("7074000"); servers that
// speak its protocol with a printf "%f" send "7074000.000000", accepted in exactly that form.
// Any other fraction, a sign, or "RPRT 0" where a value is due is broken.
struct TFrequencyReply {
  TReplyKind Kind = TReplyKind::Broken;
  int64_t Hz = 0;     // Value
  int32_t Error = 0;  // RigError: the n of "RPRT n", never 0
};
TFrequencyReply ParseFrequencyReply(std::string_view line);

// The reply to t (get_ptt): 0 receiving; 1, 2 (mic) or 3 (data) transmitting. RPRT -11:
// the rig cannot report it; any other error: unknown. nullopt: broken.
std::optional<TPtt> ParsePttReply(std::string_view line);

// The reply to "l STRENGTH" (get_level): the S-meter in dB over S9, a whole number that may
// be negative ("-54", "0", "+" never). "RPRT n" with n not 0: the rig cannot read it now.
struct TStrengthReply {
  TReplyKind Kind = TReplyKind::Broken;
  int32_t Db = 0;     // Value
  int32_t Error = 0;  // RigError: the n of "RPRT n", never 0
};
TStrengthReply ParseStrengthReply(std::string_view line);

// The reply to a set (F, V, ...): "RPRT 0" when it took, "RPRT n" with the rig's error n
// otherwise. nullopt: broken (a value where a status is due, too).
std::optional<int32_t> ParseSetReply(std::string_view line);

// The reply to v (get_vfo): the VFO's name as rigctld spells it ("VFOA", "Main"), letters
// and digits only. nullopt: broken (an error reply too: a rig in VFO mode knows its VFO).
std::optional<std::string_view> ParseVfoReply(std::string_view line);

// The reply to \chk_vfo: 1 when every request must name its VFO, 0 when not; older rigctld
// put "CHKVFO " in front. A server that does not know the command answers with an error and
// has no such mode. nullopt: broken.
std::optional<bool> ParseVfoModeReply(std::string_view line);

}  // namespace zetl
