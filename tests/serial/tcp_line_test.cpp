// The line on the network, driven through TSerial as the window drives the port, against
// zetl-sim --tcp on loopback.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "Serial.h"
#include "sim_process.h"
#include "tcp_line.h"

namespace {

// zetl-sim serving the line on a port of the system's choice, and the device that names it.
struct TcpSim {
  explicit TcpSim(std::vector<std::string> options = {}) : Sim(WithTcp(std::move(options))) {
    const std::string ready = Sim.WaitForLine("ready tcp://");
    if (!ready.empty()) Device = ready.substr(ready.find("tcp://"));
  }
  // Port 0 lets the system choose a free port, so tests do not collide; the test's own options
  // follow, as in "--tcp 0 --stall".
  static std::vector<std::string> WithTcp(std::vector<std::string> options) {
    options.insert(options.begin(), {"--tcp", "0"});
    return options;
  }
  // Its destructor stops the simulator, so the server lives exactly as long as the TcpSim.
  SimProcess Sim;
  std::string Device;  // "tcp://127.0.0.1:40123"; empty when the simulator did not start
};

// An empty result means that the port opened, or that the exception carried no cause; a test
// asserting a cause fails on both. A port that did open is closed again on return.
std::optional<TPortCause> OpenFailure(const std::string& device) {
  try {
    TSerial port(2, 9600, device);
    return std::nullopt;
  } catch (const TSerialException& error) {
    return error.Cause;
  }
}

TEST(TcpLine, DeliversEachByteAndHoldsTheAddressAgainstOtherPrograms) {
  TcpSim sim;
  ASSERT_FALSE(sim.Device.empty());
  TSerial port(2, 9600, sim.Device);
  // Over the network the speed given to TSerial does not reach the simulator's line text, which
  // says instead that the server sets the line.
  EXPECT_TRUE(port.ServerSetsLine());
  for (const uint8_t byte : {uint8_t{0x85}, uint8_t{0x00}}) {
    ASSERT_TRUE(port.SendByte(byte));
    char shown[16];
    std::snprintf(shown, sizeof shown, "0x%02X  in:", byte);
    const std::string line = sim.Sim.WaitForLine(shown);
    EXPECT_NE(line.find("line: set by the server (network)"), std::string::npos) << line;
  }
  // A second holder is refused as for a serial device, under another name for the host too.
  const std::string port_ = sim.Device.substr(sim.Device.rfind(':'));
  for (const std::string& other : {sim.Device, "tcp://localhost" + port_}) {
    const std::optional<TPortCause> cause = OpenFailure(other);
    ASSERT_TRUE(cause) << other;
    EXPECT_EQ(cause->Fault, TPortFault::Busy) << other;
  }
}

TEST(TcpLine, AServerThatIsGoneRefusesTheConnection) {
  std::string device;
  {
    TcpSim sim;
    // The address is copied out because leaving this block stops the server, after which nothing
    // listens there.
    device = sim.Device;
  }
  ASSERT_FALSE(device.empty());
  const std::optional<TPortCause> cause = OpenFailure(device);
  ASSERT_TRUE(cause);
  EXPECT_EQ(cause->Fault, TPortFault::Refused);
  EXPECT_EQ(Text(*cause, zetl::TLanguage::English),
            "COM2 (" + device + "): connection refused; is the server running?");
  EXPECT_EQ(Text(*cause, zetl::TLanguage::Czech),
            "COM2 (" + device + "): spojení odmítnuto; běží server?");
}

TEST(TcpLine, AServerThatNeverReadsEndsInATimeOutNotAHang) {
  TcpSim sim({"--stall"});
  ASSERT_FALSE(sim.Device.empty());
  TSerial port(2, 9600, sim.Device);
  // The connection takes what the buffers hold, then each byte waits its time-out at most.
  TSendResult result;
  // The loop relies on a default TSendResult counting as success, and ends at the first byte that
  // is not taken. The limit only keeps the test finite if sending never fails.
  for (int sent = 0; sent < 10'000'000 && result; ++sent) result = port.SendByte(0x55);
  EXPECT_EQ(result.Outcome, TSendResult::TimedOut);
}

TEST(TcpLine, AServerThatClosesMidWriteIsAFailedSendNotALostByte) {
  TcpSim sim({"--close-after", "1"});
  ASSERT_FALSE(sim.Device.empty());
  TSerial port(2, 9600, sim.Device);
  ASSERT_TRUE(port.SendByte(0x01));
  // The server has handled the first byte once this line appears, so the bytes that follow meet a
  // connection it is closing or has closed.
  ASSERT_NE(sim.Sim.WaitForLine("0x01  in:"), "");
  TSendResult result;
  // TCP may still accept a byte locally before the peer's closing is noticed, so one send proves
  // nothing. Up to 500 tries 10 ms apart allow about 5 s for the failure to show.
  for (int tries = 0; tries < 500 && result; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    result = port.SendByte(0x02);
  }
  ASSERT_EQ(result.Outcome, TSendResult::Failed);
  EXPECT_EQ(result.Cause.Fault, TPortFault::ConnectionClosed);
  EXPECT_EQ(Text(result.Cause, zetl::TLanguage::English),
            "COM2 (" + sim.Device + "): the server closed the connection");
}

// A listener whose queue of connections is full lets a new one wait unanswered.
TEST(TcpLine, AConnectionNobodyAnswersTimesOut) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed port makes bind pick a free one, which getsockname then writes back into the same
  // structure for the device name and the connections below.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Linux still admits one connection to a queue of length 0, so two attempts are made to fill it;
  // accept is never called to empty it.
  ASSERT_EQ(::listen(listener, 0), 0);
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string device = "tcp://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  std::vector<int> queued;
  for (int i = 0; i < 2; ++i) {
    // Non-blocking sockets let connect return at once even when it goes unanswered. They stay open
    // until the end, so that the queue remains full while the line under test tries.
    queued.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
    ::connect(queued.back(), reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  TTcpLine line;
  // TTcpLine is opened directly here so that the test can pass its own limit of 300.
  const std::optional<TPortCause> cause = line.Open("COM2", device, 300);
  ASSERT_TRUE(cause);
  EXPECT_EQ(cause->Fault, TPortFault::ConnectTimedOut);
  EXPECT_EQ(Text(*cause, zetl::TLanguage::English), "COM2 (" + device + "): connection timed out");
  for (const int fd : queued) ::close(fd);
  ::close(listener);
}

TEST(TcpLine, ADeviceThatIsNoNetworkAddressIsNamedSo) {
  // The cases lack a host or a port, give a port outside 1 to 65535 or with a letter in it, or put
  // a space or slash into the host. 65536 is the first value above the range. Each must be
  // reported as a bad address, not as a failed connection.
  for (const std::string device :
       {"tcp://", "tcp://host", "tcp://host:", "tcp://:3001", "tcp://host:0", "tcp://host:65536",
        "tcp://host:30x1", "tcp://a b:3001", "tcp://host/x:3001"}) {
    const std::optional<TPortCause> cause = OpenFailure(device);
    ASSERT_TRUE(cause) << device;
    EXPECT_EQ(cause->Fault, TPortFault::BadAddress) << device;
  }
}

}  // namespace
