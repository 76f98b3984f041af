// One INI profile, wherever its bytes lie: the operations the settings need, so that the
// mapping of the parameter set to keys is written once for the file and for a text in memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zetl {

class TIniProfile {
 public:
  virtual ~TIniProfile() = default;

  // The value of key in section, or defaultValue when the section or key is missing.
  // Names match without regard to ASCII letter case; the first of duplicates wins.
  virtual std::string ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const = 0;
  // ReadString converted by the integer text rule, defaultValue for anything else.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
  // ReadInteger when the integer lies within min..max, fallback for anything else.
  int32_t ReadIntegerWithin(std::string_view section, std::string_view key, int32_t min,
                            int32_t max, int32_t fallback) const;
  // The key names of a section, in profile order, duplicates dropped.
  virtual std::vector<std::string> ReadSection(std::string_view section) const = 0;
  // The lines of a section that no read sees (IniIgnoredSectionLines), so they can be reported.
  virtual std::vector<std::string> ReadIgnoredLines(std::string_view section) const = 0;

  // Replaces the key's value in place (or adds the key or section) and leaves every other
  // byte as it was.
  virtual void WriteString(std::string_view section, std::string_view key,
                           std::string_view value) = 0;
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  // Takes the key out so that a read finds it missing, and leaves every other byte as it was.
  // A missing section or key changes nothing.
  virtual void DeleteKey(std::string_view section, std::string_view key) = 0;

 protected:
  TIniProfile() = default;
  TIniProfile(const TIniProfile&) = default;
  TIniProfile& operator=(const TIniProfile&) = default;
};

}  // namespace zetl
