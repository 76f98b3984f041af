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

}  // namespace zetl::app
