#include "x_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace {

using std::chrono::steady_clock;

constexpr auto kServerStartLimit = std::chrono::seconds(10);
constexpr auto kServerStopLimit = std::chrono::seconds(5);

// Reads the display number that Xvfb writes to fd once it accepts connections; empty when the
// server ends first or the number does not come within the limit.
std::string ReadDisplayNumber(int fd) {
  const auto deadline = steady_clock::now() + kServerStartLimit;
  std::string text;
  while (text.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now());
    if (left.count() <= 0) return {};
    pollfd ready{fd, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno != EINTR) return {};
    if (polled <= 0) continue;
    char buffer[16];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return {};
    text.append(buffer, static_cast<std::size_t>(got));
  }
  text.resize(text.find('\n'));
  return text;
}

}  // namespace

TXDisplay::TXDisplay() {
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && *display != '\0')
    DisplayName = display;
  else
    StartServer();
}

TXDisplay::~TXDisplay() { StopServer(); }

// Xvfb picks a free display number itself and reports it on a pipe when it is ready, so two
// benchmarks, or the tests, can start their servers at the same time without a clash.
void TXDisplay::StartServer() {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0)
    throw std::system_error(errno, std::generic_category(), "pipe for Xvfb");
  const std::string writeFd = std::to_string(pipeFds[1]);
  const pid_t parent = getpid();
  Server = fork();
  if (Server == 0) {
    // The server never outlives the benchmark, however it ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);
    fcntl(pipeFds[1], F_SETFD, 0);  // the one descriptor Xvfb inherits
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execlp("Xvfb", "Xvfb", "-displayfd", writeFd.c_str(), "-screen", "0", "1280x1024x24",
           "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  const int forkError = errno;
  close(pipeFds[1]);
  if (Server < 0) {
    close(pipeFds[0]);
    throw std::system_error(forkError, std::generic_category(), "fork for Xvfb");
  }
  const std::string number = ReadDisplayNumber(pipeFds[0]);
  close(pipeFds[0]);
  if (number.empty()) {
    StopServer();
    throw std::runtime_error(
        "DISPLAY is not set and Xvfb did not start (is the package xvfb installed?)");
  }
  DisplayName = ":" + number;
}

void TXDisplay::StopServer() {
  if (Server <= 0) return;
  kill(Server, SIGTERM);
  const auto deadline = steady_clock::now() + kServerStopLimit;
  while (waitpid(Server, nullptr, WNOHANG) == 0) {
    if (steady_clock::now() >= deadline) {
      kill(Server, SIGKILL);
      waitpid(Server, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Server = -1;
}
