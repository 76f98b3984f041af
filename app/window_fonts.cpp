/*
 * Sets fonts by pixel height and swaps the application font while a form's controls are made.
 */
#include "window_fonts.h"

#include <QApplication>
#include <QFont>
#include <QLabel>

#include "ui_ZETL_unit.h"

namespace zetl::app {
namespace {

QFont PixelFont(const char* family, int pixelSize, bool bold) {
  QFont font(QString::fromLatin1(family));
  // Pixels, not points, so the height does not depend on the screen's resolution setting.
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

QFont WindowFont() { return PixelFont(SansSerifFamily, 11, false); }

}  // namespace

void ApplyWindowFont(QWidget& window) { window.setFont(WindowFont()); }

void MakeControlsInWindowFont(QWidget& window, Ui::TFORM1& ui) {
  const QFont applicationFont = QApplication::font();
  QApplication::setFont(WindowFont());
  ui.setupUi(&window);
  // Put back right after setupUi, so that widgets made later start from the application font
  // again.
  QApplication::setFont(applicationFont);
}

void ApplyLabelFonts(Ui::TFORM1& ui) {
  ui.Label1->setFont(PixelFont(ArialFamily, 19, true));
  ui.Label9->setFont(PixelFont(ArialFamily, 13, false));
  ui.Label10->setFont(PixelFont(CorbelFamily, 16, true));
  ui.Label11->setFont(PixelFont(CorbelFamily, 13, false));
  ui.Label12->setFont(PixelFont(CorbelFamily, 16, true));
  ui.Label13->setFont(PixelFont(CorbelFamily, 13, false));
}

}  // namespace zetl::app
