/*
 * Writes errors to stderr and results to stdout, and turns lost results into an exit status.
 */
#include "command_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <QTextStream>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "exit_status.h"

namespace zetl::cli {

void PrintError(const QString& sentence) { QTextStream(stderr) << "zetl: " << sentence << "\n"; }

// open returns the lowest free descriptor, so going upwards puts /dev/null exactly on each closed
// one.
void ReserveStandardDescriptors() {
  // Read-only, so that a write to a closed standard output still fails as it would have.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) ::open("/dev/null", O_RDONLY);
}

bool PrintResultLine(const QString& line) {
  QTextStream(stdout) << line << "\n";
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

int FinishOutput(int status) {
  const bool flushed = std::fflush(stdout) == 0;
  // Saved at once, before a later call can change errno.
  const int error = errno;
  if (flushed && std::ferror(stdout) == 0) return status;
  PrintError(flushed ? QStringLiteral("The results could not be written to standard output.")
                     : QStringLiteral("The results could not be written to standard output: ") +
                           QString::fromLocal8Bit(std::strerror(error)) + ".");
  // A command's own failure is kept: 5 stays 5, while 0 becomes 7.
  return status == ExitDone ? ExitOutputFailure : status;
}

}  // namespace zetl::cli
