// What one poll of the transceiver found, and how often the link polls.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "ptt.h"

namespace zetl {

struct TRigPoll {
  std::optional<int64_t> FrequencyHz;  // none: the rig answered f with an error
  int32_t FrequencyError = 0;          // that error, the n of "RPRT n"
  TPtt Ptt = TPtt::Unknown;

  bool operator==(const TRigPoll&) const = default;
};

// Faster polls load rigctld and the rig's own CAT line; slower ones make following sluggish.
inline constexpr int32_t MinPollIntervalMs = 50;
inline constexpr int32_t MaxPollIntervalMs = 5000;
inline constexpr int32_t DefaultPollIntervalMs = 250;

constexpr int32_t ClampPollInterval(int32_t ms) {
  return std::clamp(ms, MinPollIntervalMs, MaxPollIntervalMs);
}

}  // namespace zetl
