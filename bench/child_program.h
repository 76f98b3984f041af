// One run of a program, started in an empty directory of its own, with its standard output
// kept in a file there and its standard error discarded. Given a display, it runs on that X
// display; without one it gets no display at all. It is killed and reaped, and its directory
// removed, when this object goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

class TChildProgram {
 public:
  // Starts the program; throws when the directory or the process cannot be made.
  TChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& display);
  ~TChildProgram();
  TChildProgram(const TChildProgram&) = delete;
  TChildProgram& operator=(const TChildProgram&) = delete;

  const std::string& Program() const { return ProgramFile; }
  pid_t Pid() const { return Process; }
  // The moment just before the fork.
  std::chrono::steady_clock::time_point Started() const { return StartTime; }

  // Whether it has ended on its own; reaps it then.
  bool HasEnded();
  // Waits, at most for the limit, until it ends, and returns the moment it was seen ending.
  // Throws when it is still running at the limit.
  std::chrono::steady_clock::time_point WaitForEnd(std::chrono::steady_clock::duration limit);
  // How it ended, e.g. "exit status 127" or "signal 11", once HasEnded() is true.
  std::string HowItEnded() const;
  // Whether it ended with exit status 0, once HasEnded() is true.
  bool Succeeded() const;
  // What it has written to its standard output so far.
  std::string Output() const;
  // Its peak resident memory so far (VmHWM) in KiB; -1 when it cannot be read.
  long PeakResidentKiB() const;
  // Kills it and waits until it has gone.
  void Kill();

 private:
  std::string ProgramFile;
  std::filesystem::path Directory;
  std::chrono::steady_clock::time_point StartTime;
  pid_t Process = -1;
  int Status = 0;
  bool Reaped = false;
};
