// One Calculate press to the byte on the line: Button1Click with an accepted 7 MHz entry,
// from the press to the byte read on the pseudo-terminal's master side, beside the floor:
// opening the same terminal, setting it raw 8N1, writing one byte and closing it with plain
// system calls. Prints the ratio after the usual table.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <QFile>
#include <QLineEdit>
#include <cstdint>
#include <memory>
#include <string>

#include "ZETL_unit.h"
#include "processor_line.h"
#include "raw_line.h"
#include "window_benchmark_main.h"

namespace {

constexpr int SevenMegahertzByte = 0x55;

void BM_PressToByte(benchmark::State& state) {
  TLine line;
  if (!line.Ready()) return state.SkipWithError("no pseudo-terminal");
  QFile settings(QStringLiteral("nastaveni.ini"));
  if (!settings.open(QIODevice::WriteOnly) ||
      settings.write("[Zarizeni]\nCOM2=" + QByteArray::fromStdString(line.SlavePath) + "\n") < 0)
    return state.SkipWithError("the settings file cannot be written");
  settings.close();

  auto window = std::make_unique<TForm1>();
  window->show();
  window->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("7"));
  QCoreApplication::processEvents();

  for (auto _ : state) {
    try {
      window->Button1Click();  // called directly: a port error comes here, not in a box
    } catch (const std::exception& error) {
      state.SkipWithError(error.what());
      break;
    }
    if (line.ReadByte() != SevenMegahertzByte) {
      state.SkipWithError("the control byte did not arrive");
      break;
    }
    // What the press left for the message loop, as the program would run it next.
    state.PauseTiming();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PressToByte)->Unit(benchmark::kMicrosecond);

// The floor: what any program must do to get one byte onto a freshly opened raw 8N1 line.
void BM_PlainOpenConfigureWrite(benchmark::State& state) {
  TLine line;
  if (!line.Ready()) return state.SkipWithError("no pseudo-terminal");
  const uint8_t byte = SevenMegahertzByte;
  for (auto _ : state) {
    const int fd = OpenRaw8N1(line.SlavePath);
    const bool written = ::write(fd, &byte, 1) == 1;
    ::close(fd);
    if (!written || line.ReadByte() != SevenMegahertzByte) {
      state.SkipWithError("the byte did not arrive");
      break;
    }
  }
}
BENCHMARK(BM_PlainOpenConfigureWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return RunWindowBenchmarks(argc, argv, "press to byte", "BM_PressToByte",
                             "BM_PlainOpenConfigureWrite");
}
