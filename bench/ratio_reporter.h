// The console table, which also keeps each benchmark's time per iteration and its counters,
// so that the ratios of the program to its yardstick can be printed after the table.
#pragma once

#include <benchmark/benchmark.h>

#include <iomanip>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  TRatioReporter() : ConsoleReporter(OO_Tabular) {}

  // With repetitions, the median of each benchmark is the figure kept: on a shared machine a
  // few slow repetitions pull the mean off.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string& benchmark = run.run_name.function_name;
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name != "median") continue;
        HasMedian.insert(benchmark);
      } else if (HasMedian.contains(benchmark)) {
        continue;
      }
      std::map<std::string, double>& figures = Figures[benchmark];
      figures["time"] = run.GetAdjustedRealTime();
      figures["cpu"] = run.GetAdjustedCPUTime();
      for (const auto& [name, counter] : run.counters) figures[name] = counter.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Prints "what: of / beside = ratio" for the wall time, the CPU time ("cpu") or the counter
  // named by figure; prints
  // nothing when either benchmark did not run or failed.
  void PrintRatio(const std::string& what, const std::string& of, const std::string& beside,
                  const std::string& figure = "time") const {
    const double a = Figure(of, figure);
    const double b = Figure(beside, figure);
    if (a <= 0 || b <= 0) return;
    std::cout << what << ": " << of << " / " << beside << " = " << std::setprecision(3) << a / b
              << '\n';
  }

  // Prints "what: name value, name value, ..." with the named figures of one benchmark;
  // prints nothing when it did not run or failed.
  void PrintFigures(const std::string& what, const std::string& benchmark,
                    const std::vector<std::string>& figures) const {
    if (!Figures.contains(benchmark)) return;
    std::cout << what << ":";
    const char* separator = " ";
    for (const std::string& figure : figures) {
      std::cout << separator << figure << ' ' << std::setprecision(4) << Figure(benchmark, figure);
      separator = ", ";
    }
    std::cout << '\n';
  }

 private:
  double Figure(const std::string& benchmark, const std::string& figure) const {
    const auto figures = Figures.find(benchmark);
    if (figures == Figures.end()) return 0;
    const auto value = figures->second.find(figure);
    return value == figures->second.end() ? 0 : value->second;
  }

  std::map<std::string, std::map<std::string, double>> Figures;
  std::set<std::string> HasMedian;
};
