// The simulator's output: one line per event on standard output and, if asked, in a file,
// each flushed at once so that a reader sees it while the simulator runs.
#pragma once

#include <cstdio>
#include <string>

namespace zetl::sim {

class SimLog {
 public:
  // An empty path logs to standard output only. Raises std::system_error when the file
  // cannot be opened for appending.
  explicit SimLog(const std::string& filePath);
  ~SimLog();
  SimLog(const SimLog&) = delete;
  SimLog& operator=(const SimLog&) = delete;

  // Writes "HH:MM:SS.mmm text".
  void Line(const std::string& text);

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace zetl::sim
