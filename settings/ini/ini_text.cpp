#include "ini_text.h"

#include <algorithm>

#include "ascii_text.h"

namespace zetl {

namespace {

// A UTF-8 editor may put this in front of the first line; it is no part of a name.
constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Other: blank or a comment. Stray: text the reader cannot take, a line without "=".
enum class LineKind { Other, Stray, Section, Key };

struct IniLine {
  LineKind Kind = LineKind::Other;
  std::string_view Text;  // the whole line, trimmed
  std::string_view Name;
  std::string_view Value;  // trimmed, quotes kept
  size_t ValueBegin = 0;   // offset of the value, after the "=" and the blanks behind it
  size_t ContentEnd = 0;   // offset of the line end
  size_t End = 0;          // offset of the next line
};

IniLine ClassifyLine(std::string_view text, size_t begin, size_t contentEnd, size_t end) {
  IniLine line;
  line.ContentEnd = contentEnd;
  line.End = end;
  std::string_view content = text.substr(begin, contentEnd - begin);
  if (begin == 0 && content.starts_with(Utf8ByteOrderMark)) {
    content.remove_prefix(Utf8ByteOrderMark.size());
  }
  const std::string_view trimmed = Trim(content);
  line.Text = trimmed;
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') return line;
  if (trimmed.front() == '[') {
    const size_t close = trimmed.find(']');
    line.Kind = LineKind::Section;
    line.Name = Trim(trimmed.substr(1, close == std::string_view::npos ? close : close - 1));
    return line;
  }
  const size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) {
    line.Kind = LineKind::Stray;
    return line;
  }
  line.Kind = LineKind::Key;
  line.Name = Trim(trimmed.substr(0, equals));
  size_t valueBegin = static_cast<size_t>(trimmed.data() - text.data()) + equals + 1;
  while (valueBegin < contentEnd && IsBlank(text[valueBegin])) ++valueBegin;
  line.ValueBegin = valueBegin;
  line.Value = Trim(text.substr(valueBegin, contentEnd - valueBegin));
  return line;
}

std::vector<IniLine> SplitLines(std::string_view text) {
  std::vector<IniLine> lines;
  for (size_t pos = 0; pos < text.size();) {
    const size_t newline = text.find('\n', pos);
    size_t contentEnd = text.size();
    size_t end = text.size();
    if (newline != std::string_view::npos) {
      contentEnd = newline > pos && text[newline - 1] == '\r' ? newline - 1 : newline;
      end = newline + 1;
    }
    lines.push_back(ClassifyLine(text, pos, contentEnd, end));
    pos = end;
  }
  return lines;
}

// The lines of the first section of that name, its header line included: [Header, End).
struct SectionRange {
  size_t Header;
  size_t End;
};

std::optional<SectionRange> FindSection(const std::vector<IniLine>& lines,
                                        std::string_view section) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].Kind != LineKind::Section || !SameIniName(lines[i].Name, section)) continue;
    size_t end = i + 1;
    while (end < lines.size() && lines[end].Kind != LineKind::Section) ++end;
    return SectionRange{i, end};
  }
  return std::nullopt;
}

const IniLine* FindKey(const std::vector<IniLine>& lines, SectionRange range,
                       std::string_view key) {
  for (size_t i = range.Header + 1; i < range.End; ++i) {
    if (lines[i].Kind == LineKind::Key && SameIniName(lines[i].Name, key)) return &lines[i];
  }
  return nullptr;
}

// A new line ends as the file's first line does; CRLF for a file that has none yet.
std::string_view LineEndStyle(std::string_view text) {
  const size_t newline = text.find('\n');
  if (newline != std::string_view::npos && (newline == 0 || text[newline - 1] != '\r')) {
    return "\n";
  }
  return "\r\n";
}

std::string Unquoted(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value.substr(0, MaxIniValueLength));
}

}  // namespace

// Only ASCII letters fold: the bytes of code page 1250 above 127 must match exactly.
bool SameIniName(std::string_view a, std::string_view b) { return EqualIgnoringAsciiCase(a, b); }

std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key) {
  const std::vector<IniLine> lines = SplitLines(text);
  const std::optional<SectionRange> range = FindSection(lines, section);
  if (!range) return std::nullopt;
  const IniLine* line = FindKey(lines, *range, key);
  if (line == nullptr) return std::nullopt;
  return Unquoted(line->Value);
}

std::vector<std::string> IniSectionKeys(std::string_view text, std::string_view section) {
  std::vector<std::string> keys;
  const std::vector<IniLine> lines = SplitLines(text);
  const std::optional<SectionRange> range = FindSection(lines, section);
  if (!range) return keys;
  for (size_t i = range->Header + 1; i < range->End; ++i) {
    if (lines[i].Kind != LineKind::Key) continue;
    const bool seen = std::any_of(keys.begin(), keys.end(), [&](const std::string& k) {
      return SameIniName(k, lines[i].Name);
    });
    if (!seen) keys.emplace_back(lines[i].Name);
  }
  return keys;
}

namespace {

std::string LowerAsciiName(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = LowerAscii(c);
  return lower;
}

}  // namespace

TIniIndex::TIniIndex(std::string_view text) {
  TSection* current = nullptr;  // the section the lines belong to; none for a repeated one
  for (const IniLine& line : SplitLines(text)) {
    if (line.Kind == LineKind::Section) {
      const auto [entry, added] = Sections_.try_emplace(LowerAsciiName(line.Name));
      current = added ? &entry->second : nullptr;
    } else if (line.Kind == LineKind::Key && current != nullptr) {
      const auto [entry, added] =
          current->Values.try_emplace(LowerAsciiName(line.Name), Unquoted(line.Value));
      if (added) current->Keys.emplace_back(line.Name);
    }
  }
}

std::optional<std::string> TIniIndex::Find(std::string_view section, std::string_view key) const {
  const auto entry = Sections_.find(LowerAsciiName(section));
  if (entry == Sections_.end()) return std::nullopt;
  const auto value = entry->second.Values.find(LowerAsciiName(key));
  if (value == entry->second.Values.end()) return std::nullopt;
  return value->second;
}

std::vector<std::string> TIniIndex::SectionKeys(std::string_view section) const {
  const auto entry = Sections_.find(LowerAsciiName(section));
  return entry == Sections_.end() ? std::vector<std::string>{} : entry->second.Keys;
}

std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
  const std::vector<IniLine> lines = SplitLines(text);
  const std::string_view lineEnd = LineEndStyle(text);
  const std::string keyLine = std::string(key) + "=" + std::string(value);
  std::string result;

  const std::optional<SectionRange> range = FindSection(lines, section);
  if (!range) {
    result = text;
    if (!text.empty() && !text.ends_with('\n')) result += lineEnd;
    result += "[" + std::string(section) + "]";
    result += lineEnd;
    result += keyLine;
    result += lineEnd;
    return result;
  }

  if (const IniLine* line = FindKey(lines, *range, key)) {
    // The key's spelling and the blanks around "=" stay as the file has them.
    result = text.substr(0, line->ValueBegin);
    result += value;
    result += text.substr(line->ContentEnd);
    return result;
  }

  // After the section's last key line, so that blank lines before the next section stay there.
  size_t after = range->Header;
  for (size_t i = range->Header + 1; i < range->End; ++i) {
    if (lines[i].Kind == LineKind::Key) after = i;
  }
  const IniLine& previous = lines[after];
  result = text.substr(0, previous.End);
  if (previous.End == previous.ContentEnd) result += lineEnd;
  result += keyLine;
  result += lineEnd;
  result += text.substr(previous.End);
  return result;
}

std::string DeleteIniKey(std::string_view text, std::string_view section, std::string_view key) {
  const std::vector<IniLine> lines = SplitLines(text);
  const std::optional<SectionRange> range = FindSection(lines, section);
  if (!range) return std::string(text);
  std::string result;
  size_t copiedUpTo = 0;
  // A key line follows its section's header, so the line before it marks where it begins.
  for (size_t i = range->Header + 1; i < range->End; ++i) {
    if (lines[i].Kind != LineKind::Key || !SameIniName(lines[i].Name, key)) continue;
    const size_t begin = lines[i - 1].End;
    result += text.substr(copiedUpTo, begin - copiedUpTo);
    copiedUpTo = lines[i].End;
  }
  result += text.substr(copiedUpTo);
  return result;
}

std::vector<std::string> IniIgnoredSectionLines(std::string_view text, std::string_view section) {
  std::vector<std::string> ignored;
  int headers = 0;  // of section, so far
  bool inSection = false;
  for (const IniLine& line : SplitLines(text)) {
    if (line.Kind == LineKind::Section) {
      inSection = SameIniName(line.Name, section);
      if (inSection && ++headers > 1) ignored.emplace_back(line.Text);
    } else if (inSection &&
               (line.Kind == LineKind::Stray || (headers > 1 && line.Kind == LineKind::Key))) {
      ignored.emplace_back(line.Text);
    }
  }
  return ignored;
}

}  // namespace zetl
