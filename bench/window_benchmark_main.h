// What the window benchmarks' main() does: a Qt application, offscreen unless
// QT_QPA_PLATFORM says otherwise, in a temporary current directory, as the window reads its
// settings from there; then the usual table and the ratio of the program to its yardstick.
#pragma once

#include <QApplication>
#include <string>

#include "qt_benchmark_main.h"

// Prints "what: of / beside = ratio" after the table.
inline int RunWindowBenchmarks(int argc, char** argv, const std::string& what,
                               const std::string& of, const std::string& beside) {
  qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen").toLocal8Bit());
  return RunQtBenchmarks<QApplication>(
      argc, argv, [&](TRatioReporter& reporter) { reporter.PrintRatio(what, of, beside); });
}
