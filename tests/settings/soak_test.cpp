// Thousands of saves while other threads and another process load the file without pause:
// no reader may ever see a partial file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "alternating_sets.h"
#include "file_fixtures.h"
#include "worker_process.h"

namespace zetl {
namespace {

// This thread saves two sets in turn while two threads and one process check the file. A reader
// stops at its first fault, and the results are looked at after all readers have ended.
TEST(SettingsSoak, ReadersNeverSeeAPartialFile) {
  const testing::TempDirectory dir(testing::StressDirectoryParent());
  const std::string path = dir.File("nastaveni.ini");
  testing::WriteBytes(path, testing::InitialFile());

  testing::WorkerProcess readerProcess({"read", path});
  ASSERT_TRUE(readerProcess.Started());

  std::atomic<bool> stop{false};
  std::mutex faultLock;
  std::string firstFault;
  std::atomic<long> threadChecks{0};
  auto readLoop = [&] {
    while (!stop) {
      const testing::FileCheck check = testing::CheckSavedFile(path);
      if (!check.Fault.empty()) {
        const std::lock_guard<std::mutex> lock(faultLock);
        // Both threads may find a fault; the lock guards the string, and the earlier message is
        // kept.
        if (firstFault.empty()) firstFault = check.Fault;
        return;
      }
      ++threadChecks;
    }
  };
  std::thread readers[] = {std::thread(readLoop), std::thread(readLoop)};

  constexpr int Saves = 5000;
  // Starts with set 1 and ends with set 0: at i = 4999, 5000 % 2 is 0. The check of the last save
  // needs Saves to be even.
  for (int i = 0; i < Saves; ++i) SaveSettings(path, testing::SavedSet((i + 1) % 2));
  stop = true;
  for (std::thread& reader : readers) reader.join();
  // The order matters: closing the input ends the process's loop, its count is then read, and Wait
  // collects the exit status.
  readerProcess.CloseInput();
  const long processChecks = std::atol(readerProcess.ReadAll().c_str());
  const int status = readerProcess.Wait();

  EXPECT_EQ(firstFault, "");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the reader process found a damaged file";
  // Without any checks made, an absence of faults would mean nothing.
  EXPECT_GT(threadChecks, 0);
  EXPECT_GT(processChecks, 0);
  EXPECT_EQ(testing::CheckSavedFile(path).FromFirstSet, 12) << "the last save wrote set 0";
  EXPECT_EQ(dir.Names(), std::set<std::string>{"nastaveni.ini"});
  RecordProperty("thread_checks", static_cast<int>(threadChecks));
  RecordProperty("process_checks", static_cast<int>(processChecks));
}

}  // namespace
}  // namespace zetl
