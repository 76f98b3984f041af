/*
 * Carries SIGINT and SIGTERM from the handler to the event loop through a pipe. The pipe and the
 * previous handlers are globals, since a handler gets no object, and so only one TStopSignals can
 * exist at a time.
 */
#include "stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

namespace zetl::cli {

namespace {

int Pipe[2] = {-1, -1};
struct sigaction Previous[2];
constexpr int Handled[2] = {SIGINT, SIGTERM};

extern "C" void OnStopSignal(int signalNumber) {
  // The write may change errno under the code that the signal interrupted.
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signalNumber);
  // A full pipe already holds a signal: nothing more to say.
  [[maybe_unused]] const ssize_t written = ::write(Pipe[1], &number, 1);
  errno = saved;
}

}  // namespace

TStopSignals::TStopSignals(QObject* parent) : QObject(parent) {
  if (Pipe[0] >= 0) throw std::logic_error("TStopSignals: one at a time");
  // Non-blocking on both ends: the handler cannot hang on a full pipe, and Take's loop stops at an
  // empty one.
  if (::pipe2(Pipe, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("TStopSignals: no pipe");
  Notifier_ = std::make_unique<QSocketNotifier>(Pipe[0], QSocketNotifier::Read);
  connect(Notifier_.get(), &QSocketNotifier::activated, this, &TStopSignals::Take);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < 2; ++i) ::sigaction(Handled[i], &action, &Previous[i]);
}

TStopSignals::~TStopSignals() {
  // Handlers go back first, so none writes to a closed pipe.
  for (int i = 0; i < 2; ++i) ::sigaction(Handled[i], &Previous[i], nullptr);
  Notifier_.reset();
  ::close(Pipe[0]);
  ::close(Pipe[1]);
  Pipe[0] = Pipe[1] = -1;
}

void TStopSignals::Take() {
  unsigned char number = 0;
  // SIGINT followed by SIGTERM empties the pipe but emits Caught once, for SIGINT.
  while (::read(Pipe[0], &number, 1) == 1)
    if (Received_ == 0) {
      Received_ = number;
      emit Caught(number);
    }
}

}  // namespace zetl::cli
