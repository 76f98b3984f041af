// Following the transceiver through rigctld: section [Sledovani] of nastaveni.ini. Read at
// start-up; a save writes some of these four keys, every other byte of the file stays.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "ini_profile.h"
#include "rig_address.h"
#include "rig_poll.h"

namespace zetl {

inline constexpr int32_t DefaultSettleMs = 300;
inline constexpr int32_t MaxSettleMs = 60000;

struct TFollowSettings {
  bool Enabled = false;                              // Zapnuto: 0 or 1
  TRigAddress Address{"localhost", DefaultRigPort};  // Adresa: host:port
  int32_t IntervalMs = DefaultPollIntervalMs;        // Interval: held within 50..5000
  int32_t SettleMs = DefaultSettleMs;                // Ustaleni: 0..60000

  bool operator==(const TFollowSettings&) const = default;
};

// Each key that is missing or invalid (no integer text, no 0 or 1, no address, a settle time
// outside 0..60000) reads as its default; an interval outside 50..5000 is held within.
TFollowSettings LoadFollowSettings(const TIniProfile& IniFile);
// Writes the four keys, the interval and the settle time held within their ranges; a refused write
// stops it with the profile's error.
void SaveFollowSettings(TIniProfile& IniFile, const TFollowSettings& settings);

// The section's keys, for a save of only those the operator changed.
enum class TFollowKey { Enabled, Address, Interval, Settle };
// Writes the given keys alone, as SaveFollowSettings writes them.
void SaveFollowKeys(TIniProfile& IniFile, const TFollowSettings& settings,
                    std::initializer_list<TFollowKey> keys);

// The same on the file at path, read once. The load never creates or changes the file; a
// save writes its keys in one replace under the writers' lock, or nothing, raising
// EIniFileException.
TFollowSettings LoadFollowSettings(const std::string& path);
void SaveFollowSettings(const std::string& path, const TFollowSettings& settings);
void SaveFollowKeys(const std::string& path, const TFollowSettings& settings,
                    std::initializer_list<TFollowKey> keys);

}  // namespace zetl
