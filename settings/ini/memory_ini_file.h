// An INI file held in memory as its bytes: read and written by the same text rules as the
// file on disk, without touching any file. A write always succeeds. The text is parsed once
// for all the reads between two writes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ini_profile.h"
#include "ini_text.h"

namespace zetl {

class TMemoryIniFile : public TIniProfile {
 public:
  explicit TMemoryIniFile(std::string text = {});
  TMemoryIniFile(const TMemoryIniFile& other);
  TMemoryIniFile& operator=(const TMemoryIniFile& other);
  TMemoryIniFile(TMemoryIniFile&&) = default;
  TMemoryIniFile& operator=(TMemoryIniFile&&) = default;

  // The bytes as a file holding this profile would hold them.
  const std::string& Text() const { return Text_; }

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const override;
  std::vector<std::string> ReadSection(std::string_view section) const override;
  std::vector<std::string> ReadIgnoredLines(std::string_view section) const override;
  void WriteString(std::string_view section, std::string_view key, std::string_view value) override;
  void DeleteKey(std::string_view section, std::string_view key) override;

 private:
  const TIniIndex& Index() const;

  std::string Text_;
  mutable std::unique_ptr<TIniIndex> Index_;  // made at the first read after a change
};

}  // namespace zetl
