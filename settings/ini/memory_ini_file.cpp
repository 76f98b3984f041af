/*
 * Keeps a profile as one string and a parsed index derived from it. Key reads go through Index(),
 * while every change replaces Text_ and then drops the index, so a read can't answer from text
 * that is gone.
 */
#include "memory_ini_file.h"

#include "ini_text.h"

namespace zetl {

TMemoryIniFile::TMemoryIniFile(std::string text) : Text_(std::move(text)) {}

// The index is left unset: a unique_ptr can't be copied, and the copy parses its own at its first
// read.
TMemoryIniFile::TMemoryIniFile(const TMemoryIniFile& other)
    : TIniProfile(other), Text_(other.Text_) {}

TMemoryIniFile& TMemoryIniFile::operator=(const TMemoryIniFile& other) {
  Text_ = other.Text_;
  Index_.reset();
  return *this;
}

// The reference holds only until the next write or assignment, which destroys the index.
const TIniIndex& TMemoryIniFile::Index() const {
  if (!Index_) Index_ = std::make_unique<TIniIndex>(Text_);
  return *Index_;
}

std::string TMemoryIniFile::ReadString(std::string_view section, std::string_view key,
                                       std::string_view defaultValue) const {
  return Index().Find(section, key).value_or(std::string(defaultValue));
}

std::vector<std::string> TMemoryIniFile::ReadSection(std::string_view section) const {
  return Index().SectionKeys(section);
}

std::vector<std::string> TMemoryIniFile::ReadIgnoredLines(std::string_view section) const {
  return IniIgnoredSectionLines(Text_, section);
}

void TMemoryIniFile::WriteString(std::string_view section, std::string_view key,
                                 std::string_view value) {
  Text_ = SetIniValue(Text_, section, key, value);
  Index_.reset();
}

void TMemoryIniFile::DeleteKey(std::string_view section, std::string_view key) {
  Text_ = DeleteIniKey(Text_, section, key);
  Index_.reset();
}

}  // namespace zetl
