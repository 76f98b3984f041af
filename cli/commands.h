// The command words. Each takes the parsed command line and the arguments after its word,
// and returns how it ended, with its result for --json.
#pragma once

#include <QCommandLineParser>
#include <QStringList>

#include "command_context.h"
#include "command_outcome.h"

namespace zetl::cli {

TCommandEnd RunCalc(const QCommandLineParser& parser, const TOptions& options,
                    const QStringList& args, TLanguage language);
TCommandEnd RunCalibrate(const QCommandLineParser& parser, const TOptions& options,
                         const QStringList& args, TLanguage language);
// calibrate measure, for RunCalibrate.
TCommandEnd RunCalibrateMeasure(const QCommandLineParser& parser, const TOptions& options,
                                TLanguage language);
TCommandEnd RunFollow(const QCommandLineParser& parser, const TOptions& options,
                      const QStringList& args, TLanguage language);
TCommandEnd RunTune(const QCommandLineParser& parser, const TOptions& options,
                    const QStringList& args, TLanguage language);
TCommandEnd RunQsy(const QCommandLineParser& parser, const TOptions& options,
                   const QStringList& args, TLanguage language);
TCommandEnd RunSend(const QCommandLineParser& parser, const TOptions& options,
                    const QStringList& args, TLanguage language);

}  // namespace zetl::cli
