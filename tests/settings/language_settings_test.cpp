/*
 * Checks how the language choice is loaded from the settings and saved to them. The load cases run
 * on texts in memory; the save test uses a real path and compares names and bytes, starting from a
 * missing file and then replacing a value that is no language.
 */
#include "language_settings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "file_fixtures.h"
#include "memory_ini_file.h"

namespace zetl {
namespace {

using testing::ReadBytes;
using testing::TempDirectory;
using testing::WriteBytes;

TEST(LanguageSettings, ReadsTheStoredChoiceAndNamesAValueThatIsNone) {
  struct TCase {
    std::string Text;
    std::optional<TLanguage> Language;
    // Holds text just where the key has a value that is no language: eng gives "eng", while a
    // missing key, an empty value and a key under another section give an empty string.
    std::string BadValue;
  };
  const TCase cases[] = {
      {"", std::nullopt, ""},
      {"[Rozhrani]\r\nJazyk=en\r\n", TLanguage::English, ""},
      {"[rozhrani]\r\njazyk = cs\r\n", TLanguage::Czech, ""},
      {"[Rozhrani]\r\nJazyk=\r\n", std::nullopt, ""},
      {"[Rozhrani]\r\nJazyk=EN\r\n", TLanguage::English, ""},
      {"[Rozhrani]\r\nJazyk=Cs\r\n", TLanguage::Czech, ""},
      {"[Rozhrani]\r\nJazyk=eng\r\n", std::nullopt, "eng"},
      {"[Rozhrani]\r\nJazyk=de\r\n", std::nullopt, "de"},
      {"[PORT]\r\nJazyk=en\r\n", std::nullopt, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    const TStoredLanguage stored = LoadLanguage(TMemoryIniFile(c.Text));
    EXPECT_EQ(stored.Language, c.Language);
    EXPECT_EQ(stored.BadValue, c.BadValue);
    // Or yields the stored language when there is one: en stays English, while de falls back to
    // Czech.
    EXPECT_EQ(stored.Or(TLanguage::Czech), c.Language.value_or(TLanguage::Czech));
  }
}

TEST(LanguageSettings, SaveWritesItsKeyOnlyAndTheLoadCreatesNothing) {
  TempDirectory directory;
  const std::string path = directory.File("nastaveni.ini");
  EXPECT_FALSE(LoadLanguage(path).Language);
  EXPECT_EQ(directory.Names(), std::set<std::string>{});

  WriteBytes(path, "[PORT]\r\nPort=3\r\n[Rozhrani]\r\nPoznamka=x\r\nJazyk=de\r\n");
  SaveLanguage(path, TLanguage::English);
  EXPECT_EQ(ReadBytes(path), "[PORT]\r\nPort=3\r\n[Rozhrani]\r\nPoznamka=x\r\nJazyk=en\r\n");
  SaveLanguage(path, TLanguage::Czech);
  EXPECT_EQ(LoadLanguage(path).Language, TLanguage::Czech);
}

}  // namespace
}  // namespace zetl
