// The empty window (empty_window.cpp) with one line of text in each font face the main window
// shows: the yardstick for what drawing text at all costs a Qt program at its start
// (fontconfig, FreeType, HarfBuzz and the font files), which the empty window never pays.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace {

void AddLine(QWidget& window, const char* family, int pixelSize, bool bold) {
  QFont font(QString::fromLatin1(family));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  auto* label = new QLabel(QStringLiteral("Frekvence %1 MHz").arg(7.05), &window);
  label->setFont(font);
  window.layout()->addWidget(label);
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QWidget window;
  window.setFixedSize(791, 518);
  new QVBoxLayout(&window);
  AddLine(window, "Liberation Sans", 11, false);
  AddLine(window, "Liberation Sans", 19, true);
  AddLine(window, "Carlito", 13, false);
  AddLine(window, "Carlito", 16, true);
  window.show();
  return QApplication::exec();
}
