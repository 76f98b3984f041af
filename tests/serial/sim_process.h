// zetl-sim running as a child process beside a GoogleTest, its standard output read line by
// line.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program; handing it to posix_spawn gives the child the
// test's own environment.
extern char** environ;

// Owns one child and the read end of its output pipe. The constructor starts the child,
// WaitForLine consumes its output in order, and Stop or else the destructor ends and reaps it.
class SimProcess {
 public:
  explicit SimProcess(const std::vector<std::string>& options) {
    int out[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 puts on its standard
    // output does not inherit the flag.
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<std::string> args{ZETL_SIM_PATH};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which therefore must not change or go away before
    // the spawn.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int failed = ::posix_spawn(&pid_, ZETL_SIM_PATH, &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    output_ = out[0];
    if (failed != 0) pid_ = -1;
  }
  ~SimProcess() {
    // A pid of -1 would make kill address every process it may signal, so the destructor skips a
    // child already reaped or never started.
    if (pid_ > 0) Stop();
    ::close(output_);
  }
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  // The first line of output from here on that contains `text`, or "" after 5 s.
  std::string WaitForLine(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      // Lines that do not match are dropped as well, so a later call cannot find them; an
      // unfinished line stays in pending_ until its newline arrives.
      for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        if (line.find(text) != std::string::npos) return line;
      }
      pollfd in{output_, POLLIN, 0};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      // The time left is computed anew for each poll, so output that never matches cannot stretch
      // the wait.
      if (left.count() <= 0 || ::poll(&in, 1, static_cast<int>(left.count())) <= 0) return "";
      char chunk[1024];
      const ssize_t count = ::read(output_, chunk, sizeof chunk);
      // End of file means the child has closed its output, which ends the wait before the
      // deadline.
      if (count <= 0) return "";
      pending_.append(chunk, static_cast<size_t>(count));
    }
  }

  // Sends SIGTERM and returns the wait status.
  int Stop() {
    ::kill(pid_, SIGTERM);
    int status = -1;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string pending_;
};
