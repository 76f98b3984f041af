/*
 * Holds the program's current language and the single translator that turns the Czech source texts
 * into English.
 */
#include "window_language.h"

#include <QCoreApplication>
#include <QTranslator>

namespace zetl::app {
namespace {

TLanguage Current = TLanguage::Czech;

QTranslator& English() {
  static QTranslator translator;
  return translator;
}

}  // namespace

TLanguage WindowLanguage() { return Current; }

bool UseWindowLanguage(TLanguage language) {
  QCoreApplication::removeTranslator(&English());
  // Czech is set before the load is tried, so after a failure the value still matches the texts.
  Current = TLanguage::Czech;
  if (language == TLanguage::Czech) return true;
  // Embedded by qt_add_translations under the resource prefix /i18n.
  if (!English().load(QStringLiteral(":/i18n/zetl_en.qm"))) return false;
  QCoreApplication::installTranslator(&English());
  Current = language;
  return true;
}

}  // namespace zetl::app
