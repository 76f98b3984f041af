// The language the windows speak, one value for the whole program: set at start-up, before
// the first window is built, and read by every window and group as it builds its texts.
#pragma once

#include <QString>

#include "command_status_text.h"
#include "language.h"
#include "qt_text.h"

namespace zetl::app {

TLanguage WindowLanguage();

// Sets the language; English installs the English translation compiled into the program,
// Czech removes it (the source texts are Czech). False when the translation cannot be
// loaded: the windows then stay Czech.
bool UseWindowLanguage(TLanguage language);

// The core's text in the window's language, from its Czech or its English table.
template <typename Value>
QString LocalText(const Value& value) {
  return Text(std::string(Text(value, WindowLanguage())));
}

}  // namespace zetl::app
