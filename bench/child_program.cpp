#include "child_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

extern char** environ;

namespace {

// A fresh empty directory, so the program starts with no settings file and writes nowhere
// that matters.
std::filesystem::path MakeEmptyDirectory() {
  std::string path = (std::filesystem::temp_directory_path() / "zetl-start-XXXXXX").string();
  if (mkdtemp(path.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + path);
  return path;
}

// Our environment with the display set and the Qt platform for X forced, since a test or CI
// shell may have chosen the offscreen one.
std::vector<std::string> ChildEnvironment(const std::string& display) {
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string text = *variable;
    if (!text.starts_with("DISPLAY=") && !text.starts_with("QT_QPA_PLATFORM="))
      variables.push_back(text);
  }
  variables.push_back("DISPLAY=" + display);
  variables.push_back("QT_QPA_PLATFORM=xcb");
  return variables;
}

}  // namespace

TChildProgram::TChildProgram(const std::string& program, const std::string& display)
    : ProgramFile(program), Directory(MakeEmptyDirectory()) {
  // Everything the child needs is made before the fork: after it, only system calls.
  std::vector<std::string> variables = ChildEnvironment(display);
  std::vector<char*> environment;
  for (std::string& variable : variables) environment.push_back(variable.data());
  environment.push_back(nullptr);
  char* arguments[] = {ProgramFile.data(), nullptr};
  const std::string directory = Directory.string();

  StartTime = std::chrono::steady_clock::now();
  Process = fork();
  if (Process == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (null < 0 || chdir(directory.c_str()) != 0) _exit(126);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execve(arguments[0], arguments, environment.data());
    _exit(127);
  }
  if (Process < 0) {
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
  if (!Reaped && waitpid(Process, &Status, WNOHANG) == Process) Reaped = true;
  return Reaped;
}

std::string TChildProgram::HowItEnded() const {
  if (WIFSIGNALED(Status)) return "signal " + std::to_string(WTERMSIG(Status));
  return "exit status " + std::to_string(WEXITSTATUS(Status));
}

long TChildProgram::PeakResidentKiB() const {
  std::ifstream status("/proc/" + std::to_string(Process) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

void TChildProgram::Kill() {
  if (Reaped) return;
  kill(Process, SIGKILL);
  while (waitpid(Process, &Status, 0) < 0 && errno == EINTR) {
  }
  Reaped = true;
}
