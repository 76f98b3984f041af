/*
 * Stamps each line with the local time of day and writes it to standard output, then to the file
 * if one was opened. A null file_ means there is no file, and both Line and the destructor test
 * for it.
 */
#include "sim_log.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <system_error>

namespace zetl::sim {

namespace {

std::string TimeOfDay() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  // The remainder is the part within the second: 1700000000123 ms gives 123.
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(millis));
  return text;
}

}  // namespace

SimLog::SimLog(const std::string& filePath) {
  if (filePath.empty()) return;
  // "a" keeps the lines of earlier runs, "e" closes the descriptor on exec.
  file_ = std::fopen(filePath.c_str(), "ae");
  if (file_ == nullptr) throw std::system_error(errno, std::generic_category(), filePath);
}

SimLog::~SimLog() {
  if (file_ != nullptr) std::fclose(file_);
}

void SimLog::Line(const std::string& text) {
  const std::string line = TimeOfDay() + ' ' + text + '\n';
  // A reader that went away costs the line, not the simulator.
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
  if (file_ == nullptr) return;
  std::fputs(line.c_str(), file_);
  std::fflush(file_);
}

}  // namespace zetl::sim
