// The zetl-sim program itself, driven through TSerial as the window drives the port.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "Serial.h"
#include "pty_support.h"
#include "sim_process.h"

namespace {

class SimProcessTest : public ::testing::Test {
 protected:
  // dir is declared first because the two paths are built from it.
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
  // The port holds its device exclusively, so each one is destroyed before the next opens. Waiting
  // within the loop keeps it open until its byte has been shown.
  for (const auto& [byte, shown] : cases) {
    TSerial port(2, 9600, link);
    ASSERT_TRUE(port.SendByte(byte));
    EXPECT_NE(sim.WaitForLine(shown), "") << shown;
  }
  // A different speed proves that the line settings shown follow the port and are not a fixed
  // text.
  TSerial port(2, 250000, link);
  ASSERT_TRUE(port.SendByte(0x01));
  EXPECT_NE(sim.WaitForLine("0x01  in: 4 pF  switched: 4 pF  line: 250000 8N1"), "");

  // The simulator is still running, so these entries must have reached the file without the help
  // of its exit.
  std::ifstream file(log);
  std::stringstream logged;
  logged << file.rdbuf();
  for (const auto& [byte, shown] : cases) EXPECT_NE(logged.str().find(shown), std::string::npos);
}

TEST_F(SimProcessTest, ReplacesAStaleLinkAndRemovesItOnSigterm) {
  // The target does not exist, which leaves a dangling link like that of a simulator that ended
  // without cleaning up.
  std::filesystem::create_symlink("/dev/pts/zetl-gone", link);
  SimProcess sim({"--link", link});
  ASSERT_NE(sim.WaitForLine("ready " + link), "");
  // This check follows the link, so it passes only if the link now leads to a terminal device;
  // is_symlink below looks at the link itself and would notice a dangling one too.
  EXPECT_TRUE(std::filesystem::is_character_file(link));
  const int status = sim.Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(std::filesystem::is_symlink(link));
}

TEST_F(SimProcessTest, RefusesToReplaceAFileThatIsNoLink) {
  std::ofstream(link) << "keep me";
  SimProcess sim({"--link", link});
  // A simulator that exits closes its output, so the empty result comes at once rather than after
  // the full wait.
  EXPECT_EQ(sim.WaitForLine("ready"), "");
  // The child may have exited already, but it stays unreaped until here, so SIGTERM does not alter
  // its status. Exit code 1 shows that it ended by its own refusal and not by the signal.
  const int status = sim.Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  std::ifstream kept(link);
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "keep me");
}

}  // namespace
