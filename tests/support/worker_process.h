// The settings worker as a child process, with its stdin and stdout on pipes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

// Spawns the worker on two pipes and keeps the parent's ends. A test checks Started, reads the
// output, ends the worker's input with CloseInput or stops it with Kill, then collects its status
// with Wait. Pid_ is positive only while a child is still to be reaped, and the destructor kills
// and reaps that one.
extern char** environ;

namespace zetl::testing {

class WorkerProcess {
 public:
  explicit WorkerProcess(const std::vector<std::string>& arguments) {
    int input[2];
    int output[2];
    // The child keeps only the dup2 copies. Without O_CLOEXEC it would also inherit input[1], and
    // its stdin would not end after CloseInput.
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::vector<std::string> argv{ZETL_SETTINGS_WORKER};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    if (::posix_spawn(&Pid_, pointers[0], &actions, nullptr, pointers.data(), environ) != 0) {
      Pid_ = -1;
    }
    // The parent then drops the child's ends: with output[1] still open here, ReadAll would never
    // reach end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    Input_ = input[1];
    Output_ = output[0];
  }
  WorkerProcess(const WorkerProcess&) = delete;
  WorkerProcess& operator=(const WorkerProcess&) = delete;
  ~WorkerProcess() {
    if (Pid_ > 0) {
      ::kill(Pid_, SIGKILL);
      Wait();
    }
    CloseInput();
    if (Output_ >= 0) ::close(Output_);
  }

  bool Started() const { return Pid_ > 0; }

  // One byte of the worker's output, or nothing after timeoutMs.
  bool ReadByte(int timeoutMs) {
    pollfd output{Output_, POLLIN, 0};
    char byte = 0;
    // At end of file poll also returns 1, but read gives 0, so the result is false before the
    // time-out.
    return ::poll(&output, 1, timeoutMs) == 1 && ::read(Output_, &byte, 1) == 1;
  }

  std::string ReadAll() {
    std::string text;
    char buffer[256];
    ssize_t length = 0;
    while ((length = ::read(Output_, buffer, sizeof buffer)) > 0) {
      text.append(buffer, static_cast<size_t>(length));
    }
    return text;
  }

  void CloseInput() {
    if (Input_ >= 0) ::close(Input_);
    Input_ = -1;
  }

  void Kill() {
    if (Pid_ > 0) ::kill(Pid_, SIGKILL);  // never kill(-1): that would reach every process
  }

  // The wait status of the ended worker.
  int Wait() {
    int status = 0;
    if (Pid_ <= 0) return status;
    while (::waitpid(Pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // A reaped pid can be reused, so Kill and the destructor must not signal it.
    Pid_ = -1;
    return status;
  }

 private:
  pid_t Pid_ = -1;
  int Input_ = -1;
  int Output_ = -1;
};

}  // namespace zetl::testing
