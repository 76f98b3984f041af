// Setting one value and deleting one key in arbitrary INI text, in memory: a set value reads
// back as written, a deleted key reads as missing with only its lines gone, any other value
// reads as before, and reading and listing never fail.
//
// Input: a first line "section<TAB>key<TAB>value<TAB>other section<TAB>other key", then the
// text of the file.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ini_text.h"
#include "require.h"

namespace {

using zetl::fuzz::Require;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool HasAny(std::string_view text, std::string_view characters) {
  return text.find_first_of(characters) != std::string_view::npos;
}

// Names and values the program could write and read back: one line, no blanks at either end,
// nothing that would make the line a comment or a header or end the name early.
bool IsPlainSection(std::string_view name) {
  return !name.empty() && !IsBlank(name.front()) && !IsBlank(name.back()) && !HasAny(name, "\r\n]");
}

bool IsPlainKey(std::string_view name) {
  return !name.empty() && !IsBlank(name.front()) && !IsBlank(name.back()) &&
         !HasAny(name, "\r\n=") && name.front() != '[' && name.front() != ';' &&
         name.front() != '#';
}

bool IsPlainValue(std::string_view value) {
  if (value.empty()) return true;
  const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                      value.back() == value.front();
  return !IsBlank(value.front()) && !IsBlank(value.back()) && !HasAny(value, "\r\n") && !quoted &&
         value.size() <= zetl::MaxIniValueLength;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The lines of text, each with its line end.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size() - 1) + 1;
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return lines;
}

// Whether line, inside a section, would be read as key.
bool IsLineOfKey(std::string_view line, std::string_view key) {
  return zetl::FindIniValue("[s]\n" + std::string(line), "s", key).has_value();
}

// after is before with some of its lines taken out, each of them a line of key.
bool OnlyLinesOfKeyTakenOut(std::string_view before, std::string_view after, std::string_view key) {
  const std::vector<std::string_view> kept = Lines(after);
  size_t next = 0;
  for (const std::string_view line : Lines(before)) {
    if (next < kept.size() && line == kept[next]) {
      ++next;
    } else if (!IsLineOfKey(line, key)) {
      return false;
    }
  }
  return next == kept.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t lineEnd = input.find('\n');
  std::string_view header = input.substr(0, lineEnd);
  const std::string_view text =
      lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);
  std::array<std::string_view, 5> fields{};  // section, key, value, other section, other key
  for (std::string_view& field : fields) {
    const size_t tab = header.find('\t');
    field = header.substr(0, tab);
    header.remove_prefix(tab == std::string_view::npos ? header.size() : tab + 1);
  }
  const auto [section, key, value, otherSection, otherKey] = fields;

  const auto otherBefore = zetl::FindIniValue(text, otherSection, otherKey);
  // The index a load reads from answers as the line-by-line reads do.
  const zetl::TIniIndex index(text);
  for (const auto& [s, k] : {std::pair{section, key}, std::pair{otherSection, otherKey}}) {
    Require(index.Find(s, k) == zetl::FindIniValue(text, s, k));
    Require(index.SectionKeys(s) == zetl::IniSectionKeys(text, s));
  }
  const bool sameKey = SameName(otherSection, section) && SameName(otherKey, key);

  // Any names: a name the text cannot hold is never found, so deleting it changes nothing.
  const std::string deleted = zetl::DeleteIniKey(text, section, key);
  zetl::IniSectionKeys(deleted, section);
  Require(!zetl::FindIniValue(deleted, section, key));
  Require(OnlyLinesOfKeyTakenOut(text, deleted, key));
  if (!sameKey) Require(zetl::FindIniValue(deleted, otherSection, otherKey) == otherBefore);
  Require(zetl::DeleteIniKey(deleted, section, key) == deleted);

  const std::string changed = zetl::SetIniValue(text, section, key, value);
  zetl::IniSectionKeys(changed, section);

  if (!IsPlainSection(section) || !IsPlainKey(key) || !IsPlainValue(value)) return 0;
  Require(zetl::FindIniValue(changed, section, key) == std::string(value));
  if (!sameKey) Require(zetl::FindIniValue(changed, otherSection, otherKey) == otherBefore);
  // Setting the value it now has changes nothing.
  Require(zetl::SetIniValue(changed, section, key, value) == changed);
  return 0;
}
