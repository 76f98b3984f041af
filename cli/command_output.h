// What a command prints: errors on standard error, results on standard output, and the exit
// status when the results could not be written.
#pragma once

#include <QString>

namespace zetl::cli {

// One line on standard error, "zetl: " and the sentence.
void PrintError(const QString& sentence);

// Keeps a closed standard input, output or error from being reused by the first file the
// command opens, which would then receive the results. Called before anything is opened.
void ReserveStandardDescriptors();

// One line of results on standard output, flushed; false when it could not be written.
bool PrintResultLine(const QString& line);

// The command's exit status once standard output is flushed: ExitOutputFailure, with the
// error printed, when results were lost (a full disk, a closed output) and the command
// had otherwise succeeded.
int FinishOutput(int status);

}  // namespace zetl::cli
