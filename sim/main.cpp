// zetl-sim: a stand-in for the tuning processor. It offers a pseudo-terminal under a stable
// path and shows each control byte that arrives as the state of the capacitor bank.
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank_state.h"
#include "line_settings.h"
#include "loop_settings.h"
#include "pty_device.h"
#include "published_link.h"
#include "rig_server.h"
#include "sim_log.h"
#include "simulated_rig.h"
#include "tcp_line_server.h"

namespace {

using namespace zetl::sim;

constexpr const char* Usage =
    "Usage: zetl-sim [--link PATH | --tcp [HOST:]PORT [line options]] [--log FILE]\n"
    "                [--rig [HOST:]PORT [rig options]]\n"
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
    "With --tcp it serves the line on TCP instead, as ser2net's raw mode does, on HOST:PORT\n"
    "(127.0.0.1 unless given): every byte a client sends is a control byte; the line's\n"
    "settings are then the server's. For trying a program against a server that misbehaves:\n"
    "\n"
    "  --stall           accept connections and never read from them\n"
    "  --close-after N   close each connection once N bytes have come over it\n"
    "\n"
    "With --rig it also answers rigctld's protocol on HOST:PORT (127.0.0.1 unless given) for\n"
    "a receiver on a simulated loop that differs from the model, its S-meter following the\n"
    "byte on the line; each byte's line then says whether PTT was on.\n"
    "\n"
    "  --settings FILE           the model loop from FILE (default: a 47 cm copper loop of\n"
    "                            4 mm wire)\n"
    "  --seed N                  draws the step tolerances and the meter's jitter (1)\n"
    "  --inductance-error PCT    true L = model L * (1 + PCT/100) (0)\n"
    "  --fixed-capacitance PF    stray fixed capacitance beside the model's (0)\n"
    "  --step-tolerance PCT      each step within +-PCT of its 4 * 2^k pF (0)\n"
    "  --stray PF                added by each relay switched in (0)\n"
    "  --meter-step DB           the S-meter's resolution, 0.5 fine to 6 coarse (1)\n"
    "  --agc-ms MS               the AGC's time to follow a switch (200)\n"
    "  --read-noise DB           the jitter of each reading, standard deviation (0.3)\n"
    "  --band-noise DB           the band's noise over the receiver's own, with the loop\n"
    "                            resonant (30; 12 plays a quiet site)\n"
    "  --fading DB               the band's noise swells and sinks by DB either way (0)\n"
    "  --fading-ms MS            over a period of MS (10000)\n"
    "  --carrier HZ              a carrier at HZ, heard within 1200 Hz of the dial (none)\n"
    "  --carrier-db DB           its level in dB over S9, with the loop resonant (0)\n"
    "  --carrier-period-ms MS    keyed at the start of every MS; 0: steady (0)\n"
    "  --carrier-on-ms MS        for MS of each period (half the period)\n"
    "  --carrier-jitter-ms MS    each burst up to MS late, drawn for each period (0)\n"
    "  --answer-ms MS            the rig answers l STRENGTH MS after the request, and\n"
    "                            answers nothing else meanwhile, as over a slow CAT line (0)\n"
    "  --frequency HZ            the rig's frequency at start; F changes it (7000000)\n"
    "  --no-smeter               l STRENGTH answers RPRT -11\n"
    "  --no-ptt                  t and T answer RPRT -11\n"
    "  --vfo                     as rigctld --vfo: requests name their VFO (currVFO or VFOA)\n"
    "\n"
    "To drive it from ZETL, put COM2=/tmp/zetl-sim (with --tcp 3001: COM2=tcp://127.0.0.1:3001)\n"
    "in the [Zarizeni] section of nastaveni.ini, keep Port=2 in [PORT], and press Calculate.\n";

struct Options {
  std::string LinkPath = "/tmp/zetl-sim";
  std::string LogPath;
  bool Help = false;
  std::string TcpAddress;  // empty: the line is a pseudo-terminal
  TcpLineBehaviour Tcp;
  bool TcpOptionGiven = false;
  std::string RigAddress;  // empty: no rig
  std::string SettingsPath;
  LoopErrors Errors;
  MeterOptions Meter;
  double BandOverFloorDb = MeterOptions{}.BandNoiseDb - MeterOptions{}.NoiseFloorDb;
  RigOptions Rig;
  bool RigOptionGiven = false;
};

// A number option's value, or nothing when it is no number within [lowest, highest].
std::optional<double> NumberIn(std::string_view text, double lowest, double highest) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !(value >= lowest) ||
      !(value <= highest))
    return std::nullopt;
  return value;
}

struct NumberOption {
  std::string_view Name;
  double Lowest;
  double Highest;
  double* (*Value)(Options&);
};

// The rig's options that take a number, with the values that make sense for them.
const NumberOption NumberOptions[] = {
    {"--inductance-error", -50, 100, [](Options& o) { return &o.Errors.InductanceErrorPct; }},
    {"--fixed-capacitance", -1000, 1000, [](Options& o) { return &o.Errors.FixedCapacitancePf; }},
    {"--step-tolerance", 0, 50, [](Options& o) { return &o.Errors.StepTolerancePct; }},
    {"--stray", 0, 100, [](Options& o) { return &o.Errors.StrayPf; }},
    {"--meter-step", 0.1, 20, [](Options& o) { return &o.Meter.StepDb; }},
    {"--agc-ms", 0, 60000, [](Options& o) { return &o.Meter.AgcMs; }},
    {"--read-noise", 0, 20, [](Options& o) { return &o.Meter.ReadNoiseDb; }},
    {"--band-noise", -30, 80, [](Options& o) { return &o.BandOverFloorDb; }},
    {"--fading", 0, 40, [](Options& o) { return &o.Meter.FadingDb; }},
    {"--fading-ms", 1, 3600000, [](Options& o) { return &o.Meter.FadingPeriodMs; }},
    {"--carrier", 1, 1e10, [](Options& o) { return &o.Meter.CarrierHz; }},
    {"--carrier-db", -54, 60, [](Options& o) { return &o.Meter.CarrierDb; }},
    {"--carrier-period-ms", 0, 3600000, [](Options& o) { return &o.Meter.CarrierPeriodMs; }},
    {"--carrier-on-ms", 0, 3600000, [](Options& o) { return &o.Meter.CarrierOnMs; }},
    {"--carrier-jitter-ms", 0, 3600000, [](Options& o) { return &o.Meter.CarrierJitterMs; }},
    {"--answer-ms", 0, 5000, [](Options& o) { return &o.Rig.AnswerMs; }},
};

bool Refuse(std::string_view option, const std::string& why) {
  std::fprintf(stderr, "zetl-sim: %.*s %s\n", static_cast<int>(option.size()), option.data(),
               why.c_str());
  return false;
}

std::string Figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// A rig option with a value; false, with a message, when it is none or its value is refused.
bool ParseRigValue(std::string_view option, std::string_view value, Options& options) {
  for (const NumberOption& number : NumberOptions) {
    if (option != number.Name) continue;
    const auto parsed = NumberIn(value, number.Lowest, number.Highest);
    if (!parsed)
      return Refuse(
          option, "takes a number from " + Figure(number.Lowest) + " to " + Figure(number.Highest));
    *number.Value(options) = *parsed;
    return true;
  }
  if (option == "--seed") {
    uint64_t seed = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seed);
    if (error != std::errc() || end != value.data() + value.size())
      return Refuse(option, "takes a whole number of 0 or more");
    options.Errors.Seed = seed;
    return true;
  }
  if (option == "--frequency") {
    const auto hz = NumberIn(value, 1, 1e10);
    if (!hz || *hz != std::floor(*hz)) return Refuse(option, "takes a whole number of hertz");
    options.Rig.StartHz = static_cast<int64_t>(*hz);
    return true;
  }
  if (option == "--settings") {
    options.SettingsPath = value;
    return true;
  }
  return Refuse(option, "is unknown or incomplete");
}

// Returns false, with a message on standard error, for an unknown or incomplete option.
bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--help" || option == "-h") {
      options.Help = true;
    } else if ((option == "--link" || option == "--log" || option == "--rig") && i + 1 < argc) {
      (option == "--link"  ? options.LinkPath
       : option == "--log" ? options.LogPath
                           : options.RigAddress) = argv[++i];
      if (option == "--rig" && options.RigAddress.empty()) return Refuse(option, "names no port");
    } else if (option == "--tcp" && i + 1 < argc) {
      options.TcpAddress = argv[++i];
      if (options.TcpAddress.empty()) return Refuse(option, "names no port");
    } else if (option == "--stall") {
      options.Tcp.Stall = options.TcpOptionGiven = true;
    } else if (option == "--close-after" && i + 1 < argc) {
      const std::string_view value = argv[++i];
      uint64_t bytes = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), bytes);
      if (error != std::errc() || end != value.data() + value.size() || bytes == 0)
        return Refuse(option, "takes a whole number of 1 or more");
      options.Tcp.CloseAfter = bytes;
      options.TcpOptionGiven = true;
    } else if (option == "--no-smeter" || option == "--no-ptt") {
      (option == "--no-smeter" ? options.Rig.HasSmeter : options.Rig.HasPtt) = false;
      options.RigOptionGiven = true;
    } else if (option == "--vfo") {
      options.Rig.VfoMode = options.RigOptionGiven = true;
    } else if (option.starts_with("--") && i + 1 < argc) {
      if (!ParseRigValue(option, argv[++i], options)) return false;
      options.RigOptionGiven = true;
    } else {
      std::fprintf(stderr, "zetl-sim: unknown or incomplete option '%s'\n", argv[i]);
      return false;
    }
  }
  if (options.RigOptionGiven && options.RigAddress.empty() && !options.Help)
    return Refuse("--rig", "is needed by the loop's and the receiver's options");
  if (options.TcpOptionGiven && options.TcpAddress.empty() && !options.Help)
    return Refuse("--tcp", "is needed by --stall and --close-after");
  options.Meter.BandNoiseDb = options.Meter.NoiseFloorDb + options.BandOverFloorDb;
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
// close puts back. They are read once the bytes are in: a program sets the line before it
// writes, so while the port is still open they are the bytes' settings; a settings change
// seen earlier may be one the program made on its way (the speed a port opens at before the
// program sets its own). A program that has closed again by then is "unknown", never the
// resting settings or a passing one.
std::string SettingsOfBytesRead(int slave) {
  const std::optional<LineSettings> now = ReadLineSettings(slave);
  if (now && now->Speed != 0) return DescribeLine(*now);
  return "unknown (the port closed before the byte was read)";
}

double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void SleepMs(double ms) {
  const auto ns = static_cast<long long>(ms * 1e6);
  timespec pause{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
  // The stop signals are blocked here; nothing else interrupts the pause.
  while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

// Shows a byte that arrived on a line with these settings; it goes to the rig's loop, when
// there is one, and its line says whether the rig was transmitting as it arrived.
void ShowByte(unsigned char byte, const std::string& lineText, SimLog& log, SimulatedRig* rig) {
  std::string text = DescribeBank(byte) + "  line: " + lineText;
  if (rig != nullptr) {
    rig->ByteArrived(byte, NowMs());
    text += std::string("  ptt: ") + (rig->Transmitting() ? "on" : "off");
  }
  log.Line(text);
}

// Shows the bytes waiting on the terminal.
void ShowArrivals(const PtyDevice& pty, SimLog& log, SimulatedRig* rig, const sigset_t& waitMask) {
  unsigned char packet[257];
  const ssize_t count = ::read(pty.Master(), packet, sizeof packet);
  if (count == 1 && packet[0] != TIOCPKT_DATA) return;  // a status: the settings changed
  if (count <= 1) {
    // We hold the slave ourselves, so the master should never hang up; should it happen
    // anyway, wait paced instead of spinning.
    const timespec pause{0, 50'000'000};
    ::ppoll(nullptr, 0, &pause, &waitMask);
    return;
  }
  const std::string lineText = SettingsOfBytesRead(pty.Slave());
  for (ssize_t i = 1; i < count; ++i) ShowByte(packet[i], lineText, log, rig);
}

// The line: a pseudo-terminal or a TCP server.
struct Line {
  const PtyDevice* Pty = nullptr;
  TcpLineServer* Tcp = nullptr;
};

// One wait over the line and, with a rig, its listening socket and clients, until a stop
// signal.
void Serve(Line line, SimLog& log, const sigset_t& waitMask, SimulatedRig* rig, RigServer* server) {
  std::vector<pollfd> fds;
  while (StopRequested == 0) {
    fds.clear();
    if (line.Pty != nullptr) fds.push_back(pollfd{line.Pty->Master(), POLLIN, 0});
    if (line.Tcp != nullptr) line.Tcp->AddPollFds(fds);
    const size_t lineFds = fds.size();
    if (server != nullptr) server->AddPollFds(fds);
    if (::ppoll(fds.data(), fds.size(), nullptr, &waitMask) <= 0) continue;  // a stop signal
    // Bytes on the line first: they were waiting before any request of this round.
    if (line.Pty != nullptr && fds[0].revents != 0) ShowArrivals(*line.Pty, log, rig, waitMask);
    if (line.Tcp != nullptr) line.Tcp->Serve(fds.data(), lineFds);
    if (server != nullptr) server->Serve(fds.data() + lineFds, fds.size() - lineFds);
  }
}

// The receiver on the true loop, with its figures and its address in the log.
struct Receiver {
  Receiver(const Options& options, SimLog& log)
      : Loop(LoopFromSettings(options.SettingsPath), options.Errors),
        Rig(Loop, options.Meter, options.Rig, options.Errors.Seed),
        Server(options.RigAddress, [this, &log](std::string_view request) {
          RigAnswer answer = Rig.Answer(request, NowMs());
          for (const std::string& event : answer.Events) log.Line(event);
          // A slow CAT line: the whole rig waits, as rigctld does on its one radio.
          if (answer.DelayMs > 0) SleepMs(answer.DelayMs);
          return answer;
        }) {
    for (const std::string& figures : DescribeTrueLoop(Loop)) log.Line(figures);
    log.Line("rig listening on " + Server.Where());
    log.Line(Rig.Describe());
  }
  TrueLoop Loop;
  SimulatedRig Rig;
  RigServer Server;
};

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
    std::optional<Receiver> receiver;
    if (!options.RigAddress.empty()) receiver.emplace(options, log);
    SimulatedRig* rig = receiver ? &receiver->Rig : nullptr;
    RigServer* rigServer = receiver ? &receiver->Server : nullptr;
    if (!options.TcpAddress.empty()) {
      TcpLineServer tcp(options.TcpAddress, options.Tcp, [&log, rig](uint8_t byte) {
        ShowByte(byte, "set by the server (network)", log, rig);
      });
      log.Line("ready tcp://" + tcp.Where());
      Serve({nullptr, &tcp}, log, waitMask, rig, rigServer);
    } else {
      PtyDevice pty;
      pty.WatchSettings();
      PublishedLink link(pty.SlavePath(), options.LinkPath);
      log.Line("ready " + link.Path() + " -> " + pty.SlavePath());
      Serve({&pty, nullptr}, log, waitMask, rig, rigServer);
    }
    log.Line("stopped");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zetl-sim: %s\n", error.what());
    return 1;
  }
  return 0;
}
