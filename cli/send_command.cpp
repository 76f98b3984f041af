// zetl send BYTE: one switch pattern to the configured port, for testing the wiring.
#include "commands.h"

namespace zetl::cli {

TCommandEnd RunSend(const QCommandLineParser& parser, const TOptions& options,
                    const QStringList& args, TLanguage language) {
  if (args.size() != 1) {
    PrintError(QStringLiteral("send takes one BYTE. See zetl --help."));
    return TOutcome::Usage;
  }
  const std::optional<int32_t> byte = ParseByte(args.first().toStdString());
  if (!byte) {
    PrintError("'" + args.first() + "' is no byte: give 0 to 255, or 0x00 to 0xff.");
    return TOutcome::Usage;
  }
  TLoopController loop;
  TStartupFill fill;
  if (!LoadLoop(loop, SettingsPath(parser, options), fill)) return TOutcome::SettingsUnreadable;
  loop.SetControlByte(*byte);
  return SendOnConfiguredPort(loop, language);
}

}  // namespace zetl::cli
