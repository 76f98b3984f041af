// The command words. Each takes the parsed command line and the arguments after its word,
// and returns the exit status.
#pragma once

#include <QCommandLineParser>
#include <QStringList>

#include "command_context.h"

namespace zetl::cli {

int RunCalc(const QCommandLineParser& parser, const TOptions& options, const QStringList& args,
            TLanguage language);
int RunCalibrate(const QCommandLineParser& parser, const TOptions& options, const QStringList& args,
                 TLanguage language);
int RunFollow(const QCommandLineParser& parser, const TOptions& options, const QStringList& args,
              TLanguage language);
int RunTune(const QCommandLineParser& parser, const TOptions& options, const QStringList& args,
            TLanguage language);
int RunSend(const QCommandLineParser& parser, const TOptions& options, const QStringList& args,
            TLanguage language);

}  // namespace zetl::cli
