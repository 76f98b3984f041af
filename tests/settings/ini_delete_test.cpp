// Deleting one key, on real files and in memory: the key's line goes, every other byte stays,
// and the key reads as missing afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <set>
#include <string>

#include "errors.h"
#include "file_fixtures.h"
#include "ini_file.h"
#include "memory_ini_file.h"

namespace zetl {
namespace {

using testing::ReadBytes;
using testing::ReadOnly;
using testing::TempDirectory;
using testing::WriteBytes;

using namespace std::string_literals;

// No case uses this text as a value, so getting it back means that the key was not found.
constexpr const char* Absent = "<absent>";

struct DeleteCase {
  const char* Name;
  std::string Before;
  std::string Section;
  std::string Key;
  // Where it equals Before, the test also expects that the file was not rewritten.
  std::string After;
};

// Names are compared byte by byte apart from ASCII case, so Horn with the byte ED and its UTF-8
// spelling are two keys. A delete takes every duplicate within the first matching section: with
// k=1, j=2 and K=3 only j=2 remains, since otherwise K=3 would become the value. The s suffix
// keeps the text from ending at its first NUL byte.
const DeleteCase DeleteCases[] = {
    {"TakesOutTheKeysLineOnly", "; top\r\n[S]\r\na=1\r\nk=old\r\nb=2\r\n\r\n[T]\r\nk=3\r\n", "S",
     "k", "; top\r\n[S]\r\na=1\r\nb=2\r\n\r\n[T]\r\nk=3\r\n"},
    {"NamesIgnoreAsciiCase", "[port]\n  PORT = 1 \nx=2\n", "PORT", "Port", "[port]\nx=2\n"},
    {"LaterDuplicatesGoSoNoneIsReadInstead", "[S]\nk=1\nj=2\nK=3\n", "S", "k", "[S]\nj=2\n"},
    {"OnlyTheFirstSectionOfTheNameCounts", "[S]\nk=1\n[T]\nk=2\n[s]\nk=3\n", "S", "k",
     "[S]\n[T]\nk=2\n[s]\nk=3\n"},
    {"CommentedKeyStays", "[S]\n;k=1\n# k=2\nk=3\n", "S", "k", "[S]\n;k=1\n# k=2\n"},
    {"LastLineWithoutLineEnd", "[S]\na=1\nk=2", "S", "k", "[S]\na=1\n"},
    {"OnlyKeyOfTheSection", "\xEF\xBB\xBF[S]\r\nk=1\r\n[T]\r\n", "S", "k",
     "\xEF\xBB\xBF[S]\r\n[T]\r\n"},
    {"Cp1250KeyBesideItsUtf8Spelling", "[M]\nHorn\xC3\xAD=1\nHorn\xED=5\n", "M", "Horn\xED",
     "[M]\nHorn\xC3\xAD=1\n"},
    {"GarbageAndNulBytesStay", "\0\xFF\x01junk\n[S]\nk=1\n\0tail"s, "S", "k",
     "\0\xFF\x01junk\n[S]\n\0tail"s},
    {"MissingKeyChangesNothing", "[S]\na=1\n[T]\nk=1\n", "S", "k", "[S]\na=1\n[T]\nk=1\n"},
    {"MissingSectionChangesNothing", "k=1\n[T]\nk=1\n", "S", "k", "k=1\n[T]\nk=1\n"},
};

// Tells whether a file was replaced: a write puts a new file in its place, which has another inode
// number. A path that cannot be examined gives 0.
ino_t InodeOf(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

class IniDelete : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(IniDelete, TakesOutTheKeyAndKeepsEveryOtherByte) {
  const DeleteCase& c = GetParam();
  const TempDirectory dir;
  const std::string path = dir.File("a.ini");
  WriteBytes(path, c.Before);
  const ino_t inodeBefore = InodeOf(path);

  TIniFile file(path);
  file.DeleteKey(c.Section, c.Key);
  EXPECT_EQ(ReadBytes(path), c.After);
  // Reading through the same object shows that it does not go on answering from the text it saw
  // before the delete.
  EXPECT_EQ(file.ReadString(c.Section, c.Key, Absent), Absent);
  EXPECT_EQ(dir.Names(), std::set<std::string>{"a.ini"});
  // With nothing to take out the file is not written at all.
  EXPECT_EQ(InodeOf(path) == inodeBefore, c.After == c.Before);

  // The in-memory file has to give the same bytes as the real one, so that tests built on it stay
  // meaningful.
  TMemoryIniFile memory(c.Before);
  memory.DeleteKey(c.Section, c.Key);
  EXPECT_EQ(memory.Text(), c.After);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniDelete, ::testing::ValuesIn(DeleteCases),
                         [](const auto& row) { return row.param.Name; });

TEST(IniDelete, MissingFileStaysMissing) {
  const TempDirectory dir;
  // Deleting from a file that does not exist is no error, and it must not create an empty file
  // either.
  TIniFile(dir.File("a.ini")).DeleteKey("S", "k");
  EXPECT_TRUE(dir.Names().empty());
}

class IniDeleteRefused : public ::testing::TestWithParam<ReadOnly> {};

// Runs once with the file read-only and once with its directory read-only; both must give the same
// message and leave the same bytes.
TEST_P(IniDeleteRefused, RaisesAndLeavesTheFileAsItWas) {
  const TempDirectory dir;
  const std::string path = dir.File("a.ini");
  const std::string before = "[S]\nk=1\nj=2\n";
  WriteBytes(path, before);
  const testing::RefusedRun run =
      testing::RunWithWritesRefused(path, GetParam(), [&] { TIniFile(path).DeleteKey("S", "k"); });
  if (!run.Possible) GTEST_SKIP() << "no way to make a write fail here";
  EXPECT_EQ(run.Message, "Unable to write to " + path) << run.How;
  EXPECT_EQ(ReadBytes(path), before) << run.How;
  // A temporary file must not stay behind when the replacement fails.
  EXPECT_EQ(dir.Names(), std::set<std::string>{"a.ini"}) << run.How;
}

INSTANTIATE_TEST_SUITE_P(Cases, IniDeleteRefused,
                         ::testing::Values(ReadOnly::File, ReadOnly::Directory),
                         [](const auto& row) {
                           // The parameter is an enum without a name of its own, so the test's
                           // suffix is chosen here.
                           return row.param == ReadOnly::File ? "ReadOnlyFile"
                                                              : "ReadOnlyDirectory";
                         });

// Something that is no regular file may hold the key; it is refused, not taken for missing.
TEST(IniDelete, UnreadablePathRaises) {
  const TempDirectory dir;
  const std::string path = dir.File("directory.ini");
  // A directory exists at the path but cannot be read as a file, which sets this case apart from
  // the missing file above.
  std::filesystem::create_directory(path);
  // The exception is caught by hand because EXPECT_THROW alone would not check its message.
  try {
    TIniFile(path).DeleteKey("S", "k");
    ADD_FAILURE() << "no error";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(e.Message(), "Unable to write to " + path);
  }
  EXPECT_TRUE(std::filesystem::is_empty(path));
}

}  // namespace
}  // namespace zetl
