// The window as it opens: every control where the layout puts it, with its text, items,
// selection and font, the frame, the tab order, the focus and the keys.
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include <cmath>

#include "antenna_parameters.h"
#include "fixed_row_combo_box.h"
#include "labeled_edit.h"
#include "report_memo.h"
#include "window_fixture.h"
#include "window_fonts.h"

// Checks the window, freshly opened before every test row, against literal tables of places,
// texts, fonts and keys. A data row's tag is normally the object name of a control, so a test
// function reads its own tag, looks the control up in the window and compares what Qt reports with
// the fetched columns. Functions without data inspect the window as a whole or drive it with keys
// and the mouse. The tests that use focus need the window to be active, which OpenWindow waits for
// but only warns about.
class TWindowLayoutTest : public TWindowTest {
  Q_OBJECT

 private slots:
  // QtTest calls init before each data row, not once per function, so a popup opened or a text
  // typed in one row cannot reach the next.
  void init() {
    // This init takes the place of the inherited one, which therefore has to be called by hand,
    // and before the window is built, so that the window opens on the prepared state.
    TWindowTest::init();  // no settings file
    Window = OpenWindow();
  }

  void control_data() {
    // The names and types here must match the QFETCH lines in control(), and each row must stream
    // its values in this order; a mismatch aborts the run instead of failing a comparison.
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");

    // Geometry is relative to the parent: Edit1 at (144, 16) in Panel1, itself at (8, 8), stands
    // at (152, 24) in the window. The texts are decoded as UTF-8 because the Czech captions do not
    // fit Latin-1.
    const auto row = [](const char* name, const char* parent, QRect geometry, const char* text) {
      QTest::newRow(name) << QString::fromLatin1(parent) << geometry << QString::fromUtf8(text);
    };
    row("Panel1", "Form1", {8, 8, 777, 57}, "");
    row("GroupBox1", "Form1", {8, 72, 337, 265}, "Výpočet");
    row("GroupBox2", "Form1", {352, 72, 241, 217}, "Parametry antény");
    row("GroupBox3", "Form1", {600, 72, 185, 217}, "Nastavení portu");
    row("GroupBox4", "Form1", {8, 344, 777, 81}, "Kapacitní řada");
    row("Panel2", "Form1", {8, 432, 777, 81}, "");
    row("Button2", "Form1", {352, 296, 433, 41}, "Změnit parametry antény a nastavení portu");
    row("Edit1", "Panel1", {144, 16, 177, 21}, "");
    row("Button1", "Panel1", {440, 8, 329, 41}, "Vypočítat kapacitu obvodu");
    row("Memo1", "GroupBox1", {8, 16, 321, 241}, "");
    row("LabeledEdit1", "GroupBox2", {16, 40, 121, 21}, "47");
    row("LabeledEdit2", "GroupBox2", {16, 88, 121, 21}, "4");
    row("LabeledEdit3", "GroupBox2", {16, 136, 121, 21}, "0");
    row("Edit2", "GroupBox3", {48, 40, 105, 21}, "2");
    row("CheckBox10", "GroupBox3", {16, 136, 145, 17}, "Automatické odeslání dat");
    row("CheckBox1", "GroupBox4", {16, 40, 57, 17}, "2 pF");
    row("CheckBox2", "GroupBox4", {64, 40, 57, 17}, "4 pF");
    row("CheckBox3", "GroupBox4", {112, 40, 57, 17}, "8 pF");
    row("CheckBox4", "GroupBox4", {160, 40, 57, 17}, "16 pF");
    row("CheckBox5", "GroupBox4", {216, 40, 57, 17}, "32 pF");
    row("CheckBox6", "GroupBox4", {272, 40, 57, 17}, "64 pF");
    row("CheckBox7", "GroupBox4", {328, 40, 57, 17}, "128 pF");
    row("CheckBox8", "GroupBox4", {392, 40, 57, 17}, "256 pF");
    row("CheckBox9", "GroupBox4", {456, 40, 57, 17}, "512 pF");
    row("Button4", "GroupBox4", {552, 24, 209, 41}, "Nastavit procesor");
    row("Button5", "Panel2", {552, 16, 209, 49}, "Ukončit program");
  }
  void control() {
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    // Find would end the whole program through qFatal on a missing control; a plain findChild lets
    // just this row fail.
    auto* control = Window->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), geometry);
    // The text column is compared according to the kind of control: a caption for push buttons and
    // check boxes, a title for group boxes, the content for entries. Panels and the memo match
    // none of these casts, so their empty text in the table is not checked here.
    if (auto* button = qobject_cast<QAbstractButton*>(control)) QCOMPARE(button->text(), text);
    if (auto* group = qobject_cast<QGroupBox*>(control)) QCOMPARE(group->title(), text);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) QCOMPARE(edit->text(), text);
    // Memo1 is a QFrame too, through QPlainTextEdit, so the name has to narrow this check to the
    // panels.
    if (auto* frame = qobject_cast<QFrame*>(control); frame && name.startsWith("Panel")) {
      QCOMPARE(frame->frameShape(), QFrame::Panel);
      QCOMPARE(frame->frameShadow(), QFrame::Raised);
      QCOMPARE(frame->lineWidth(), 1);
    }
    if (auto* push = qobject_cast<QPushButton*>(control)) QVERIFY(!push->isDefault());
  }

  // Labels size themselves to their text; the place is the layout's.
  void label_data() {
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QString>("text");
    const auto row = [](const char* name, const char* parent, QPoint position, const char* text) {
      QTest::newRow(name) << QString::fromLatin1(parent) << position << QString::fromUtf8(text);
    };
    row("Label1", "Panel1", {16, 16}, "Frekvence:");
    row("Label6", "GroupBox2", {16, 168}, "Materiál vodiče cívky:");
    row("Label7", "GroupBox3", {16, 40}, "COM:");
    row("Label8", "GroupBox3", {16, 72}, "Přenosová rychlost:");
    row("Label9", "GroupBox3", {160, 88}, "Bd");
    row("Label10", "Panel2", {8, 8}, "Bakalářská práce: ");
    row("Label11", "Panel2", {128, 32}, "Elektronicky laděná magnetická smyčková anténa");
    row("Label12", "Panel2", {8, 40}, "Autor:");
    row("Label13", "Panel2", {64, 56}, "Vývojáři ZETL pro Linux");
  }
  void label() {
    QFETCH(QString, parent);
    QFETCH(QPoint, position);
    QFETCH(QString, text);
    auto* label = Find<QLabel>(*Window, QTest::currentDataTag());
    QCOMPARE(label->parentWidget()->objectName(), parent);
    QCOMPARE(label->pos(), position);
    QCOMPARE(label->text(), text);
    // Fails when a label is stretched or cut off, for example after a change of text or font
    // without a new size.
    QCOMPARE(label->size(), label->sizeHint());
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);
  }

  void labeledEditLabel_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("LabeledEdit1") << QStringLiteral("Průměr cívky:");
    QTest::newRow("LabeledEdit2") << QStringLiteral("Průměr vodiče cívky:");
    QTest::newRow("LabeledEdit3") << QStringLiteral("Základní / parazitní kapacita");
  }
  void labeledEditLabel() {
    QFETCH(QString, text);
    auto* edit = Find<TLabeledEdit>(*Window, QTest::currentDataTag());
    const QLabel* label = edit->EditLabel();
    QCOMPARE(label->text(), text);
    // The label is a sibling of the entry, not its child. Both positions are thus in the same
    // coordinates, which the comparisons below depend on.
    QCOMPARE(label->parentWidget(), edit->parentWidget());
    QCOMPARE(label->height(), 13);
    // QRect::bottom() is the last row inside the rectangle, top + height - 1, so the 1 is added to
    // reach the first row below the label. From there LabelSpacing must lead exactly to the top of
    // the entry.
    QCOMPARE(label->geometry().bottom() + 1 + TLabeledEdit::LabelSpacing, edit->y());
    QCOMPARE(label->x(), edit->x());
    QCOMPARE(label->buddy(), edit);
    QCOMPARE(edit->accessibleName(), text);
    QVERIFY(label->isVisible());
  }

  void selector_data() {
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("rowHeight");
    // Shared by ComboBox5 and ComboBox6, which differ in the row selected: 2 is cm for the coil, 3
    // is mm for its wire.
    const QStringList lengths{"m", "dm", "cm", "mm"};
    QTest::newRow("ComboBox4") << "Panel1" << QRect(328, 16, 73, 22)
                               << QStringList{"GHz", "MHz", "kHz", "Hz"} << 1 << 16;
    QTest::newRow("ComboBox5") << "GroupBox2" << QRect(152, 40, 73, 22) << lengths << 2 << 16;
    QTest::newRow("ComboBox6") << "GroupBox2" << QRect(152, 88, 73, 22) << lengths << 3 << 16;
    QTest::newRow("ComboBox7") << "GroupBox2" << QRect(152, 136, 73, 22)
                               << QStringList{"F", "mF", "uF", "nF", "pF"} << 4 << 16;
    QTest::newRow("ComboBox1") << "GroupBox2" << QRect(16, 184, 209, 19)
                               << QStringList{QStringLiteral("Měď"), QStringLiteral("Hliník")} << 0
                               << 13;
    // Row 7, counted from 0, is 9600. With ten rows and at most eight visible, this list has to
    // scroll.
    QTest::newRow("ComboBox3") << "GroupBox3" << QRect(16, 88, 137, 19)
                               << QStringList{"110",  "150",  "300",  "600",   "1200",
                                              "2400", "4800", "9600", "19200", "115200"}
                               << 7 << 13;
  }
  void selector() {
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QStringList, items);
    QFETCH(int, selected);
    QFETCH(int, rowHeight);
    auto* box = Find<TFixedRowComboBox>(*Window, QTest::currentDataTag());
    QCOMPARE(box->parentWidget()->objectName(), parent);
    QCOMPARE(box->geometry(), geometry);
    QStringList shown;
    for (int i = 0; i < box->count(); ++i) shown << box->itemText(i);
    QCOMPARE(shown, items);
    QCOMPARE(box->currentIndex(), selected);
    QVERIFY(!box->isEditable());
    QCOMPARE(box->maxVisibleItems(), 8);
    // Ties the height of the closed box to its row height. The table has 22 for rows of 16 and 19
    // for rows of 13, so both kinds leave 6 for FrameHeight; a change of that constant needs new
    // geometry in selector_data.
    QCOMPARE(box->height(), rowHeight + TFixedRowComboBox::FrameHeight);
    // The row height is taken from the list while it is open, and the list is closed again before
    // the test goes on.
    box->showPopup();
    QCOMPARE(box->view()->sizeHintForRow(0), rowHeight);
    box->hidePopup();
    QVERIFY(!box->accessibleName().isEmpty());
  }

  // The rows the controller selects by index are the rows the operator sees.
  void selectorRowsAreTheCoresTables_data() {
    QTest::addColumn<QStringList>("table");
    // Generic so that it accepts each of the core's tables whatever its array type. The size is
    // passed along because a string_view need not end in a zero.
    const auto texts = [](const auto& items) {
      QStringList list;
      for (const std::string_view item : items)
        list << QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size()));
      return list;
    };
    QTest::newRow("ComboBox4") << texts(zetl::FrequencyUnitItems);
    QTest::newRow("ComboBox5") << texts(zetl::LengthUnitItems);
    QTest::newRow("ComboBox6") << texts(zetl::LengthUnitItems);
    QTest::newRow("ComboBox7") << texts(zetl::CapacitanceUnitItems);
    QTest::newRow("ComboBox1") << texts(zetl::MaterialItems);
  }
  void selectorRowsAreTheCoresTables() {
    QFETCH(QStringList, table);
    auto* box = Find<QComboBox>(*Window, QTest::currentDataTag());
    QStringList shown;
    for (int i = 0; i < box->count(); ++i) shown << box->itemText(i);
    QCOMPARE(shown, table);
  }

  // Each bank box's caption is the weight of the bit it shows.
  void bankCaptionsAreTheWeights() {
    const auto& weights = Window->Loop.Parameters().BankWeights;
    for (int k = 0; k < 8; ++k) {
      // Weight k belongs to CheckBox k + 2: index 0 is CheckBox2 with 4 pF, index 7 is CheckBox9
      // with 512 pF. CheckBox1 has no weight in this loop.
      auto* box = Find<QCheckBox>(*Window, qPrintable(QStringLiteral("CheckBox%1").arg(k + 2)));
      // The weights are in farads, so 4e-12 times 1e12 gives the 4 of "4 pF". Rounding is needed
      // because the product may land a hair beside the whole number, which truncation would turn
      // into 3.
      QCOMPARE(box->text(), QStringLiteral("%1 pF").arg(std::lround(weights[size_t(k)] * 1e12)));
    }
  }

  void reportAreaAndBank() {
    auto* memo = Find<TReportMemo>(*Window, "Memo1");
    QCOMPARE(memo->LineCount(), 23);
    // The text is 23 line ends and nothing else: 23 empty lines, each closed, with an empty block
    // after the last that LineCount does not count.
    QCOMPARE(memo->toPlainText(), QString(23, u'\n'));
    QVERIFY(memo->isReadOnly());
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(memo->verticalScrollBar()->isVisible());
    QCOMPARE(memo->accessibleName(), QStringLiteral("Výpočet"));

    for (int i = 1; i <= 9; ++i) {
      auto* box = Find<QCheckBox>(*Window, qPrintable(QStringLiteral("CheckBox%1").arg(i)));
      QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
      // Only the first box is disabled, which is also why tabOrder has no stop at CheckBox1.
      QCOMPARE(box->isEnabled(), i != 1);
      QCOMPARE(box->accessibleDescription(), QStringLiteral("Kapacitní řada"));
    }
    QVERIFY(Find<QCheckBox>(*Window, "CheckBox10")->isChecked());  // AutoSend 1 by default

    // The bank is painted in the menu-bar colour; the buttons keep their face.
    auto* bank = Find<QGroupBox>(*Window, "GroupBox4");
    // Without this flag a child widget does not fill its background, and the palette colour
    // compared next would not show.
    QVERIFY(bank->autoFillBackground());
    QCOMPARE(bank->palette().color(QPalette::Window),
             QApplication::palette("QMenuBar").color(QPalette::Window));
    // Child widgets inherit palette changes, so colouring the group through more than its Window
    // role could tint the button as well.
    QCOMPARE(Find<QPushButton>(*Window, "Button4")->palette().color(QPalette::Button),
             Window->palette().color(QPalette::Button));
  }

  void frame() {
    QCOMPARE(Window->pos(), QPoint(216, 49));
    // Equal minimum and maximum sizes keep the operator from resizing the window, which the fixed
    // positions require. The outermost controls end at x 785 and y 513, just inside 791 by 518.
    QCOMPARE(Window->size(), QSize(791, 518));
    QCOMPARE(Window->minimumSize(), QSize(791, 518));
    QCOMPARE(Window->maximumSize(), QSize(791, 518));
    const Qt::WindowFlags flags = Window->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(Window->windowTitle(), "ZETL " + Find<QLabel>(*Window, "Label11")->text());
    QCOMPARE(Window->windowIcon().availableSizes(), QList<QSize>{QSize(32, 32)});
    QCOMPARE(Form1, Window.get());
  }

  // The fonts must resolve to installed families, not to whatever fontconfig falls back on.
  void font_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    const QString sans = QString::fromLatin1(zetl::app::SansSerifFamily);
    const QString corbel = QString::fromLatin1(zetl::app::CorbelFamily);
    QTest::newRow("Form1") << sans << 11 << false;
    QTest::newRow("Edit1") << sans << 11 << false;
    QTest::newRow("Memo1") << sans << 11 << false;
    QTest::newRow("Label6") << sans << 11 << false;
    QTest::newRow("Label1") << QString::fromLatin1(zetl::app::ArialFamily) << 19 << true;
    QTest::newRow("Label9") << QString::fromLatin1(zetl::app::ArialFamily) << 13 << false;
    QTest::newRow("Label10") << corbel << 16 << true;
    QTest::newRow("Label11") << corbel << 13 << false;
    QTest::newRow("Label12") << corbel << 16 << true;
    QTest::newRow("Label13") << corbel << 13 << false;
  }
  void font() {
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    // findChild searches below the window and does not return the window itself, so Form1 needs
    // its own case.
    const QWidget* widget = name == "Form1" ? Window.get() : Window->findChild<QWidget*>(name);
    QVERIFY(widget != nullptr);
    // QFontInfo tells which font is really used; widget->font() would only repeat the family that
    // was asked for, even if it is not installed.
    const QFontInfo info(widget->font());
    QCOMPARE(info.family(), family);
    QCOMPARE(info.pixelSize(), pixelSize);
    QCOMPARE(info.bold(), bold);
  }

  void focusAtOpening() {
    QCOMPARE(QApplication::focusWidget(), Find<QLineEdit>(*Window, "Edit1"));
  }

  void tabOrder() {
    // Starts from Edit1, which has the focus at opening, and ends with it, so the 25 steps also
    // prove that the chain closes.
    const QStringList expected{
        "Button1",      "ComboBox4",  "Memo1",     "LabeledEdit1", "LabeledEdit2",
        "LabeledEdit3", "ComboBox1",  "ComboBox5", "ComboBox6",    "ComboBox7",
        "ComboBox3",    "CheckBox10", "Edit2",     "Button4",      "CheckBox2",
        "CheckBox3",    "CheckBox4",  "CheckBox5", "CheckBox6",    "CheckBox7",
        "CheckBox8",    "CheckBox9",  "Button5",   "Button2",      "Edit1"};
    QStringList visited;
    for (qsizetype i = 0; i < expected.size(); ++i) {
      // keyClick sends the key to the widget it is given, so the focused widget must be asked for
      // anew at each step.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, expected);
  }

  // Only a focused button takes Enter; Enter in the entry and Esc do nothing.
  void keysThatDoNothing() {
    TBoxRecorder recorder;
    auto* entry = Find<QLineEdit>(*Window, "Edit1");
    // A number is typed first, so that Enter would have something to calculate with if it did
    // trigger a calculation.
    QTest::keyClicks(entry, "7");
    QTest::keyClick(entry, Qt::Key_Return);
    QTest::keyClick(entry, Qt::Key_Enter);
    QTest::keyClick(entry, Qt::Key_Escape);
    // The recorder looks every 5 ms, so 20 ms give it time to notice a box that opens only after
    // the key has been handled.
    QTest::qWait(20);
    QVERIFY(recorder.Boxes.isEmpty());
    QCOMPARE(Find<TReportMemo>(*Window, "Memo1")->Line(0), QString());
    QVERIFY(Window->isVisible());
    // The typed 7 must still be in the entry alone, not taken over into the loop's parameters.
    QCOMPARE(Window->Loop.Parameters().Frequency, 0.0);
  }

  void noAccelerators() {
    // In a button's text "&" makes the next letter an Alt shortcut, and in a label with a buddy it
    // does the same.
    for (const QAbstractButton* button : Window->findChildren<QAbstractButton*>())
      QVERIFY2(!button->text().contains(u'&'), qPrintable(button->objectName()));
    for (const QLabel* label : Window->findChildren<QLabel*>())
      QVERIFY2(!label->text().contains(u'&'), qPrintable(label->objectName()));
  }

  void screenReaderNames_data() {
    QTest::addColumn<QString>("accessibleName");
    QTest::newRow("Edit1") << QStringLiteral("Frekvence:");
    QTest::newRow("Edit2") << QStringLiteral("COM:");
    QTest::newRow("ComboBox1") << QStringLiteral("Materiál vodiče cívky:");
    QTest::newRow("ComboBox3") << QStringLiteral("Přenosová rychlost:");
  }
  void screenReaderNames() {
    QFETCH(QString, accessibleName);
    const auto* control = Find<QWidget>(*Window, QTest::currentDataTag());
    QCOMPARE(control->accessibleName(), accessibleName);
    bool hasBuddyLabel = false;
    // Any one label is enough. The accessible name alone would pass without it, but the buddy link
    // is what ties the visible label to the control.
    for (const QLabel* label : Window->findChildren<QLabel*>())
      hasBuddyLabel |= label->buddy() == control;
    QVERIFY(hasBuddyLabel);
  }

  void exitClosesTheWindow() {
    QTest::mouseClick(Find<QPushButton>(*Window, "Button5"), Qt::LeftButton);
    QVERIFY(!Window->isVisible());
    // The name is relative, so it is the current directory that must hold no such file after the
    // exit.
    QVERIFY(!QFile::exists(QStringLiteral("nastaveni.ini")));  // nothing is saved at exit
  }
};

// Widgets need the QApplication that QTEST_MAIN creates. The moc file is included below because
// the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TWindowLayoutTest)
#include "window_layout_test.moc"
