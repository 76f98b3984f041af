/*
 * Tests TIniFile on real files and the text functions FindIniValue and SetIniValue beneath the
 * same rules. Tables of small texts fix how names, quotes, comments, duplicates and line ends are
 * treated when reading and writing, and random texts then check that a write changes one value
 * only. The remaining tests cover the file system: links, modes, refused and half-finished writes,
 * and open descriptors. Throughout, a write either replaces the whole file or leaves the old one,
 * with no temporary file beside it.
 */
#include "ini_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <random>

#include "errors.h"
#include "file_fixtures.h"
#include "ini_text.h"

namespace zetl {
namespace {

using testing::ReadBytes;
using testing::TempDirectory;
using testing::WriteBytes;

using namespace std::string_literals;

// Passed as the default value, it tells a missing key from one that is present with an empty
// value.
constexpr const char* Absent = "<absent>";

struct ReadCase {
  const char* Name;
  std::string Text;
  std::string Section;
  std::string Key;
  std::string Expected;  // Absent: the default comes back
};

// Only the first section of a name and the first matching key in it count, and a key in a later
// section of the same name is not found. Blanks around names and values are dropped, but one
// matching pair of quotes is removed and protects the blanks inside it. Letter case is ignored for
// ASCII only, so the bytes CD and ED stay different. A value of 3000 characters comes back as its
// first 2047.
const ReadCase ReadCases[] = {
    {"CrlfAsWin32WritesIt", "[PORT]\r\nPort=5\r\n", "PORT", "Port", "5"},
    {"LfLastLineWithoutLineEnd", "[PORT]\nPort=5", "PORT", "Port", "5"},
    {"NamesIgnoreAsciiCase", "[port]\nPORT=5\n", "Port", "pOrT", "5"},
    {"BlanksAroundNamesAndValue", "  [ PORT ] \r\n \t Port \t=\t 5 \t\r\n", "PORT", "Port", "5"},
    {"DoubleQuotesRemoved", "[S]\nk=\" a b \"\n", "S", "k", " a b "},
    {"SingleQuotesRemoved", "[S]\nk='7'\n", "S", "k", "7"},
    {"MismatchedQuotesKept", "[S]\nk=\"7'\n", "S", "k", "\"7'"},
    {"LoneQuoteKept", "[S]\nk=\"\n", "S", "k", "\""},
    {"SemicolonComment", "[S]\n;k=1\nk=2\n", "S", "k", "2"},
    {"HashComment", "[S]\n # k=1\n", "S", "k", Absent},
    {"FirstDuplicateKeyWins", "[S]\nk=1\nK=2\n", "S", "k", "1"},
    {"FirstDuplicateSectionWins", "[S]\na=1\n[s]\nk=2\n", "S", "k", Absent},
    {"KeyBeforeAnySection", "k=1\n[S]\n", "S", "k", Absent},
    {"KeyOfAnotherSection", "[T]\nk=1\n[S]\nx=2\n", "S", "k", Absent},
    {"EmptyValueIsNoDefault", "[S]\nk=\n", "S", "k", ""},
    {"EqualsSignInValue", "[S]\nk=a=b\n", "S", "k", "a=b"},
    {"LineWithoutEqualsSign", "[S]\nk\nk=2\n", "S", "k", "2"},
    {"Cp1250Name", "[M]\nHorn\xED kmitocet=1\n", "M", "Horn\xED kmitocet", "1"},
    {"Utf8NameIsAnotherName", "[M]\nHorn\xC3\xAD kmitocet=1\n", "M", "Horn\xED kmitocet", Absent},
    {"Cp1250LettersDoNotFold", "[M]\nHORN\xCD=1\n", "M", "horn\xED", Absent},
    {"Utf8ByteOrderMark", "\xEF\xBB\xBF[S]\r\nk=1\r\n", "S", "k", "1"},
    {"NulBytesInOtherLines", "[S]\n\0\0\0\nk=1\n\0"s, "S", "k", "1"},
    {"ValueCutTo2047", "[S]\nk=" + std::string(3000, '7') + "\n", "S", "k", std::string(2047, '7')},
};

class IniFileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniFileRead, FindsTheValueAsThePlatformDoes) {
  const TempDirectory dir;
  const std::string path = dir.File("a.ini");
  WriteBytes(path, GetParam().Text);
  EXPECT_EQ(TIniFile(path).ReadString(GetParam().Section, GetParam().Key, Absent),
            GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniFileRead, ::testing::ValuesIn(ReadCases),
                         [](const auto& row) { return row.param.Name; });

TEST(IniFile, NothingReadableGivesDefaults) {
  const TempDirectory dir;
  std::filesystem::create_directory(dir.File("directory.ini"));
  // None of these paths leads to a readable file, and reading treats them all alike: the caller's
  // default comes back and nothing is raised. Writing to such paths is a different matter and is
  // tested further down.
  for (const std::string& path : {dir.File("missing.ini"), dir.File("directory.ini"),
                                  dir.File("no/such/dir.ini"), std::string()}) {
    const TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("S", "k", "d"), "d") << path;
    EXPECT_EQ(ini.ReadInteger("S", "k", -3), -3) << path;
    EXPECT_TRUE(ini.ReadSection("S").empty()) << path;
  }
  // Reading must not create the missing file or its parent directories.
  EXPECT_EQ(dir.Names(), std::set<std::string>{"directory.ini"});
}

TEST(IniFile, ReadIntegerUsesTheIntegerTextRule) {
  const TempDirectory dir;
  const std::string path = dir.File("a.ini");
  // The dollar sign marks hexadecimal, so $10 is 16. 2147483648 is one more than a signed 32-bit
  // integer holds, and like 2.5 and a word it gives the default 7 instead of a cut or rounded
  // number.
  WriteBytes(path, "[S]\nhex=$10\nneg=-5\nbig=2147483648\nreal=2.5\nword=fast\n");
  const TIniFile ini(path);
  EXPECT_EQ(ini.ReadInteger("S", "hex", 0), 16);
  EXPECT_EQ(ini.ReadInteger("S", "neg", 0), -5);
  EXPECT_EQ(ini.ReadInteger("S", "big", 7), 7);
  EXPECT_EQ(ini.ReadInteger("S", "real", 7), 7);
  EXPECT_EQ(ini.ReadInteger("S", "word", 7), 7);
}

TEST(IniFile, ReadSectionListsKeysOnceInFileOrder) {
  const TempDirectory dir;
  const std::string path = dir.File("a.ini");
  // com2 repeats COM2 in another letter case, so the list keeps the first spelling only. COM9 is
  // commented out, and COM5 stands in a second section of the same name, which is not read.
  WriteBytes(path, "[Z]\nCOM2=a\n;COM9=x\ncom2=b\n COM3 = c\n[Y]\nCOM4=d\n[z]\nCOM5=e\n");
  EXPECT_EQ(TIniFile(path).ReadSection("z"), (std::vector<std::string>{"COM2", "COM3"}));
}

struct WriteCase {
  const char* Name;
  std::optional<std::string> Before;  // nothing: no file yet
  std::string Section;
  std::string Key;
  std::string Value;
  std::string After;
};

// A replaced line keeps the file's own spelling and the blanks before the value, but loses quotes
// and trailing blanks. A new key goes behind the last key of its section and before blank lines,
// or right below the header if there is no key. New lines take the line end the file already uses,
// and CRLF if it has none. Unlike a delete, a write touches the first duplicate only.
const WriteCase WriteCases[] = {
    {"NewFileIsCrlf", std::nullopt, "S", "k", "v", "[S]\r\nk=v\r\n"},
    {"ReplacesInPlaceAndKeepsTheRest", "; top\n[S]\na=1\nk=old\nb=2\n\n[T]\nk=3\n", "S", "k", "new",
     "; top\n[S]\na=1\nk=new\nb=2\n\n[T]\nk=3\n"},
    {"KeepsTheFilesSpellingAndBlanks", "[port]\r\n  PORT = 1 \r\n", "PORT", "Port", "5",
     "[port]\r\n  PORT = 5\r\n"},
    {"QuotedValueReplaced", "[S]\nk=\"1\"\n", "S", "k", "5", "[S]\nk=5\n"},
    {"OnlyTheFirstDuplicateChanges", "[S]\nk=1\nk=2\n", "S", "k", "9", "[S]\nk=9\nk=2\n"},
    {"NewKeyBeforeBlankLines", "[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n", "S", "k", "v",
     "[S]\r\na=1\r\nk=v\r\n\r\n[T]\r\nb=2\r\n"},
    {"NewKeyInSectionWithoutKeys", "[S]\n\n[T]\n", "S", "k", "v", "[S]\nk=v\n\n[T]\n"},
    {"FileWithoutLineEndGetsCrlf", "[S]", "S", "k", "v", "[S]\r\nk=v\r\n"},
    {"NewKeyUsesTheFilesLineEnd", "[S]\na=1\n[T]", "T", "k", "v", "[S]\na=1\n[T]\nk=v\n"},
    {"NewSectionAtTheEnd", "[T]\r\nb=2\r\n", "S", "k", "v", "[T]\r\nb=2\r\n[S]\r\nk=v\r\n"},
    {"NewSectionAfterLastLineWithoutLineEnd", "[T]\nb=2", "S", "k", "v", "[T]\nb=2\n[S]\nk=v\n"},
    {"CommentedKeyIsNoKey", "[S]\n;k=1\n", "S", "k", "v", "[S]\nk=v\n;k=1\n"},
    {"Utf8VariantStaysBesideTheCp1250Key", "[M]\nHorn\xC3\xAD=1\n", "M", "Horn\xED", "5",
     "[M]\nHorn\xC3\xAD=1\nHorn\xED=5\n"},
    {"GarbageAndNulBytesStay", "\0\xFF\x01junk\n[S]\nk=1\n\0tail"s, "S", "k", "2",
     "\0\xFF\x01junk\n[S]\nk=2\n\0tail"s},
};

class IniFileWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniFileWrite, ChangesOnlyTheKeysLine) {
  const TempDirectory dir;
  const std::string path = dir.File("a.ini");
  // Without a Before text there is no file, so the write has to create it.
  if (GetParam().Before) WriteBytes(path, *GetParam().Before);
  TIniFile ini(path);
  ini.WriteString(GetParam().Section, GetParam().Key, GetParam().Value);
  EXPECT_EQ(ReadBytes(path), GetParam().After);
  EXPECT_EQ(ini.ReadString(GetParam().Section, GetParam().Key, Absent), GetParam().Value);
  // Any second name would be a temporary file that the write did not clean up.
  EXPECT_EQ(dir.Names(), std::set<std::string>{"a.ini"});
}

INSTANTIATE_TEST_SUITE_P(Cases, IniFileWrite, ::testing::ValuesIn(WriteCases),
                         [](const auto& row) { return row.param.Name; });

// Random INI-like texts: after a write the key reads back, every other value is what it
// was, and writing the same value again changes nothing.
TEST(IniText, WriteChangesOneValueOfAnyText) {
  // The pieces mix valid lines with near misses, such as a header without its bracket, a line
  // without a key and a lone NUL byte, and they repeat names in other letter cases to produce
  // duplicates.
  const std::vector<std::string> pieces = {
      "[A]",   "[a]", " [ B ] ", "[C", "k=1", "K = 2",    " k2='3' ", "k2=\"4\"", ";k=5",
      "#k2=6", "x",   "=7",      "",   "\0"s, "\xFF\xED", "k\t=\t8",  "[]"};
  // No piece opens section D, and below no piece holds the key new, so some writes have to add a
  // section or a key while others replace a value.
  const std::vector<std::string> sections = {"A", "B", "C", "D"};
  const std::vector<std::string> keys = {"k", "k2", "new"};
  // The fixed seed gives the same texts in each run, so a failure can be repeated.
  std::mt19937 random(20240611);
  auto pick = [&](const auto& list) { return list[random() % list.size()]; };

  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int lineCount = static_cast<int>(random() % 12);
    for (int i = 0; i < lineCount; ++i) {
      text += pick(pieces);
      // Line ends are drawn line by line, so one text can mix both kinds, and the last line is
      // left open about half the time.
      if (i + 1 < lineCount || random() % 2) text += random() % 2 ? "\r\n" : "\n";
    }
    const std::string section = pick(sections);
    const std::string key = pick(keys);
    // The leading v and the round number make a value that no piece contains, so finding it proves
    // that it was just written.
    const std::string value = "v" + std::to_string(round);

    const std::string written = SetIniValue(text, section, key, value);
    ASSERT_EQ(FindIniValue(written, section, key), value) << "text: " << text;
    for (const std::string& s : sections) {
      for (const std::string& k : keys) {
        if (s == section && k == key) continue;
        // Both lookups use the same rules on the old and the new text, so a key that was missing
        // before must still be missing.
        ASSERT_EQ(FindIniValue(written, s, k), FindIniValue(text, s, k))
            << "text: " << text << "\nwrote [" << section << "] " << key << "\nread [" << s << "] "
            << k;
      }
    }
    // The second write finds its own value in place; a difference would mean that it added a
    // duplicate or reformatted the line.
    ASSERT_EQ(SetIniValue(written, section, key, value), written) << "text: " << text;
  }
}

// The file the write replaces, seen through the path as given.
struct LinkCase {
  const char* Name;
  // The mark <dir> stands for the test directory, whose path is known only once the test runs.
  std::string LinkTarget;  // as stored in the link named "nastaveni.ini"
  std::string TargetFile;  // relative to the test directory
  bool TargetExists;
};

// The chain leads from nastaveni.ini through sub/link.ini to sub/real.ini, so following one link
// is not enough. The dangling link points to a file that the write has to create.
const LinkCase LinkCases[] = {
    {"Relative", "sub/real.ini", "sub/real.ini", true},
    {"Absolute", "<dir>/sub/real.ini", "sub/real.ini", true},
    {"Chain", "sub/link.ini", "sub/real.ini", true},
    {"Dangling", "sub/real.ini", "sub/real.ini", false},
};

class IniFileLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(IniFileLink, LinkStaysALinkAndItsTargetChanges) {
  const TempDirectory dir;
  std::filesystem::create_directory(dir.File("sub"));
  // This target is relative to the directory of the link, not to the working directory, so it
  // means sub/real.ini.
  std::filesystem::create_symlink("real.ini", dir.File("sub/link.ini"));
  if (GetParam().TargetExists) WriteBytes(dir.File(GetParam().TargetFile), "[S]\nk=1\n");
  std::string linkTarget = GetParam().LinkTarget;
  // The 5 is the length of the mark that is replaced.
  if (linkTarget.starts_with("<dir>")) linkTarget.replace(0, 5, dir.Path());
  std::filesystem::create_symlink(linkTarget, dir.File("nastaveni.ini"));

  TIniFile(dir.File("nastaveni.ini")).WriteString("S", "k", "2");

  // Replacing the file at the path as given would put a plain file where the link was and leave
  // the real target unchanged.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("nastaveni.ini")));
  EXPECT_EQ(std::filesystem::read_symlink(dir.File("nastaveni.ini")), linkTarget);
  // An existing target keeps its LF line ends, while one created through the dangling link gets
  // the CRLF of a new file.
  EXPECT_EQ(ReadBytes(dir.File(GetParam().TargetFile)),
            GetParam().TargetExists ? "[S]\nk=2\n" : "[S]\r\nk=2\r\n");
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"nastaveni.ini", "sub"}));
  // The target's directory is checked too, since a temporary file could be left there as well.
  EXPECT_EQ(dir.Names("sub"), (std::set<std::string>{"link.ini", "real.ini"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, IniFileLink, ::testing::ValuesIn(LinkCases),
                         [](const auto& row) { return row.param.Name; });

TEST(IniFile, WriteKeepsTheModeAndANewFileFollowsTheUmask) {
  const TempDirectory dir;
  const std::string existing = dir.File("existing.ini");
  WriteBytes(existing, "[S]\nk=1\n");
  ::chmod(existing.c_str(), 0604);
  // With this mask a new file gets 0666 without 027, which is 0640. Applied to the old file's 0604
  // it would give 0600, so the mode survives only if the write carries it over. The mask belongs
  // to the whole process and is put back after the writes.
  const mode_t previousUmask = ::umask(027);
  TIniFile(existing).WriteString("S", "k", "2");
  TIniFile(dir.File("new.ini")).WriteString("S", "k", "2");
  ::umask(previousUmask);

  struct stat status {};
  ASSERT_EQ(::stat(existing.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0604u);
  ASSERT_EQ(::stat(dir.File("new.ini").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST(IniFile, WriteThatCannotHappenRaisesAndLeavesNothing) {
  const TempDirectory dir;
  std::filesystem::create_directory(dir.File("directory.ini"));
  // A read quietly gives defaults for paths like these, but a write has to raise, or the caller
  // would take the value as saved.
  for (const std::string& path : {dir.File("directory.ini"), dir.File("no/such/dir.ini"),
                                  dir.File("directory.ini/"), std::string()}) {
    TIniFile ini(path);
    try {
      ini.WriteString("S", "k", "1");
      ADD_FAILURE() << "no error for " << path;
    } catch (const EIniFileException& e) {
      EXPECT_EQ(e.Message(), "Unable to write to " + path);
    }
  }
  EXPECT_EQ(dir.Names(), std::set<std::string>{"directory.ini"});
  // A temporary file for the path with the trailing slash could end up inside the directory, so
  // that is checked as well.
  EXPECT_TRUE(std::filesystem::is_empty(dir.File("directory.ini")));
}

// The new file may grow to 100 bytes only, so its write fails half way, as on a full disk.
TEST(IniFile, WriteCutShortLeavesTheOldFileAndNoTemporary) {
  const TempDirectory dir;
  const std::string path = dir.File("a.ini");
  // The comment line makes the file 210 bytes long, well over the limit of 100, so the rewritten
  // text cannot fit.
  const std::string before = "[S]\nk=1\n;" + std::string(200, '-') + "\n";
  WriteBytes(path, before);
  // The limit holds for a whole process, so it is set in a child and does not affect the other
  // tests. The first callable prepares the child and the second does the write whose error message
  // comes back.
  const std::optional<std::string> message = testing::RunInChild(
      [] {
        const rlimit limit{100, 100};
        // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored, the write call returns an error that the code under test can handle.
        return ::signal(SIGXFSZ, SIG_IGN) != SIG_ERR && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
      },
      [&] { TIniFile(path).WriteString("S", "k", "2"); });
  ASSERT_TRUE(message.has_value()) << "could not limit the file size";
  EXPECT_EQ(*message, "Unable to write to " + path);
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(dir.Names(), std::set<std::string>{"a.ini"});
}

// Counts the entries of /proc/self/fd, which Linux keeps for the open descriptors of the process.
// The descriptor used for the listing is counted too, but it is there in both counts and cancels
// out.
size_t OpenDescriptorCount() {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                           std::filesystem::directory_iterator()));
}

TEST(IniFile, NoDescriptorLeaksOnAnyPath) {
  const TempDirectory dir;
  std::filesystem::create_directory(dir.File("directory.ini"));
  const std::string good = dir.File("a.ini");
  const size_t before = OpenDescriptorCount();
  // Each round takes the paths that succeed, find no file or fail, so a descriptor lost on one of
  // them would add up to 20 or more by the end.
  for (int i = 0; i < 20; ++i) {
    TIniFile(good).WriteInteger("S", "k", i);
    EXPECT_EQ(TIniFile(good).ReadInteger("S", "k", -1), i);
    EXPECT_EQ(TIniFile(dir.File("missing.ini")).ReadInteger("S", "k", -1), -1);
    for (const std::string& bad : {dir.File("directory.ini"), dir.File("no/dir.ini")}) {
      EXPECT_THROW(TIniFile(bad).WriteString("S", "k", "1"), EIniFileException);
    }
  }
  EXPECT_EQ(OpenDescriptorCount(), before);
}

}  // namespace
}  // namespace zetl
