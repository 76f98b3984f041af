// What the main() of a benchmark on a Qt application does: the application, a temporary
// current directory (the program reads its settings from there), the usual table, then the
// ratios that printRatios prints from the reporter.
#pragma once

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include "ratio_reporter.h"

template <typename Application, typename PrintRatios>
int RunQtBenchmarks(int argc, char** argv, PrintRatios printRatios) {
  Application application(argc, argv);
  QTemporaryDir directory;
  QDir::setCurrent(directory.path());

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  printRatios(reporter);
  return 0;
}
