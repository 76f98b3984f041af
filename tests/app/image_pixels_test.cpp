// The images compiled into the program are exactly the pixels of their files: the window
// icon those of the installed PNG, the group box frame those of Qt's own; and with them the
// window paints without reading an image file.
#include <QFile>
#include <QImage>
#include <QtTest>

#include "image_pixels.h"
#include "window_fixture.h"
#include "window_icon.h"

namespace zetl::app {
extern const TImagePixels FusionGroupBoxPixels;
}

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

class TImagePixelsTest : public QObject {
  Q_OBJECT

 private slots:
  // First, before anything in this process reads an image: an image reader would load Qt's
  // image format plugins, and they would stay.
  void windowPaintsWithoutImageFormatPlugins() {
    const TScopedCurrentDirectory directory;
    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!window.grab().isNull());
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray libraries = maps.readAll();
    QVERIFY(libraries.contains("libQt6Widgets.so"));
    QVERIFY2(!libraries.contains("/imageformats/"), "an image file was read to paint the window");
  }

  void groupBoxFrameIsQts() {
    QImage qts;
    QVERIFY(qts.load(
        QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"), "PNG"));
    const QImage compiledIn = zetl::app::ImageOf(zetl::app::FusionGroupBoxPixels);
    QCOMPARE(compiledIn.size(), qts.size());
    const QString difference =
        FirstDifference(compiledIn, qts.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
  }

  void iconIsThePng() {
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

QTEST_MAIN(TImagePixelsTest)
#include "image_pixels_test.moc"
