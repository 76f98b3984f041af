// An INI file read and written one value at a time, as the private-profile functions do.
// Names and values are bytes (the file is code page 1250); nothing is cached between calls.
// A load of many keys reads a snapshot instead (ReadIniSnapshot).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "atomic_file.h"
#include "ini_profile.h"
#include "memory_ini_file.h"

namespace zetl {

// The file's values as they stand, read once: a load reads every key from this.
struct TIniSnapshot {
  FileRead Status = FileRead::Missing;  // anything but Done leaves Profile empty
  int Error = 0;                        // the system's error number of an Unreadable file
  TMemoryIniFile Profile;
};
TIniSnapshot ReadIniSnapshot(const std::string& fileName);

// One change of the file by any writer: under the writers' lock, the file is read, change
// sets or deletes its keys on the text, and the file is replaced atomically if anything
// changed. Returns the file as it now stands. A file that cannot be read, a lock not taken
// in time or a refused replace raises EIniFileException "Unable to write to <file>" with the
// cause, and nothing is written.
TMemoryIniFile UpdateIniFile(const std::string& fileName,
                             const std::function<void(TIniProfile&)>& change);

class TIniFile : public TIniProfile {
 public:
  explicit TIniFile(std::string fileName);

  const std::string& FileName() const { return FileName_; }

  // The value of key in section, or defaultValue when the file, section or key is missing.
  // Names match without regard to ASCII letter case; the first of duplicates wins.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const override;
  // The key names of a section, in file order, duplicates dropped.
  std::vector<std::string> ReadSection(std::string_view section) const override;
  std::vector<std::string> ReadIgnoredLines(std::string_view section) const override;

  // Replaces the key's value in place (or adds the key or section) and leaves every other
  // byte of the file as it was. The file is replaced atomically, under the writers' lock. A
  // refused write raises EIniFileException "Unable to write to <file>" and changes nothing.
  void WriteString(std::string_view section, std::string_view key, std::string_view value) override;
  // Takes the key out, atomically like WriteString; a file without the key is not written.
  // A refused write, or a file that exists but cannot be read, raises EIniFileException
  // "Unable to write to <file>" and changes nothing.
  void DeleteKey(std::string_view section, std::string_view key) override;

 private:
  std::string FileName_;
};

}  // namespace zetl
