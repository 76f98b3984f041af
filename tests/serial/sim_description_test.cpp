// The simulator's texts for a control byte and for the line settings it reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include "bank_state.h"
#include "line_settings.h"
#include "pty_device.h"
#include "pty_support.h"

namespace {

using zetl::sim::DescribeBank;
using zetl::sim::DescribeLine;
using zetl::sim::LineSettings;

// Each bit switches a step twice as large as the bit below it, starting with 4 pF for bit 0, so
// the sum is four times the byte. 0x85 sets bits 0, 2 and 7, giving 4 + 16 + 512 = 532 pF, and
// 0xFF gives 4 * 255 = 1020 pF.
TEST(DescribeBank, ListsTheSwitchedStepsAndTheirSum) {
  const std::pair<uint8_t, std::string> cases[] = {
      {0x00, "0x00  in: none  switched: 0 pF"},
      {0x01, "0x01  in: 4 pF  switched: 4 pF"},
      {0x80, "0x80  in: 512 pF  switched: 512 pF"},
      {0x85, "0x85  in: 4 16 512 pF  switched: 532 pF"},
      {0xFF, "0xFF  in: 4 8 16 32 64 128 256 512 pF  switched: 1020 pF"},
  };
  for (const auto& [byte, text] : cases) EXPECT_EQ(DescribeBank(byte), text);
}

TEST(DescribeLine, GivesSpeedFramingAndHandshake) {
  // The two flags vary independently, so the cases cover neither, each alone and both, where
  // RTS/CTS comes first in the text.
  const std::pair<LineSettings, std::string> cases[] = {
      {{9600, 8, 'N', 1, false, false}, "9600 8N1, no flow control"},
      {{250000, 7, 'E', 2, true, false}, "250000 7E2, RTS/CTS"},
      {{1200, 5, 'M', 1, false, true}, "1200 5M1, XON/XOFF"},
      {{75, 6, 'O', 2, true, true}, "75 6O2, RTS/CTS, XON/XOFF"},
  };
  for (const auto& [line, text] : cases) EXPECT_EQ(DescribeLine(line), text);
}

TEST(ReadLineSettings, ReadsWhatTheTerminalHoldsAndNothingFromANonTerminal) {
  zetl::sim::PtyDevice pty;
  zetl::test::SpoilLineSettings(pty.Slave());
  const auto line = zetl::sim::ReadLineSettings(pty.Slave());
  ASSERT_TRUE(line);
  EXPECT_EQ(DescribeLine(*line), "1200 8N2, RTS/CTS, XON/XOFF");

  // A pipe is a valid open descriptor without terminal settings, so the result must be empty
  // rather than a set of defaults.
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  EXPECT_FALSE(zetl::sim::ReadLineSettings(pipeEnds[0]));
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
}

}  // namespace
