// Whole `zetl tune` searches, from starting the program to its end, against zetl-sim --rig on
// loops off the model, at a 200 ms settle time, over several seeds (each its own loop and
// meter noise): the cases a real station meets. The floor by design is the sum over the
// probes of settle + reads x one S-meter round trip: the waits the search must make.
// Reported per case, each beside its target: the median probes, the median time beside 1.1 x
// probes x (settle + reads x the round trip), how many seeds found the truly best byte, and the
// clear peaks on a byte more than 2 dB below the best (half a step of a meter in whole S units),
// which must never happen but under a signal keyed in bursts.
//
// --seeds=N sets the seeds per case (3 unless given, short enough for CI); --show-probes
// prints every seed's probes, not only those of the seeds that missed.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "loop_settings.h"
#include "qt_benchmark_main.h"
#include "rig_client.h"
#include "rigctld_process.h"
#include "simulator_process.h"
#include "true_loop.h"
#include "zetl_process.h"

namespace {

constexpr int SettleMs = 200;
constexpr int ReadsPerProbe = 3;
int Seeds = 3;
bool ShowProbes = false;

struct TCase {
  const char* Name;
  int DiameterCm;
  qint64 Hz;
  // Beside the loop off the model common to all (L 3 % high, steps within 5 %, 1 pF of stray
  // per relay): the fixed capacitance, the meter and the band.
  double FixedPf = 7;
  double MeterStepDb = 1;
  double ReadNoiseDb = 0.3;
  double BandOverFloorDb = 30;
  double AnswerMs = 0;
  qint64 CarrierOffsetHz = 0;  // 0: none; else a carrier this far from the dial
  double FadingDb = 0;
  bool Calibrated = false;  // ten points over 60 to 20 m in use
  int Span = 0;             // 0: the default
  bool MustFind = false;    // every seed must end on the best byte
  bool Known = false;       // the best byte known at the frequency, as a measured bank gives
  bool Measured = false;    // the bank measured first with zetl calibrate measure
};

const TCase Cases[] = {
    {"80m", 100, 3550000},
    {"40m", 47, 7150000},
    {"20m", 47, 14050000},
    {"20m_whole_S_units", 47, 14050000, 7, 6},
    {"40m_whole_S_units", 47, 7150000, 7, 6},
    {"40m_slow_meter", 47, 7150000, 7, 1, 0.3, 30, 150},
    {"40m_quiet_4dB", 47, 7150000, 7, 4, 1, 12, 0, 0, 0, false, 0, true},
    {"40m_90cm_11pF", 90, 7100000, 11, 1, 0.3, 30, 0, 0, 0, false, 0, true},
    {"40m_carrier", 47, 7150000, 7, 1, 0.3, 30, 0, 400},
    {"40m_fading", 47, 7150000, 7, 1, 0.3, 30, 0, 0, 3},
    {"40m_calibrated", 47, 7120000, 7, 1, 0.3, 30, 0, 0, 0, true},
    {"40m_calibrated_span1", 47, 7120000, 7, 1, 0.3, 30, 0, 0, 0, true, 1},
    {"40m_known_span1", 47, 7120000, 7, 1, 0.3, 30, 0, 0, 0, false, 1, false, true},
    {"40m_measured", 47, 7120000, 7, 1, 0.3, 30, 0, 0, 0, false, 0, false, false, true},
};

// The most median probes the search may take: 3 on a measured bank, 8 on the model alone;
// none where a calibration's points or a found byte narrow the window.
int ProbesTarget(const TCase& c) {
  if (c.Measured) return 3;
  return c.Calibrated || c.Known || c.Span > 0 ? 0 : 8;
}

QString Number(double value) { return QString::number(value, 'g', 10); }

QStringList SimulatorOptions(const TCase& c, int seed, quint16 port, const QString& settings) {
  QStringList options{"--rig",
                      QString::number(port),
                      "--settings",
                      settings,
                      "--seed",
                      QString::number(seed),
                      "--inductance-error",
                      "3",
                      "--fixed-capacitance",
                      Number(c.FixedPf),
                      "--step-tolerance",
                      "5",
                      "--stray",
                      "1",
                      "--meter-step",
                      Number(c.MeterStepDb),
                      "--read-noise",
                      Number(c.ReadNoiseDb),
                      "--band-noise",
                      Number(c.BandOverFloorDb),
                      "--answer-ms",
                      Number(c.AnswerMs),
                      "--frequency",
                      QString::number(c.Hz)};
  // A signal in the passband: bursts of 150 ms, 8 dB over the band's noise, one in every
  // 1.1 s, each at a time of its own within it (an operator keys when he likes, not in step
  // with the search).
  if (c.CarrierOffsetHz != 0)
    options << "--carrier" << QString::number(c.Hz + c.CarrierOffsetHz) << "--carrier-db"
            << "-10"
            << "--carrier-period-ms"
            << "1100"
            << "--carrier-on-ms"
            << "150"
            << "--carrier-jitter-ms"
            << "950";
  if (c.FadingDb > 0)
    options << "--fading" << Number(c.FadingDb) << "--fading-ms"
            << "3000";
  return options;
}

// The level the simulated receiver settles at for byte, as the simulator computes it.
double TrueDb(const TCase& c, int seed, const QString& settings, int byte) {
  zetl::sim::LoopErrors errors{static_cast<uint64_t>(seed), 3, c.FixedPf, 5, 1};
  const zetl::sim::TrueLoop loop(zetl::sim::LoopFromSettings(settings.toStdString()), errors);
  zetl::sim::MeterOptions meter;
  meter.BandNoiseDb = meter.NoiseFloorDb + c.BandOverFloorDb;
  const zetl::sim::SMeter settled(loop, meter, 1, 0, c.Hz);
  return settled.SettledDb(static_cast<uint8_t>(byte), c.Hz);
}

// The median time of one "l STRENGTH" round trip on a connection of its own, in ms.
double ReadTimeMs(quint16 port) {
  RigClient rig(port);
  std::vector<double> times;
  for (int i = 0; rig.Connected && i < 11; ++i) {
    QElapsedTimer timer;
    timer.start();
    if (rig.Ask("l STRENGTH").isEmpty()) return -1;
    times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  if (times.empty()) return -1;
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return times[times.size() / 2];
}

// The points at the loop's truly best bytes over 60, 40, 30 and 20 m, the rig put back on hz.
QString CalibrationPoints(TSimulatorProcess& simulator, quint16 port, qint64 hz) {
  RigClient rig(port);
  QString points = QStringLiteral("[Kalibrace]\r\n");
  for (const qint64 at : {5357000, 5363000, 7020000, 7080000, 7180000, 10110000, 10140000, 14020000,
                          14150000, 14300000}) {
    if (rig.Ask("F " + QByteArray::number(at)) != "RPRT 0") return {};
    const int best = TSimulatorProcess::BestByte(simulator.LinesThrough(QStringLiteral("rig ")));
    if (best < 0) return {};
    points += QStringLiteral("%1=%2\r\n").arg(at).arg(best);
  }
  if (rig.Ask("F " + QByteArray::number(hz)) != "RPRT 0") return {};
  simulator.LinesThrough(QStringLiteral("rig "));
  return points + QStringLiteral("Pouzit=1\r\n");
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct TSeedRun {
  double Ms = 0;
  double FloorMs = 0;
  int Probes = 0;
  bool Found = false;
  bool WrongClear = false;
};

// One search on the loop of one seed; a message when it could not be run.
std::string RunSeed(const TCase& c, int seed, TSeedRun& run) {
  const quint16 port = FreeLoopbackPort();
  const QString link = QDir::current().filePath(QStringLiteral("sim"));
  const QString path = QDir::current().filePath(QStringLiteral("nastaveni.ini"));
  QFile settings(path);
  if (!settings.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      settings.write(QStringLiteral("[Antena]\r\nPrumer smycky=%1\r\n[Zarizeni]\r\nCOM2=%2\r\n"
                                    "[Sledovani]\r\nAdresa=127.0.0.1:%3\r\n")
                         .arg(c.DiameterCm)
                         .arg(link)
                         .arg(port)
                         .toLocal8Bit()) <= 0)
    return "the settings file cannot be written";
  settings.close();
  TSimulatorProcess simulator(link, SimulatorOptions(c, seed, port, path));
  const int best = TSimulatorProcess::BestByte(simulator.StartLines);
  if (!simulator.Ready || best < 0) return "zetl-sim --rig did not start";
  if (c.Calibrated) {
    const QString points = CalibrationPoints(simulator, port, c.Hz);
    if (points.isEmpty() || !settings.open(QIODevice::Append) ||
        settings.write(points.toLatin1()) <= 0)
      return "the calibration points cannot be written";
    settings.close();
  }
  // A peak found at the frequency stands for a bank measured byte by byte: its byte is the one
  // predicted there.
  if (c.Known &&
      (!settings.open(QIODevice::Append) ||
       settings.write(QStringLiteral("[Nalezeno]\r\n%1=%2\r\n").arg(c.Hz).arg(best).toLatin1()) <=
           0))
    return "the known byte cannot be written";
  settings.close();
  // The bank measured by listening before the search, as an operator would: the search's
  // window then comes from the measured resonances alone.
  if (c.Measured) {
    const auto measure = StartZetl(QDir::currentPath(),
                                   {"calibrate", "measure", "--settle", QString::number(SettleMs)});
    QElapsedTimer waited;
    waited.start();
    // The simulator's lines are taken meanwhile, so that its output never fills.
    while (measure->state() != QProcess::NotRunning && waited.elapsed() < 180000)
      if (!measure->waitForFinished(50)) QCoreApplication::processEvents();
    // Exit 5: a byte skipped; what was measured is stored and used all the same.
    if (measure->state() != QProcess::NotRunning ||
        (measure->exitCode() != 0 && measure->exitCode() != 5)) {
      std::fprintf(stderr, "%s seed %d: %s\n", c.Name, seed,
                   measure->readAllStandardError().constData());
      return "zetl calibrate measure failed";
    }
  }
  const double readMs = ReadTimeMs(port);
  if (readMs < 0) return "the simulated rig does not answer l STRENGTH";

  QStringList arguments{"tune",     "--json",
                        "--settle", QString::number(SettleMs),
                        "--reads",  QString::number(ReadsPerProbe)};
  if (c.Span > 0) arguments << "--span" << QString::number(c.Span);
  QElapsedTimer timer;
  timer.start();
  const auto zetl = StartZetl(QDir::currentPath(), arguments);
  if (!zetl->waitForFinished(180000)) return "zetl tune did not end";
  run.Ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  const QJsonObject json = QJsonDocument::fromJson(zetl->readAllStandardOutput()).object();
  const QJsonArray probes = json.value("probes").toArray();
  run.Probes = static_cast<int>(probes.size());
  for (const QJsonValue& probe : probes)
    run.FloorMs += SettleMs + probe.toObject().value("reads").toInt(ReadsPerProbe) * readMs;
  const bool clear = json.value("clear").toBool(false);
  const int byte = json.value("control_byte").toInt(-1);
  run.Found = clear && byte == best;
  // More than 2 dB below the best, and more than half a step of a meter coarser than 4 dB: a
  // byte within half a whole S unit of the best may read the same on every read.
  const double alike = std::max(2.0, c.MeterStepDb / 2);
  run.WrongClear = clear && TrueDb(c, seed, path, byte) < TrueDb(c, seed, path, best) - alike;
  if (!run.Found || ShowProbes) {
    QString probed;
    for (const QJsonValue& probe : probes)
      probed += QStringLiteral(" %1:%2")
                    .arg(probe.toObject().value("byte").toInt())
                    .arg(probe.toObject().value("strength_db").toDouble(), 0, 'f', 1);
    // The true levels say whether the meter could have told the two apart at all.
    std::fprintf(stderr, "%s seed %d: best %d (%.2f dB), left %d (%.2f dB)%s;%s\n", c.Name, seed,
                 best, TrueDb(c, seed, path, best), byte,
                 byte >= 0 ? TrueDb(c, seed, path, byte) : 0.0, clear ? " as a clear peak" : "",
                 qPrintable(probed));
  }
  return {};
}

int WrongClears = 0;
int MissedMustFind = 0;

void BM_TuneSearch(benchmark::State& state, const TCase& c) {
  std::vector<double> ms, probes, ratios;
  int found = 0, wrong = 0;
  for (auto _ : state) {
    double total = 0;
    for (int seed = 1; seed <= Seeds; ++seed) {
      TSeedRun run;
      if (const std::string problem = RunSeed(c, seed, run); !problem.empty())
        return state.SkipWithError(problem.c_str());
      ms.push_back(run.Ms);
      probes.push_back(run.Probes);
      ratios.push_back(run.Ms / (1.1 * run.FloorMs));
      found += run.Found;
      wrong += run.WrongClear;
      total += run.Ms;
    }
    state.SetIterationTime(total / 1000 / Seeds);
  }
  // A signal keyed in bursts may cover both readings of a byte, its first and its re-read,
  // however far apart in time: its wrong peaks are shown, not held against the build.
  if (c.CarrierOffsetHz == 0) WrongClears += wrong;
  if (c.MustFind) MissedMustFind += static_cast<int>(ms.size()) - found;
  state.counters["probes"] = Median(probes);
  state.counters["search_ms"] = Median(ms);
  state.counters["over_1.1_floor"] = Median(ratios);
  state.counters["found"] = found;
  state.counters["seeds"] = static_cast<double>(ms.size());
  state.counters["wrong_clear"] = wrong;
  // Beside the figures, what they are held to: the median probes (0: none), the seeds that
  // must find the best byte, and the ratio to 1.1 x the floor, at most 1.
  state.counters["probes_target"] = ProbesTarget(c);
  state.counters["found_target"] = c.MustFind ? static_cast<double>(ms.size()) : 0;
}

const bool Registered = [] {
  for (const TCase& c : Cases)
    benchmark::RegisterBenchmark((std::string("BM_TuneSearch/") + c.Name).c_str(), BM_TuneSearch, c)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  // Our own option, taken out before Google Benchmark sees the rest.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--seeds=", 8) == 0)
      Seeds = std::max(1, std::atoi(argv[i] + 8));
    else if (std::strcmp(argv[i], "--show-probes") == 0)
      ShowProbes = true;
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  const int status = RunQtBenchmarks<QCoreApplication>(argc, argv, [](TRatioReporter& reporter) {
    for (const TCase& c : Cases)
      reporter.PrintFigures(std::string("search ") + c.Name, std::string("BM_TuneSearch/") + c.Name,
                            {"probes", "probes_target", "search_ms", "over_1.1_floor", "found",
                             "found_target", "seeds", "wrong_clear"});
  });
  if (WrongClears > 0 || MissedMustFind > 0) {
    std::printf(
        "bench_search: %d clear peaks more than 2 dB below the best, %d misses where "
        "every seed must find its byte\n",
        WrongClears, MissedMustFind);
    return 1;
  }
  return status;
}
