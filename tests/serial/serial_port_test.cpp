// TSerial against real pseudo-terminals: the bytes on the line, the line settings, the
// exclusive hold, the failures and their messages, and the bounded write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "Serial.h"
#include "line_settings.h"
#include "pty_device.h"
#include "pty_support.h"

namespace {

using namespace std::chrono_literals;
using zetl::sim::DescribeLine;
using zetl::sim::PtyDevice;
using zetl::sim::ReadLineSettings;
using zetl::test::ReadUntilQuiet;
using Clock = std::chrono::steady_clock;

class SerialPortTest : public ::testing::Test {
 protected:
  PtyDevice pty;
};

// The port's message when it refuses to open, or "opened"; cause, when given, gets the English
// words of why.
std::string OpenFailure(int32_t portNumber, const std::string& devicePath,
                        std::string* cause = nullptr) {
  try {
    TSerial port(portNumber, 9600, devicePath);
  } catch (const TSerialException& error) {
    if (cause != nullptr && error.Cause) *cause = Text(*error.Cause, zetl::TLanguage::English);
    return error.Message();
  }
  return "opened";
}

TEST_F(SerialPortTest, EachByteArrivesOnceAndUnchanged) {
  zetl::test::SpoilLineSettings(pty.Slave());
  TSerial port(2, 9600, pty.SlavePath());
  // 0x0A and 0x0D would be rewritten, 0x11 and 0x13 swallowed, by a line left cooked.
  const uint8_t values[] = {0x00, 0x55, 0x85, 0xFF, 0x0A, 0x0D, 0x11, 0x13};
  for (const uint8_t value : values) {
    SCOPED_TRACE(value);
    EXPECT_TRUE(port.SendByte(value));
    EXPECT_EQ(ReadUntilQuiet(pty.Master()), std::vector<uint8_t>{value});
  }
}

TEST_F(SerialPortTest, OpenPortHasRequestedSpeedAnd8N1WithoutHandshake) {
  for (const int32_t speed : {9600, 115200, 250000, 31250}) {
    SCOPED_TRACE(speed);
    zetl::test::SpoilLineSettings(pty.Slave());
    TSerial port(2, speed, pty.SlavePath());
    const auto line = ReadLineSettings(pty.Slave());
    ASSERT_TRUE(line);
    EXPECT_EQ(DescribeLine(*line), std::to_string(speed) + " 8N1, no flow control");
  }
}

// A speed of zero or less is no speed: the driver would keep the line at whatever speed it
// had, so the port is refused with that cause instead of sending at an unknown speed. The port
// says nothing itself: its caller shows the cause.
TEST_F(SerialPortTest, SpeedOfZeroOrLessIsRefused) {
  for (const int32_t speed : {0, -9600}) {
    SCOPED_TRACE(speed);
    testing::internal::CaptureStderr();
    std::string cause;
    try {
      TSerial port(2, speed, pty.SlavePath());
      ADD_FAILURE() << "the port opened";
    } catch (const TSerialException& error) {
      ASSERT_TRUE(error.Cause.has_value());
      EXPECT_EQ(error.Cause->Fault, TPortFault::BadSpeed);
      EXPECT_EQ(error.PortNumber, 2);
      cause = Text(*error.Cause, zetl::TLanguage::English);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(cause.find("the speed " + std::to_string(speed) + " Bd is no line speed"),
              std::string::npos);
    EXPECT_EQ(ReadUntilQuiet(pty.Master()), std::vector<uint8_t>{});
  }
}

TEST_F(SerialPortTest, SecondOpenFailsUntilTheFirstIsDestroyed) {
  zetl::test::ScratchDir dir;
  const std::string link = dir / "link";
  std::filesystem::create_symlink(pty.SlavePath(), link);
  for (const std::string& path : {pty.SlavePath(), link}) {
    SCOPED_TRACE(path);
    std::optional<TSerial> first;
    first.emplace(3, 9600, pty.SlavePath());
    std::string cause;
    EXPECT_EQ(OpenFailure(3, path, &cause), "Port COM3 není k dispozici");
    EXPECT_NE(cause.find("busy"), std::string::npos);
    first.reset();
    EXPECT_EQ(OpenFailure(3, path), "opened");
  }
}

// Root passes the terminal's exclusive mode, so the hold rests on a lock of the device.
TEST_F(SerialPortTest, HoldsOffAndYieldsToOtherProgramsThatLockTheDevice) {
  const int other = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  {
    TSerial port(2, 9600, pty.SlavePath());
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
  }
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(OpenFailure(2, pty.SlavePath()), "Port COM2 není k dispozici");
  testing::internal::GetCapturedStderr();
  ::close(other);
  EXPECT_EQ(OpenFailure(2, pty.SlavePath()), "opened");
}

TEST(SerialPortOpenFailure, NamesThePortInTheMessageAndTheCause) {
  struct Case {
    int32_t portNumber;
    std::string devicePath;
    std::string message;
    std::string cause;
  };
  const Case cases[] = {
      {0, "", "Port COM0 není k dispozici", "add COM0=<device> to [Zarizeni]"},
      {-1, "", "Port COM-1 není k dispozici", "add COM-1=<device> to [Zarizeni]"},
      {7, "/dev/zetl-no-such-tty", "Port COM7 není k dispozici",
       "COM7 (/dev/zetl-no-such-tty): no such device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const int descriptors = zetl::test::CountOpenDescriptors();
    std::string cause;
    EXPECT_EQ(OpenFailure(c.portNumber, c.devicePath, &cause), c.message);
    EXPECT_NE(cause.find(c.cause), std::string::npos);
    EXPECT_EQ(zetl::test::CountOpenDescriptors(), descriptors);
  }
}

// The child gives up root (or the file mode suffices) and reports the cause on standard error.
[[noreturn]] void OpenWithoutPermission(const std::string& devicePath) {
  if (::getuid() == 0 && ::setuid(65534) != 0) std::_Exit(3);
  std::string cause;
  const bool refused = OpenFailure(2, devicePath, &cause) == "Port COM2 není k dispozici";
  std::fprintf(stderr, "%s\n", cause.c_str());
  std::_Exit(refused ? 0 : 1);
}

TEST_F(SerialPortTest, PermissionDeniedPointsToTheDialoutGroup) {
  ASSERT_EQ(::chmod(pty.SlavePath().c_str(), 0), 0);
  EXPECT_EXIT(OpenWithoutPermission(pty.SlavePath()), testing::ExitedWithCode(0),
              "COM2 \\(/dev/pts/[0-9]+\\): permission denied.*dialout");
}

TEST_F(SerialPortTest, SendToAVanishedPeerFailsAtOnce) {
  TSerial port(2, 9600, pty.SlavePath());
  pty.CloseMaster();
  const auto start = Clock::now();
  EXPECT_FALSE(port.SendByte(0x85));
  EXPECT_LT(Clock::now() - start, 500ms);
}

// A full line takes no byte; the one refused must not follow later either.
TEST_F(SerialPortTest, SendToALineThatNeverDrainsGivesUpAfterTheWriteTimeOut) {
  TSerial port(2, 9600, pty.SlavePath());
  size_t taken = 0;
  auto start = Clock::now();
  for (; taken < (1u << 22); ++taken) {
    start = Clock::now();
    if (!port.SendByte(static_cast<uint8_t>(taken))) break;
  }
  const auto refusedAfter = Clock::now() - start;
  EXPECT_GE(refusedAfter, std::chrono::milliseconds(TSerial::WriteTimeoutMs));
  EXPECT_LT(refusedAfter, 500ms);
  EXPECT_EQ(ReadUntilQuiet(pty.Master(), 100ms).size(), taken);
  EXPECT_TRUE(port.SendByte(0xA5));
  EXPECT_EQ(ReadUntilQuiet(pty.Master()), std::vector<uint8_t>{0xA5});
}

TEST_F(SerialPortTest, TenThousandOpenSendCloseCyclesLeaveNoDescriptor) {
  const int descriptors = zetl::test::CountOpenDescriptors();
  size_t received = 0;
  for (int cycle = 0; cycle < 10000; ++cycle) {
    TSerial port(2, 9600, pty.SlavePath());
    ASSERT_TRUE(port.SendByte(static_cast<uint8_t>(cycle)));
    if (cycle % 1000 == 999) received += ReadUntilQuiet(pty.Master(), 10ms).size();
  }
  EXPECT_EQ(received, 10000u);
  EXPECT_EQ(zetl::test::CountOpenDescriptors(), descriptors);
}

}  // namespace
