// Writers of one settings file take turns under a lock on its directory; a writer that
// cannot take it in time writes nothing; a dead writer's leftovers go at the next write; a
// file too large to be settings is neither read nor rewritten.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "errors.h"
#include "file_fixtures.h"
#include "ini_file.h"
#include "ini_text.h"
#include "write_lock.h"

namespace zetl {
namespace {

using namespace std::chrono_literals;
using testing::ReadBytes;
using testing::TempDirectory;
using testing::WriteBytes;

// Holds the writers' lock of a directory as another process would: flock on a descriptor of
// its own, which conflicts with every other open of the directory.
class HeldLock {
 public:
  explicit HeldLock(const std::string& directory)
      : Fd_(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    Held_ = Fd_ >= 0 && ::flock(Fd_, LOCK_EX | LOCK_NB) == 0;
  }
  ~HeldLock() { ::close(Fd_); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  bool Held() const { return Held_; }

 private:
  int Fd_;
  bool Held_ = false;
};

TFileFault FaultOf(const std::function<void()>& write) {
  try {
    write();
  } catch (const EIniFileException& error) {
    return error.Fault();
  }
  return {};
}

TEST(WriteLock, AWriterThatFindsTheLockHeldWritesNothingAndSaysWhy) {
  const TempDirectory dir;
  const std::string path = dir.File("nastaveni.ini");
  const std::string before = "[S]\r\nk=1\r\n";
  WriteBytes(path, before);
  const HeldLock other(dir.Path());
  ASSERT_TRUE(other.Held());

  const auto start = std::chrono::steady_clock::now();
  const TFileFault fault = FaultOf([&] { TIniFile(path).WriteString("S", "k", "2"); });
  const auto waited = std::chrono::steady_clock::now() - start;

  EXPECT_EQ(fault.Kind, TFileFault::TKind::Locked);
  EXPECT_GE(waited, WriteLockTimeout);
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(dir.Names(), std::set<std::string>{"nastaveni.ini"});
}

TEST(WriteLock, AWriterWaitsForTheOtherAndKeepsItsChange) {
  const TempDirectory dir;
  const std::string path = dir.File("nastaveni.ini");
  WriteBytes(path, "[S]\r\na=1\r\n");
  auto other = std::make_unique<HeldLock>(dir.Path());
  ASSERT_TRUE(other->Held());
  std::thread writer([&] { TIniFile(path).WriteString("S", "b", "2"); });
  // The other writer's change lands while this one waits; the waiting one reads it afterwards.
  std::this_thread::sleep_for(200ms);
  WriteBytes(path, "[S]\r\na=3\r\n");
  other.reset();
  writer.join();
  EXPECT_EQ(ReadBytes(path), "[S]\r\na=3\r\nb=2\r\n");
}

TEST(WriteLock, ThreadsWritingAtOnceLoseNoKey) {
  const TempDirectory dir;
  const std::string path = dir.File("nastaveni.ini");
  WriteBytes(path, "; kept\r\n[S]\r\n");
  constexpr int Writers = 8;
  constexpr int KeysEach = 25;
  std::vector<std::thread> writers;
  for (int w = 0; w < Writers; ++w)
    writers.emplace_back([&, w] {
      for (int k = 0; k < KeysEach; ++k)
        TIniFile(path).WriteInteger("S", "k" + std::to_string(w * KeysEach + k), k);
    });
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(IniSectionKeys(ReadBytes(path), "S").size(), size_t{Writers * KeysEach});
  EXPECT_TRUE(ReadBytes(path).starts_with("; kept\r\n[S]\r\n"));
  EXPECT_EQ(dir.Names(), std::set<std::string>{"nastaveni.ini"});
}

TEST(WriteLock, ADeadWritersTemporaryFilesGoAtTheNextWrite) {
  const TempDirectory dir;
  const std::string path = dir.File("nastaveni.ini");
  WriteBytes(path, "[S]\r\nk=1\r\n");
  for (const char* name : {".nastaveni.ini.4242.0.tmp", ".nastaveni.ini.4242.17.tmp"})
    WriteBytes(dir.File(name), "[S]\r\nk=");
  // Not a temporary file of this file's writes: stays.
  for (const char* name : {".nastaveni.ini.x.0.tmp", ".other.ini.1.0.tmp", "nastaveni.ini.bak"})
    WriteBytes(dir.File(name), "keep");
  TIniFile(path).WriteString("S", "k", "2");
  EXPECT_EQ(dir.Names(), (std::set<std::string>{".nastaveni.ini.x.0.tmp", ".other.ini.1.0.tmp",
                                                "nastaveni.ini", "nastaveni.ini.bak"}));
  EXPECT_EQ(ReadBytes(path), "[S]\r\nk=2\r\n");
}

TEST(WriteLock, AFileTooLargeForSettingsIsNeitherReadNorRewritten) {
  const TempDirectory dir;
  const std::string path = dir.File("nastaveni.ini");
  // Sparse: a gigabyte that costs no disk, and must cost no memory or time either.
  {
    WriteBytes(path, "[S]\r\nk=1\r\n");
    ASSERT_EQ(::truncate(path.c_str(), 1LL << 30), 0);
  }
  const TIniSnapshot snapshot = ReadIniSnapshot(path);
  EXPECT_EQ(snapshot.Status, FileRead::TooLarge);
  EXPECT_EQ(snapshot.Profile.ReadString("S", "k", "default"), "default");
  EXPECT_EQ(FaultOf([&] { TIniFile(path).WriteString("S", "k", "2"); }).Kind,
            TFileFault::TKind::TooLarge);
  EXPECT_EQ(std::filesystem::file_size(path), uintmax_t{1} << 30);

  // Just within the limit is read.
  WriteBytes(path, "[S]\r\nk=1\r\n;" + std::string(MaxReadFileBytes - 11, '-'));
  ASSERT_EQ(std::filesystem::file_size(path), MaxReadFileBytes);
  EXPECT_EQ(ReadIniSnapshot(path).Profile.ReadString("S", "k", "default"), "1");
}

TEST(WriteLock, EachRefusalNamesItsCause) {
  const TempDirectory dir;
  std::filesystem::create_directory(dir.File("directory.ini"));
  ASSERT_EQ(::mkfifo(dir.File("fifo.ini").c_str(), 0644), 0);
  EXPECT_EQ(FaultOf([&] { TIniFile(dir.File("directory.ini")).WriteString("S", "k", "1"); }).Kind,
            TFileFault::TKind::NotRegularFile);
  EXPECT_EQ(FaultOf([&] { TIniFile(dir.File("fifo.ini")).WriteString("S", "k", "1"); }).Kind,
            TFileFault::TKind::NotRegularFile);
  const TFileFault missing =
      FaultOf([&] { TIniFile(dir.File("no/such.ini")).WriteString("S", "k", "1"); });
  EXPECT_EQ(missing.Kind, TFileFault::TKind::System);
  EXPECT_EQ(missing.Error, ENOENT);

  const std::string path = dir.File("a.ini");
  WriteBytes(path, "[S]\r\nk=1\r\n");
  const testing::RefusedRun readOnlyFile =
      testing::RunWithWritesRefused(path, testing::ReadOnly::File, [&] {
        const TFileFault fault = FaultOf([&] { TIniFile(path).WriteString("S", "k", "2"); });
        if (fault.Kind != TFileFault::TKind::FileReadOnly) throw std::runtime_error("wrong cause");
      });
  if (readOnlyFile.Possible) {
    EXPECT_EQ(readOnlyFile.Message, "no error") << readOnlyFile.How;
  }
}

}  // namespace
}  // namespace zetl
