// A worker that saves the settings in a loop is killed at random moments; the file it leaves
// must always load whole, every key holding the value of one set or the other.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <random>
#include <thread>

#include "alternating_sets.h"
#include "file_fixtures.h"
#include "worker_process.h"

namespace zetl {
namespace {

using namespace std::chrono;

// The time of one save here, so that the kills spread over whole saves.
microseconds TimeOfOneSave(const std::string& directory) {
  const std::string path = directory + "/timing.ini";
  testing::WriteBytes(path, testing::InitialFile());
  constexpr int Saves = 10;
  const auto start = steady_clock::now();
  for (int i = 0; i < Saves; ++i) SaveSettings(path, testing::SavedSet(i % 2));
  std::remove(path.c_str());
  return duration_cast<microseconds>(steady_clock::now() - start) / Saves;
}

TEST(SettingsCrash, KilledSaveLeavesOldOrNewValues) {
  const testing::TempDirectory dir(testing::StressDirectoryParent());
  const std::string path = dir.File("nastaveni.ini");
  const microseconds longestDelay = std::max(TimeOfOneSave(dir.Path()) * 3 / 2, microseconds(500));
  testing::WriteBytes(path, testing::InitialFile());

  constexpr int Kills = 1000;
  std::mt19937 random(7);
  int insideASave = 0;
  for (int kill = 0; kill < Kills; ++kill) {
    testing::WorkerProcess writer({"write", path, std::to_string(kill % 2)});
    ASSERT_TRUE(writer.Started());
    ASSERT_TRUE(writer.ReadByte(10000)) << "the writer did not start";
    std::this_thread::sleep_for(microseconds(random() % longestDelay.count()));
    writer.Kill();
    const int status = writer.Wait();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer ended by itself, status " << status;

    const testing::FileCheck check = testing::CheckSavedFile(path);
    ASSERT_EQ(check.Fault, "") << "after kill " << kill;
    // The twelve keys go out in one replace: never some of one set and some of the other.
    ASSERT_TRUE(check.FromFirstSet == 0 || check.FromFirstSet == 12)
        << "after kill " << kill << ": " << check.FromFirstSet << " keys of the first set";
    // A killed save leaves its temporary file; the next save removes it.
    if (dir.Names().size() > 1) ++insideASave;
  }
  // Kills that landed inside a save show that the test reached the writes at all.
  EXPECT_GT(insideASave, 0);
  RecordProperty("kills_inside_a_save", insideASave);
  RecordProperty("longest_delay_us", static_cast<int>(longestDelay.count()));
  SaveSettings(path, testing::SavedSet(0));
  EXPECT_EQ(dir.Names(), std::set<std::string>{"nastaveni.ini"}) << "a dead save's file is left";
}

}  // namespace
}  // namespace zetl
