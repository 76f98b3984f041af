/*
 * Adds integer access on top of the virtual ReadString and WriteString, so a derived profile
 * supplies only text operations.
 */
#include "ini_profile.h"

#include "number_text.h"

namespace zetl {

int32_t TIniProfile::ReadInteger(std::string_view section, std::string_view key,
                                 int32_t defaultValue) const {
  // The empty default sends a missing key down the same path as text that is no integer.
  return StrToIntDef(ReadString(section, key, ""), defaultValue);
}

int32_t TIniProfile::ReadIntegerWithin(std::string_view section, std::string_view key, int32_t min,
                                       int32_t max, int32_t fallback) const {
  const int32_t value = ReadInteger(section, key, fallback);
  // An outside value is not clamped: 12 within 1..10 with fallback 5 gives 5. The fallback itself
  // is not checked against the bounds.
  return value >= min && value <= max ? value : fallback;
}

void TIniProfile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, IntToStr(value));
}

}  // namespace zetl
