// Following the transceiver, against a real rigctld with the dummy rig.
// - From rigctld's acknowledgement of F on a control connection of our own to the byte read
//   at a pseudo-terminal, through the real `zetl follow`: median and 95th percentile beside
//   Interval + Ustaleni, the wait the polling and the settle time make by design.
// - The processor time one minute of following an idle rig costs, in the follower itself,
//   beside a plain poller that asks rigctld the same two questions at the same interval with
//   blocking system calls.
// rigctld (Debian package libhamlib-utils) must be on PATH; without it each benchmark fails.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "follow_settings.h"
#include "loop_controller.h"
#include "loop_follower.h"
#include "pty_device.h"
#include "qt_benchmark_main.h"
#include "ratio_reporter.h"
#include "rig_socket.h"
#include "rigctld_process.h"

extern char** environ;

namespace {

using TClock = std::chrono::steady_clock;

// An idle minute is sampled in windows of this length.
constexpr int IdleWindowMs = 1000;

// nastaveni.ini in the current directory: the device and [Sledovani] for rigctld.
bool WriteSettings(const std::string& devicePath, quint16 port, int intervalMs, int settleMs) {
  QFile file(QStringLiteral("nastaveni.ini"));
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         file.write(QStringLiteral("[Zarizeni]\r\nCOM2=%1\r\n[Sledovani]\r\nAdresa=127.0.0.1:%2\r\n"
                                   "Interval=%3\r\nUstaleni=%4\r\n")
                        .arg(QString::fromStdString(devicePath))
                        .arg(port)
                        .arg(intervalMs)
                        .arg(settleMs)
                        .toUtf8()) > 0;
}

// `zetl follow` in the current directory, its output discarded; ended by SIGTERM.
class TFollowChild {
 public:
  TFollowChild() {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    for (const int fd : {0, 1, 2})
      posix_spawn_file_actions_addopen(&files, fd, "/dev/null", O_RDWR, 0);
    char program[] = ZETL_PATH;
    char command[] = "follow";
    char* arguments[] = {program, command, nullptr};
    if (posix_spawn(&Pid, program, &files, nullptr, arguments, environ) != 0) Pid = -1;
    posix_spawn_file_actions_destroy(&files);
  }
  ~TFollowChild() {
    if (Pid <= 0) return;
    ::kill(Pid, SIGTERM);
    for (int waited = 0; waited < 500; ++waited) {
      if (::waitpid(Pid, nullptr, WNOHANG) == Pid) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(Pid, SIGKILL);
    ::waitpid(Pid, nullptr, 0);
  }
  TFollowChild(const TFollowChild&) = delete;
  TFollowChild& operator=(const TFollowChild&) = delete;

  pid_t Pid = -1;
};

// The next byte at the device within timeoutMs, or -1.
int ReadByte(int master, int timeoutMs) {
  pollfd in{master, POLLIN, 0};
  uint8_t byte = 0;
  if (::poll(&in, 1, timeoutMs) != 1 || ::read(master, &byte, 1) != 1) return -1;
  return byte;
}

double Percentile(std::vector<double> samples, double fraction) {
  std::sort(samples.begin(), samples.end());
  const size_t rank = static_cast<size_t>(fraction * static_cast<double>(samples.size() - 1) + 0.5);
  return samples[rank];
}

// range(0): Interval, range(1): Ustaleni, both in ms.
void BM_RigctldAckToByte(benchmark::State& state) {
  const int intervalMs = static_cast<int>(state.range(0));
  const int settleMs = static_cast<int>(state.range(1));
  TRigctldProcess rigctld;
  if (!rigctld.Start()) return state.SkipWithError(rigctld.Failure.toStdString().c_str());
  zetl::sim::PtyDevice device;
  if (!WriteSettings(device.SlavePath(), rigctld.Port, intervalMs, settleMs))
    return state.SkipWithError("the settings file cannot be written");
  TFollowChild follow;
  if (follow.Pid <= 0) return state.SkipWithError("zetl follow does not start");

  // Two frequencies a bank step apart, each learnt once: every move then retunes.
  const QByteArray frequencies[] = {"7000000", "7100000"};
  int bytes[2] = {-1, -1};
  const int waitMs = 4 * (intervalMs + settleMs) + 5000;
  for (int i = 0; i < 2; ++i) {
    if (rigctld.Ask("F " + frequencies[i]) != "RPRT 0")
      return state.SkipWithError("rigctld does not take F");
    bytes[i] = ReadByte(device.Master(), waitMs);
  }
  if (bytes[0] < 0 || bytes[1] < 0 || bytes[0] == bytes[1])
    return state.SkipWithError("zetl follow did not retune");

  // Each move at a random moment of the poll cycle, as the operator's would be; the pause
  // before it is no part of the time.
  std::mt19937 random(1);
  std::uniform_int_distribution<int> pauseMs(0, intervalMs - 1);
  std::vector<double> samples;
  int next = 0;
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs(random)));
    if (rigctld.Ask("F " + frequencies[next]) != "RPRT 0") {
      state.SkipWithError("rigctld does not take F");
      break;
    }
    const TClock::time_point acknowledged = TClock::now();
    const int byte = ReadByte(device.Master(), waitMs);
    const std::chrono::duration<double> took = TClock::now() - acknowledged;
    if (byte != bytes[next]) {
      state.SkipWithError("the retune's byte did not arrive");
      break;
    }
    state.SetIterationTime(took.count());
    samples.push_back(took.count() * 1000);
    next = 1 - next;
  }
  if (samples.empty()) return;
  state.counters["median_ms"] = Percentile(samples, 0.5);
  state.counters["p95_ms"] = Percentile(samples, 0.95);
  state.counters["interval_plus_settle_ms"] = intervalMs + settleMs;
}
BENCHMARK(BM_RigctldAckToByte)
    ->Args({zetl::DefaultPollIntervalMs, zetl::DefaultSettleMs})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

double ProcessorSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs each window of following or polling, and reports the processor time and the polls
// per minute of it.
template <typename RunWindow>
void MeasureIdleMinute(benchmark::State& state, RunWindow runWindow) {
  double processor = 0;
  double wall = 0;
  long polls = 0;
  for (auto _ : state) {
    const double before = ProcessorSeconds();
    const TClock::time_point start = TClock::now();
    const long windowPolls = runWindow();
    const std::chrono::duration<double> took = TClock::now() - start;
    if (windowPolls <= 0) {
      state.SkipWithError("no poll was answered");
      return;
    }
    processor += ProcessorSeconds() - before;
    wall += took.count();
    polls += windowPolls;
    state.SetIterationTime(took.count());
  }
  state.counters["cpu_ms_per_min"] = processor / wall * 60 * 1000;
  state.counters["polls_per_min"] = static_cast<double>(polls) / wall * 60;
}

// The follower as the window and zetl follow run it, on a rig parked on 7 MHz, receiving;
// the one retune at the start meets no port.
void BM_IdleFollowing(benchmark::State& state) {
  TRigctldProcess rigctld;
  if (!rigctld.Start()) return state.SkipWithError(rigctld.Failure.toStdString().c_str());
  if (rigctld.Ask("F 7000000") != "RPRT 0") return state.SkipWithError("rigctld does not take F");
  zetl::TFollowSettings settings;
  settings.Address = {"127.0.0.1", rigctld.Port};

  zetl::TLoopController loop;
  loop.Load(std::string("no-such-file.ini"));  // the default loop
  zetl::TRigLink link;
  zetl::TLoopFollower follower(loop, link);
  long polls = 0;
  QObject::connect(&follower, &zetl::TLoopFollower::StatusUpdated, [&] { ++polls; });
  bool retuneAsked = false;
  const zetl::TLineByteListening retunes = loop.ListenToLine([&](const zetl::TLineByte& byte) {
    if (byte.Source == zetl::TByteSource::Retune) retuneAsked = true;
  });
  follower.Start(settings);
  const auto runFor = [](int ms) {
    QEventLoop events;
    QTimer::singleShot(ms, &events, &QEventLoop::quit);
    events.exec();
  };
  runFor(2 * (settings.IntervalMs + settings.SettleMs));  // connected, and the rig settled
  if (!retuneAsked) return state.SkipWithError("the follower did not follow the rig");

  MeasureIdleMinute(state, [&] {
    polls = 0;
    runFor(IdleWindowMs);
    return polls;
  });
  follower.Stop();
}
BENCHMARK(BM_IdleFollowing)->UseManualTime()->Unit(benchmark::kMillisecond);

// The yardstick: f and t on one connection at the same interval, each reply read whole with
// blocking calls, and nothing else.
void BM_PlainPoller(benchmark::State& state) {
  TRigctldProcess rigctld;
  if (!rigctld.Start()) return state.SkipWithError(rigctld.Failure.toStdString().c_str());
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(rigctld.Port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return state.SkipWithError("no connection to rigctld");
  }
  const auto ask = [fd](const char* request) {
    if (::write(fd, request, 2) != 2) return false;
    char reply[64];
    for (ssize_t length = 0; (length = ::read(fd, reply, sizeof reply)) > 0;)
      if (reply[length - 1] == '\n') return true;
    return false;
  };
  MeasureIdleMinute(state, [&] {
    long polls = 0;
    const TClock::time_point end = TClock::now() + std::chrono::milliseconds(IdleWindowMs);
    for (TClock::time_point next = TClock::now(); next < end;
         next += std::chrono::milliseconds(zetl::DefaultPollIntervalMs)) {
      std::this_thread::sleep_until(next);
      if (!ask("f\n") || !ask("t\n")) return 0L;
      ++polls;
    }
    std::this_thread::sleep_until(end);
    return polls;
  });
  ::close(fd);
}
BENCHMARK(BM_PlainPoller)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The socket is linked into this program; zetl loads it from its module.
  zetl::UseLinkedRigSocket(&zetl_rig_socket);
  return RunQtBenchmarks<QCoreApplication>(argc, argv, [](TRatioReporter& reporter) {
    reporter.PrintRatio("idle following, processor time per minute", "BM_IdleFollowing",
                        "BM_PlainPoller", "cpu_ms_per_min");
  });
}
