// zetl-sim: a stand-in for the tuning processor. It offers a pseudo-terminal under a stable
// path and shows each control byte that arrives as the state of the capacitor bank.
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "bank_state.h"
#include "line_settings.h"
#include "pty_device.h"
#include "published_link.h"
#include "sim_log.h"

namespace {

using namespace zetl::sim;

constexpr const char* Usage =
    "Usage: zetl-sim [--link PATH] [--log FILE]\n"
    "\n"
    "Stands in for the tuning processor of the magnetic loop. Opens a pseudo-terminal,\n"
    "makes PATH a symbolic link to it and shows every byte that arrives as the state of\n"
    "the capacitor bank (bit k switches in 4 * 2^k pF), with the line settings of the\n"
    "moment. Runs until Ctrl+C or SIGTERM, then removes the link.\n"
    "\n"
    "  --link PATH  where to publish the terminal (default /tmp/zetl-sim)\n"
    "  --log FILE   also append every line to FILE\n"
    "  --help       show this text\n"
    "\n"
    "To drive it from ZETL, put COM2=/tmp/zetl-sim in the [Zarizeni] section of\n"
    "nastaveni.ini, keep Port=2 in [PORT], and press Calculate.\n";

struct Options {
  std::string LinkPath = "/tmp/zetl-sim";
  std::string LogPath;
  bool Help = false;
};

// Returns false, with a message on standard error, for an unknown or incomplete option.
bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--help" || option == "-h") {
      options.Help = true;
    } else if ((option == "--link" || option == "--log") && i + 1 < argc) {
      (option == "--link" ? options.LinkPath : options.LogPath) = argv[++i];
    } else {
      std::fprintf(stderr, "zetl-sim: unknown or incomplete option '%s'\n", argv[i]);
      return false;
    }
  }
  return true;
}

volatile sig_atomic_t StopRequested = 0;

void RequestStop(int) { StopRequested = 1; }

// SIGINT and SIGTERM stay blocked except inside the wait, so a stop request can never slip
// in between the check and the wait. Returns the mask to wait with.
sigset_t CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigset_t waitMask;
  ::sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
  sigdelset(&waitMask, SIGINT);
  sigdelset(&waitMask, SIGTERM);
  return waitMask;
}

// The settings a program made on the line, told apart from the resting ones (0 Bd) that its
// close puts back. A program may write and close before its byte is read; the byte then gets
// the settings seen at the change that came before it (the terminal wakes us at each one),
// and "unknown" rather than the resting ones when even that was missed.
class ProgramLine {
 public:
  explicit ProgramLine(int slave) : Slave(slave) {}

  // At each wake, before the read: the settings as they are now.
  void Look() {
    const std::optional<LineSettings> now = ReadLineSettings(Slave);
    if (now && now->Speed != 0) {
      if (now != Seen) Seen = now, Used = false;
    } else if (Used) {
      Seen.reset();  // the program closed after its bytes were shown
    }
  }

  // The settings of the bytes just read.
  std::string OfBytes() {
    Used = true;
    return Seen ? DescribeLine(*Seen) : "unknown (the port closed before the byte was read)";
  }

 private:
  int Slave;
  std::optional<LineSettings> Seen;
  bool Used = false;
};

void ShowArrivals(const PtyDevice& pty, SimLog& log, const sigset_t& waitMask) {
  ProgramLine line(pty.Slave());
  while (StopRequested == 0) {
    pollfd in{pty.Master(), POLLIN, 0};
    if (::ppoll(&in, 1, nullptr, &waitMask) <= 0) continue;  // a stop signal
    line.Look();
    unsigned char packet[257];
    const ssize_t count =
        (in.revents & POLLIN) != 0 ? ::read(pty.Master(), packet, sizeof packet) : -1;
    if (count == 1 && packet[0] != TIOCPKT_DATA) continue;  // a status: the settings changed
    if (count <= 1) {
      // We hold the slave ourselves, so the master should never hang up; should it happen
      // anyway, wait paced instead of spinning.
      const timespec pause{0, 50'000'000};
      ::ppoll(nullptr, 0, &pause, &waitMask);
      continue;
    }
    const std::string lineText = line.OfBytes();
    for (ssize_t i = 1; i < count; ++i) log.Line(DescribeBank(packet[i]) + "  line: " + lineText);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs(Usage, stderr);
    return 2;
  }
  if (options.Help) {
    std::fputs(Usage, stdout);
    return 0;
  }
  const sigset_t waitMask = CatchStopSignals();
  try {
    SimLog log(options.LogPath);
    PtyDevice pty;
    pty.WatchSettings();
    PublishedLink link(pty.SlavePath(), options.LinkPath);
    log.Line("ready " + link.Path() + " -> " + pty.SlavePath());
    ShowArrivals(pty, log, waitMask);
    log.Line("stopped");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zetl-sim: %s\n", error.what());
    return 1;
  }
  return 0;
}
