// Text between the core's UTF-8 strings and the controls' QString.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace zetl::app {

inline QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
// A C string would fit both the overload above and QString's own constructor.
inline QString Text(const char* text) { return Text(std::string_view(text)); }
inline std::string Text(const QString& text) { return text.toStdString(); }

// A clause as a sentence of its own: upper case first, a full stop last.
inline QString Sentence(QString text) {
  if (text.isEmpty()) return text;
  text[0] = text[0].toUpper();
  if (!text.endsWith(u'.')) text += u'.';
  return text;
}

}  // namespace zetl::app
