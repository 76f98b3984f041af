#include "ini_file.h"

#include "errors.h"
#include "ini_text.h"
#include "write_lock.h"

namespace zetl {

namespace {

[[noreturn]] void RefuseWrite(const std::string& fileName, TFileFault fault) {
  throw EIniFileException("Unable to write to " + fileName, fault);
}

TFileFault ReadFault(FileRead read, int error) {
  switch (read) {
    case FileRead::TooLarge:
      return {TFileFault::TKind::TooLarge, 0};
    case FileRead::Unreadable:
      return error == 0 ? TFileFault{TFileFault::TKind::NotRegularFile, 0}
                        : TFileFault{TFileFault::TKind::Unreadable, error};
    default:
      return {};
  }
}

}  // namespace

TIniSnapshot ReadIniSnapshot(const std::string& fileName) {
  TIniSnapshot snapshot;
  std::string text;
  snapshot.Status = ReadFileBytes(fileName, text, snapshot.Error);
  if (snapshot.Status == FileRead::Done) snapshot.Profile = TMemoryIniFile(std::move(text));
  return snapshot;
}

TMemoryIniFile UpdateIniFile(const std::string& fileName,
                             const std::function<void(TIniProfile&)>& change) {
  const std::optional<TFileTarget> target = ResolveFileTarget(fileName);
  if (!target) RefuseWrite(fileName, {TFileFault::TKind::NotRegularFile, 0});
  const TWriteLock lock(target->Directory);
  if (!lock.Held()) RefuseWrite(fileName, lock.Fault());
  // No other writer is in its replace now: whatever temporary file is left, a dead one left.
  RemoveLeftoverTempFiles(*target);

  std::string text;
  int error = 0;
  const FileRead read = ReadFileBytes(fileName, text, error);
  // A file that exists but cannot be read is refused: rewriting it would lose its content.
  if (read != FileRead::Done && read != FileRead::Missing)
    RefuseWrite(fileName, ReadFault(read, error));
  TMemoryIniFile file(text);
  change(file);
  if (file.Text() != text) {
    if (const TFileFault fault = ReplaceFileAtomically(fileName, file.Text()))
      RefuseWrite(fileName, fault);
  }
  return file;
}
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
  UpdateIniFile(FileName_, [&](TIniProfile& file) { file.WriteString(section, key, value); });
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
  // A missing file has no key to take out, and is not made.
  std::string text;
  if (ReadFileBytes(FileName_, text) == FileRead::Missing) return;
  UpdateIniFile(FileName_, [&](TIniProfile& file) { file.DeleteKey(section, key); });
}

}  // namespace zetl
