// The command words. Each takes the parsed command line and the arguments after its word,
// and returns the exit status.
#pragma once

#include <QCommandLineParser>
#include <QStringList>

#include "command_context.h"

namespace zetl::cli {

int RunCalc(const QCommandLineParser& parser, const TOptions& options, const QStringList& args);
int RunCalibrate(const QCommandLineParser& parser, const TOptions& options,
                 const QStringList& args);
int RunFollow(const QCommandLineParser& parser, const TOptions& options, const QStringList& args);
int RunTune(const QCommandLineParser& parser, const TOptions& options, const QStringList& args);
int RunSend(const QCommandLineParser& parser, const TOptions& options, const QStringList& args);

}  // namespace zetl::cli
