// What the window benchmarks' main() does: a Qt application, offscreen unless
// QT_QPA_PLATFORM says otherwise, in a temporary current directory, as the window reads its
// settings from there; then the usual table and the ratio of the program to its yardstick.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <string>

#include "ratio_reporter.h"

// Prints "what: of / beside = ratio" after the table.
inline int RunWindowBenchmarks(int argc, char** argv, const std::string& what,
                               const std::string& of, const std::string& beside) {
  qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen").toLocal8Bit());
  QApplication application(argc, argv);
  QTemporaryDir directory;
  QDir::setCurrent(directory.path());

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.PrintRatio(what, of, beside);
  return 0;
}
