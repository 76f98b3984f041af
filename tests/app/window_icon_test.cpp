// The window icon compiled into the program shows exactly the pixels of the installed PNG.
#include <QImage>
#include <QtTest>

#include "window_icon.h"

namespace {

// Where the two images of one size first differ; empty when every pixel is the same. The
// images are compared by pixel, as the PNG also carries a colour space and the icon does not.
QString FirstDifference(const QImage& a, const QImage& b) {
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y))
        return QStringLiteral("(%1, %2): %3 instead of %4")
            .arg(x)
            .arg(y)
            .arg(a.pixel(x, y), 8, 16, QChar(u'0'))
            .arg(b.pixel(x, y), 8, 16, QChar(u'0'));
  return {};
}

}  // namespace

class TWindowIconTest : public QObject {
  Q_OBJECT

 private slots:
  void pixelsAreThePng() {
    QImage png;
    QVERIFY(png.load(QStringLiteral(ZETL_ICON_PNG), "PNG"));
    const QIcon icon = zetl::app::WindowIcon();
    QCOMPARE(icon.availableSizes(), QList<QSize>{png.size()});
    const auto premultiplied = QImage::Format_ARGB32_Premultiplied;
    const QString difference =
        FirstDifference(icon.pixmap(png.size()).toImage().convertToFormat(premultiplied),
                        png.convertToFormat(premultiplied));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
  }
};

QTEST_MAIN(TWindowIconTest)
#include "window_icon_test.moc"
