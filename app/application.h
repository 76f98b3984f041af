// The application object's services that the window relies on: the program's title, the
// error box, the display of errors that escape a handler, and ending the program on request.
#pragma once

#include <QString>
#include <exception>

namespace zetl::app {

// The program file's name without its folder, cut before the first ".", the first
// character upper case and the rest lower case: "/usr/bin/zetl" gives "Zetl".
QString TitleFromProgramFile(const QString& programFile);
// The title of this process, from its own program file.
QString ApplicationTitle();

// The error box: modal for the whole application, error icon, one OK button, the text
// shown as plain text, and below it the detail (why, what to do) when there is one. Returns
// when the operator has closed it; the control that had the keyboard focus has it again.
void MessageBox(const QString& text, const QString& caption, const QString& detail = {});

// The message as the display of errors shows it: a full stop is added unless the message
// is empty or its last character's code is 46 (".") or below.
QString UnhandledErrorText(const QString& message);
// Shows an error that escaped a handler in the error box, captioned with the title.
void ShowException(const std::exception& error);
// The same for an error's message that a command reported, with its detail below it.
void ShowError(const QString& message, const QString& detail = {});

// Asks the message loop to end once the running handler has returned; exit code 0.
void Terminate();

// Runs one handler. An error that escapes it is shown, the rest of the handler does not
// run, and the program goes on.
template <typename Handler>
void Guard(Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

}  // namespace zetl::app
