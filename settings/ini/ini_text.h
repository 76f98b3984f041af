// The text of an INI file: finding one value and changing one value, on bytes in memory.
// Lines end in CRLF or LF; a line whose first non-blank is ";" or "#" is a comment;
// "[name]" starts a section; "key=value" is a key. Names match without regard to ASCII
// letter case, and the first of duplicate sections or keys is the one that counts.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zetl {

// The longest value a read returns, as the platform's 2048-byte buffer holds it.
inline constexpr size_t MaxIniValueLength = 2047;

// The value of key in section, blanks trimmed and one pair of matching quotes removed;
// nothing when the section or the key is missing.
std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key);

// Whether two section or key names are the same: ASCII letters match without regard to case.
bool SameIniName(std::string_view a, std::string_view b);

// The key names of section, in file order, without repeats.
std::vector<std::string> IniSectionKeys(std::string_view text, std::string_view section);

// The values of a text, parsed once: reads by the same rules as FindIniValue and
// IniSectionKeys, each in logarithmic time, so that loading a file of many keys stays linear.
class TIniIndex {
 public:
  explicit TIniIndex(std::string_view text);

  std::optional<std::string> Find(std::string_view section, std::string_view key) const;
  std::vector<std::string> SectionKeys(std::string_view section) const;

 private:
  struct TSection {
    std::vector<std::string> Keys;              // as first spelled, in file order
    std::map<std::string, std::string> Values;  // by the lower-case name; the first one counts
  };
  std::map<std::string, TSection> Sections_;  // by the lower-case name; the first one counts
};

// The lines of section a read never sees, trimmed, in file order: a line with no "=" in it
// (and no comment), and every header and key line of a later section of that name, which
// the first one hides.
std::vector<std::string> IniIgnoredSectionLines(std::string_view text, std::string_view section);

// text with key's value set: its line rewritten in place, or the key added after the last
// key line of its section, or the section added at the end. Every other byte stays.
std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value);

// text without key: the key's line in the first section of that name taken out, with any
// later duplicate there, which would otherwise be read in its place. Every other byte stays;
// without the section or the key, text is returned as it is.
std::string DeleteIniKey(std::string_view text, std::string_view section, std::string_view key);

}  // namespace zetl
