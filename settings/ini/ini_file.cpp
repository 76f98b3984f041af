#include "ini_file.h"

#include "atomic_file.h"
#include "errors.h"
#include "ini_text.h"

namespace zetl {

namespace {

[[noreturn]] void RefuseWrite(const std::string& fileName) {
  throw EIniFileException("Unable to write to " + fileName);
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : FileName_(std::move(fileName)) {}

// A file that is missing or cannot be read has no values: every read gives its default.
std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
  std::string text;
  if (ReadFileBytes(FileName_, text) != FileRead::Done) return std::string(defaultValue);
  return FindIniValue(text, section, key).value_or(std::string(defaultValue));
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
  std::string text;
  if (ReadFileBytes(FileName_, text) != FileRead::Done) return {};
  return IniSectionKeys(text, section);
}

std::vector<std::string> TIniFile::ReadIgnoredLines(std::string_view section) const {
  std::string text;
  if (ReadFileBytes(FileName_, text) != FileRead::Done) return {};
  return IniIgnoredSectionLines(text, section);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  std::string text;
  // A file that exists but cannot be read is refused: rewriting it would lose its content.
  const bool readable = ReadFileBytes(FileName_, text) != FileRead::Unreadable;
  if (!readable || !ReplaceFileAtomically(FileName_, SetIniValue(text, section, key, value))) {
    RefuseWrite(FileName_);
  }
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
  std::string text;
  const FileRead read = ReadFileBytes(FileName_, text);
  if (read == FileRead::Missing) return;
  // Unreadable: whether the key is there cannot be known, and rewriting would lose the file.
  if (read == FileRead::Unreadable) RefuseWrite(FileName_);
  const std::string changed = DeleteIniKey(text, section, key);
  if (changed != text && !ReplaceFileAtomically(FileName_, changed)) RefuseWrite(FileName_);
}

}  // namespace zetl
