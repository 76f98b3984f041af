// zetl send BYTE: one switch pattern to the configured port, for testing the wiring.
#include <charconv>
#include <optional>

#include "commands.h"
#include "exit_status.h"

namespace zetl::cli {

namespace {

// 0 to 255 in decimal, or 0x00 to 0xff.
std::optional<int32_t> ParseByte(const std::string& text) {
  int base = 10;
  std::string_view digits = text;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  int32_t value = -1;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || value < 0 ||
      value > 255)
    return std::nullopt;
  return value;
}

}  // namespace

int RunSend(const QCommandLineParser& parser, const TOptions& options, const QStringList& args) {
  if (args.size() != 1) {
    PrintError(QStringLiteral("send takes one BYTE. See zetl --help."));
    return ExitUsage;
  }
  const std::optional<int32_t> byte = ParseByte(args.first().toStdString());
  if (!byte) {
    PrintError("'" + args.first() + "' is no byte: give 0 to 255, or 0x00 to 0xff.");
    return ExitUsage;
  }
  TLoopController loop;
  TStartupFill fill;
  if (!LoadLoop(loop, SettingsPath(parser, options), fill)) return ExitUsage;
  loop.SetControlByte(*byte);
  return SendOnConfiguredPort(loop);
}

}  // namespace zetl::cli
