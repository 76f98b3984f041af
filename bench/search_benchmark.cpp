// A whole `zetl tune` search, from starting the program to its end, against zetl-sim --rig on
// a loop several steps off the model, at the default settle time and reads per probe. The
// floor by design is probes x (settle + reads x one S-meter round trip): the waits the search
// must make. Reported per band: the time, the probes, the floor and their ratio.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <vector>

#include "qt_benchmark_main.h"
#include "resonance_search.h"
#include "rig_client.h"
#include "rigctld_process.h"
#include "simulator_process.h"
#include "zetl_process.h"

namespace {

struct TBand {
  const char* Name;
  int DiameterCm;  // 80 m needs a larger loop than the default 47 cm one
  qint64 Hz;
  int Seed;
};
constexpr TBand Bands[] = {
    {"80m", 100, 3550000, 5}, {"40m", 47, 7150000, 11}, {"20m", 47, 14050000, 3}};

// The median time of one "l STRENGTH" round trip on a connection of its own, in ms.
double ReadTimeMs(quint16 port) {
  RigClient rig(port);
  std::vector<double> times;
  for (int i = 0; rig.Connected && i < 51; ++i) {
    QElapsedTimer timer;
    timer.start();
    if (rig.Ask("l STRENGTH").isEmpty()) return -1;
    times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  if (times.empty()) return -1;
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return times[times.size() / 2];
}

void BM_TuneSearch(benchmark::State& state, const TBand& band) {
  const quint16 port = FreeLoopbackPort();
  const QString link = QDir::current().filePath(QStringLiteral("sim"));
  QFile settings(QStringLiteral("nastaveni.ini"));
  if (!settings.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      settings.write(QStringLiteral("[Antena]\r\nPrumer smycky=%1\r\n[Zarizeni]\r\nCOM2=%2\r\n"
                                    "[Sledovani]\r\nAdresa=127.0.0.1:%3\r\n")
                         .arg(band.DiameterCm)
                         .arg(link)
                         .arg(port)
                         .toLocal8Bit()) <= 0)
    return state.SkipWithError("the settings file cannot be written");
  settings.close();
  TSimulatorProcess simulator(
      link, {"--rig", QString::number(port), "--settings", settings.fileName(), "--seed",
             QString::number(band.Seed), "--inductance-error", "3", "--fixed-capacitance", "7",
             "--step-tolerance", "5", "--stray", "1", "--frequency", QString::number(band.Hz)});
  const int best = TSimulatorProcess::BestByte(simulator.StartLines);
  if (!simulator.Ready || best < 0) return state.SkipWithError("zetl-sim --rig did not start");
  const double readMs = ReadTimeMs(port);
  if (readMs < 0) return state.SkipWithError("the simulated rig does not answer l STRENGTH");

  double searchMs = 0;
  double floorMs = 0;
  int probes = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    const auto zetl = StartZetl(QDir::currentPath(), {"tune", "--json"});
    if (!zetl->waitForFinished(120000) || zetl->exitCode() != 0)
      return state.SkipWithError("zetl tune did not find a clear peak");
    const double tookMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    const QJsonObject json = QJsonDocument::fromJson(zetl->readAllStandardOutput()).object();
    if (json.value("control_byte").toInt(-1) != best)
      return state.SkipWithError("zetl tune missed the best byte");
    probes = static_cast<int>(json.value("probes").toArray().size());
    state.SetIterationTime(tookMs / 1000);
    searchMs += tookMs;
    floorMs += probes * (zetl::DefaultSearchSettleMs + zetl::DefaultReadsPerProbe * readMs);
  }
  state.counters["probes"] = probes;
  state.counters["read_ms"] = readMs;
  state.counters["floor_ms"] = floorMs / static_cast<double>(state.iterations());
  state.counters["over_floor"] = searchMs / floorMs;
}

const bool Registered = [] {
  for (const TBand& band : Bands)
    benchmark::RegisterBenchmark((std::string("BM_TuneSearch/") + band.Name).c_str(), BM_TuneSearch,
                                 band)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  return RunQtBenchmarks<QCoreApplication>(argc, argv, [](TRatioReporter& reporter) {
    for (const TBand& band : Bands)
      reporter.PrintFigures(std::string("search at ") + band.Name,
                            std::string("BM_TuneSearch/") + band.Name,
                            {"time", "floor_ms", "over_floor", "probes"});
  });
}
