// The zetl-sim program itself, driven through TSerial as the window drives the port.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "Serial.h"
#include "pty_support.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// zetl-sim running as a child process, its standard output read line by line.
class SimProcess {
 public:
  explicit SimProcess(const std::vector<std::string>& options) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<std::string> args{ZETL_SIM_PATH};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int failed = ::posix_spawn(&pid_, ZETL_SIM_PATH, &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    output_ = out[0];
    if (failed != 0) pid_ = -1;
  }
  ~SimProcess() {
    if (pid_ > 0) Stop();
    ::close(output_);
  }
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  // The first line of output from here on that contains `text`, or "" after 5 s.
  std::string WaitForLine(const std::string& text) {
    const auto deadline = Clock::now() + 5s;
    for (;;) {
      for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        if (line.find(text) != std::string::npos) return line;
      }
      pollfd in{output_, POLLIN, 0};
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left <= 0ms || ::poll(&in, 1, static_cast<int>(left.count())) <= 0) return "";
      char chunk[1024];
      const ssize_t count = ::read(output_, chunk, sizeof chunk);
      if (count <= 0) return "";
      pending_.append(chunk, static_cast<size_t>(count));
    }
  }

  // Sends SIGTERM and returns the wait status.
  int Stop() {
    ::kill(pid_, SIGTERM);
    int status = -1;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string pending_;
};

class SimProcessTest : public ::testing::Test {
 protected:
  zetl::test::ScratchDir dir;
  const std::string link = dir / "zetl-sim";
  const std::string log = dir / "sim.log";
};

// Each byte goes through a port of its own, as each Calculate opens one anew.
TEST_F(SimProcessTest, ShowsEveryByteAsBankStateWithTheLineSettings) {
  SimProcess sim({"--link", link, "--log", log});
  ASSERT_NE(sim.WaitForLine("ready " + link), "");
  const std::pair<uint8_t, std::string> cases[] = {
      {0x00, "0x00  in: none  switched: 0 pF  line: 9600 8N1, no flow control"},
      {0x85, "0x85  in: 4 16 512 pF  switched: 532 pF  line: 9600 8N1, no flow control"},
      {0xFF,
       "0xFF  in: 4 8 16 32 64 128 256 512 pF  switched: 1020 pF  line: 9600 8N1, no flow "
       "control"},
  };
  for (const auto& [byte, shown] : cases) {
    TSerial port(2, 9600, link);
    ASSERT_TRUE(port.SendByte(byte));
    EXPECT_NE(sim.WaitForLine(shown), "") << shown;
  }
  TSerial port(2, 250000, link);
  ASSERT_TRUE(port.SendByte(0x01));
  EXPECT_NE(sim.WaitForLine("0x01  in: 4 pF  switched: 4 pF  line: 250000 8N1"), "");

  std::ifstream file(log);
  std::stringstream logged;
  logged << file.rdbuf();
  for (const auto& [byte, shown] : cases) EXPECT_NE(logged.str().find(shown), std::string::npos);
}

TEST_F(SimProcessTest, ReplacesAStaleLinkAndRemovesItOnSigterm) {
  std::filesystem::create_symlink("/dev/pts/zetl-gone", link);
  SimProcess sim({"--link", link});
  ASSERT_NE(sim.WaitForLine("ready " + link), "");
  EXPECT_TRUE(std::filesystem::is_character_file(link));
  const int status = sim.Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(std::filesystem::is_symlink(link));
}

TEST_F(SimProcessTest, RefusesToReplaceAFileThatIsNoLink) {
  std::ofstream(link) << "keep me";
  SimProcess sim({"--link", link});
  EXPECT_EQ(sim.WaitForLine("ready"), "");
  const int status = sim.Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  std::ifstream kept(link);
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "keep me");
}

}  // namespace
