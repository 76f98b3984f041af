#include "memory_ini_file.h"

#include "ini_text.h"

namespace zetl {

TMemoryIniFile::TMemoryIniFile(std::string text) : Text_(std::move(text)) {}

std::string TMemoryIniFile::ReadString(std::string_view section, std::string_view key,
                                       std::string_view defaultValue) const {
  return FindIniValue(Text_, section, key).value_or(std::string(defaultValue));
}

std::vector<std::string> TMemoryIniFile::ReadSection(std::string_view section) const {
  return IniSectionKeys(Text_, section);
}

std::vector<std::string> TMemoryIniFile::ReadIgnoredLines(std::string_view section) const {
  return IniIgnoredSectionLines(Text_, section);
}

void TMemoryIniFile::WriteString(std::string_view section, std::string_view key,
                                 std::string_view value) {
  Text_ = SetIniValue(Text_, section, key, value);
}

void TMemoryIniFile::DeleteKey(std::string_view section, std::string_view key) {
  Text_ = DeleteIniKey(Text_, section, key);
}

}  // namespace zetl
