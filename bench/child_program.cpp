/*
 * Forks a program and follows its process by pid until it has been reaped. The constructor
 * prepares the directory, environment and arguments, then forks; the child redirects its streams
 * and execs. HasEnded() and Kill() are the two places that call waitpid, and they share Reaped and
 * Status: the first successful wait fills Status and sets Reaped, and after that the pid is never
 * waited for or killed again. WaitForEnd() sleeps on a process descriptor and then reaps through
 * HasEnded(), so Succeeded() and HowItEnded() have a status to read.
 */
#include "child_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <vector>

extern char** environ;

namespace {

// A fresh empty directory, so the program starts with no settings file and writes nowhere
// that matters.
std::filesystem::path MakeEmptyDirectory() {
  // mkdtemp overwrites the six X characters in place, so path holds the real name afterwards.
  std::string path = (std::filesystem::temp_directory_path() / "zetl-start-XXXXXX").string();
  if (mkdtemp(path.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + path);
  return path;
}

// Our environment with the display set and the Qt platform for X forced, since a test or CI
// shell may have chosen the offscreen one; or, without a display, with neither.
std::vector<std::string> ChildEnvironment(const std::string& display) {
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string text = *variable;
    // Inherited values are dropped rather than overridden, since a second entry of the same name
    // would leave the choice to the reader of the environment.
    if (!text.starts_with("DISPLAY=") && !text.starts_with("QT_QPA_PLATFORM="))
      variables.push_back(text);
  }
  if (!display.empty()) {
    variables.push_back("DISPLAY=" + display);
    variables.push_back("QT_QPA_PLATFORM=xcb");
  }
  return variables;
}

// The pointers lead into the strings of texts, so texts must outlive the result and stay
// unchanged. The closing null is how execve finds the end of either list.
std::vector<char*> NullTerminated(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

TChildProgram::TChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& display)
    : ProgramFile(program), Directory(MakeEmptyDirectory()) {
  // Everything the child needs is made before the fork: after it, only system calls.
  std::vector<std::string> variables = ChildEnvironment(display);
  const std::vector<char*> environment = NullTerminated(variables);
  std::vector<std::string> words{ProgramFile};
  words.insert(words.end(), arguments.begin(), arguments.end());
  const std::vector<char*> argv = NullTerminated(words);
  const std::string directory = Directory.string();

  // Taken before the fork, so the cost of the fork itself counts in the measured time.
  StartTime = std::chrono::steady_clock::now();
  Process = fork();
  if (Process == 0) {
    const int null = open("/dev/null", O_RDWR);
    // _exit leaves without running the parent's exit handlers or flushing its copied stream
    // buffers a second time.
    if (null < 0 || chdir(directory.c_str()) != 0) _exit(126);
    const int output = open("stdout", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (output < 0) _exit(126);
    dup2(null, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    // execve searches no PATH and runs after the chdir, so a relative program path would be looked
    // up in the new empty directory. It returns only on failure, which the parent then sees as
    // exit status 127.
    execve(argv[0], argv.data(), environment.data());
    _exit(127);
  }
  if (Process < 0) {
    // Saved first, because removing the directory may change errno. The removal is done here since
    // the destructor does not run when a constructor throws.
    const int error = errno;
    std::filesystem::remove_all(Directory);
    throw std::system_error(error, std::generic_category(), "fork for " + program);
  }
}

TChildProgram::~TChildProgram() {
  Kill();
  std::error_code ignored;
  std::filesystem::remove_all(Directory, ignored);
}

bool TChildProgram::HasEnded() {
  // Once reaped, the pid may belong to another process, so Reaped is tested before waitpid.
  if (!Reaped && waitpid(Process, &Status, WNOHANG) == Process) Reaped = true;
  return Reaped;
}

std::chrono::steady_clock::time_point TChildProgram::WaitForEnd(
    std::chrono::steady_clock::duration limit) {
  // A process descriptor becomes readable when the process ends: no polling interval.
  // Through syscall(): Debian 12's <sys/pidfd.h> declares pidfd_open without C linkage.
  const int process = static_cast<int>(syscall(SYS_pidfd_open, Process, 0));
  if (process < 0) throw std::system_error(errno, std::generic_category(), "pidfd_open");
  pollfd ended{process, POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int ready = 0;
  do {
    // Worked out anew after each interruption, so signals cannot extend the limit. Rounding up
    // turns 0.4 ms into 1 ms instead of a poll that returns at once; the floor of 0 matters
    // because a negative timeout would wait forever.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    ready = poll(&ended, 1, static_cast<int>(std::max<long>(left.count(), 0)));
  } while (ready < 0 && errno == EINTR);
  // Read before the close and the reaping, so neither counts in the run time.
  const auto end = std::chrono::steady_clock::now();
  close(process);
  if (ready <= 0 || !HasEnded())
    throw std::runtime_error(
        ProgramFile + " did not end within " +
        std::to_string(std::chrono::ceil<std::chrono::seconds>(limit).count()) + " s");
  return end;
}

// Status is still 0 until the child is reaped, which would read here as exit status 0.
std::string TChildProgram::HowItEnded() const {
  if (WIFSIGNALED(Status)) return "signal " + std::to_string(WTERMSIG(Status));
  return "exit status " + std::to_string(WEXITSTATUS(Status));
}

bool TChildProgram::Succeeded() const { return WIFEXITED(Status) && WEXITSTATUS(Status) == 0; }

std::string TChildProgram::Output() const {
  std::ifstream output(Directory / "stdout");
  return {std::istreambuf_iterator<char>(output), std::istreambuf_iterator<char>()};
}

long TChildProgram::PeakResidentKiB() const {
  std::ifstream status("/proc/" + std::to_string(Process) + "/status");
  // A line such as "VmHWM: 10240 kB" gives 10240: the 6 skips the label, and strtol passes the
  // blanks and stops at the unit. A process that has exited no longer has this line, so read it
  // while the child runs.
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

void TChildProgram::Kill() {
  if (Reaped) return;
  kill(Process, SIGKILL);
  // A child that had already exited by itself keeps its own exit status here; the signal does not
  // replace it.
  while (waitpid(Process, &Status, 0) < 0 && errno == EINTR) {
  }
  Reaped = true;
}
