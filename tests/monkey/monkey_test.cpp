// Thousands of random clicks, keys and texts on the real window, with zetl-sim on COM2.
// Every command is predicted beforehand from the parameter set and the controls, and
// afterwards the boxes shown, the parameter set, the bank check boxes, the held port and the
// bytes the simulator received must agree with the prediction. Nothing may crash or hang.
//
// ZETL_MONKEY_SEED repeats a run (the seed is printed); ZETL_MONKEY_ACTIONS sets how many
// actions it makes.
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QtTest>
#include <functional>
#include <optional>

#include "Serial.h"
#include "errors.h"
#include "message_loop.h"
#include "number_text.h"
#include "random_input.h"
#include "report_memo.h"
#include "simulator_process.h"
#include "tuning.h"
#include "window_fixture.h"

namespace {

// Plays a random operator against the window and holds the result against a model of each command.
// Step takes a snapshot, runs one random action in the message loop, and then chooses the check by
// the button that was clicked, not by what the action meant to do. Predictions start from the
// window as it was when the button went down, because an action may type or select before it
// presses. The simulator's bytes are read one for each expected send, so sends and reads must stay
// in step to the end of the run. Every random choice comes from the one seeded generator.
const QString FrequencyBox =
    QStringLiteral("Byla zadána špatně hodnota frekvence / Chyba zadávání");
// Box strings are compared whole with what the recorder returns, so the wording, the title and the
// " / " between them all count.
const QString ParametersBox =
    QStringLiteral("Parametry antény byly špatně zadány. / Chyba zadávání parametrů");

// The box of an error that escaped a handler: its message with the full stop the display adds.
QString EscapedErrorBox(const QString& message) { return message + QStringLiteral(". / Zetl"); }
// Carries no full stop, because its two users end it differently: for port 5 EscapedErrorBox gives
// "Port COM5 není k dispozici. / Zetl", while CheckSetProcessor adds " / Chyba".
QString PortMessage(int32_t portNumber) {
  return QStringLiteral("Port COM%1 není k dispozici").arg(portNumber);
}

// An unset or unreadable variable gives a fixed seed, so a plain run repeats itself too.
uint64_t SeedFromEnvironment() {
  bool ok = false;
  const uint64_t seed = qEnvironmentVariable("ZETL_MONKEY_SEED").toULongLong(&ok);
  return ok ? seed : 20240611;
}

// Zero, a negative count or text that is no number falls back to 5000, so the run is never empty.
int ActionsFromEnvironment() {
  bool ok = false;
  const int actions = qEnvironmentVariableIntValue("ZETL_MONKEY_ACTIONS", &ok);
  return ok && actions > 0 ? actions : 5000;
}

// What the window looked like before an action, and what the command it may trigger will do.
struct TSnapshot {
  zetl::TAntennaParameters Parameters;
  QString Ticks;
  // Kept as an address to compare, never to be dereferenced: the command may have released the
  // port by the time of the check.
  const TSerial* Port = nullptr;
  bool PortIsSimulator = false;
  QString Entry;
  int FrequencyUnit = 0;
  QString Edit2;
  QStringList AntennaNumbers;
};

// The Calculate command as the core computes it, on a copy of the parameter set.
struct TPredictedCalculation {
  std::optional<zetl::TCalculationOutcome> Outcome;  // none: an error ended it
  QString Error;
  zetl::TAntennaParameters After;
};

// Runs the core's own Calculate on a copy, so what is tested is the window's handling of the
// command and not the formulas. The entry and the unit come from the snapshot, as the controls may
// have changed since.
TPredictedCalculation PredictCalculation(const TSnapshot& before) {
  TPredictedCalculation predicted{std::nullopt, {}, before.Parameters};
  try {
    predicted.Outcome =
        zetl::Calculate(predicted.After, before.Entry.toStdString(), before.FrequencyUnit);
  } catch (const zetl::Exception& error) {
    predicted.Error = QString::fromUtf8(error.what());
    // Calculate may have changed the copy before it threw. After an error the set is expected as
    // it was, so the partly changed copy is dropped.
    predicted.After = before.Parameters;
  }
  return predicted;
}

}  // namespace

// The simulator has to run before a window opens, since the settings file points COM2 at its link,
// and the window has to go before the simulator does. Clicks, AtPress and KeyToBank describe one
// action and are cleared by Step; PortIsSimulator lasts from one Calculate to the next.
class TMonkeyTest : public TWindowTest {
  Q_OBJECT

  std::unique_ptr<TSimulatorProcess> Simulator;
  std::unique_ptr<TRandomInput> Random;

  // Clicks of the window's buttons during the current action, and the window as it was when
  // the button went down.
  QHash<QString, int> Clicks;
  std::optional<TSnapshot> AtPress;
  bool KeyToBank = false;        // a key went to a bank box, whose space bar toggles it
  bool PortIsSimulator = false;  // the held port was opened on COM2

  struct TCounts {
    int Actions = 0, Accepted = 0, Refused = 0, Errors = 0, PortErrors = 0, Applies = 0,
        SetProcessor = 0, BytesChecked = 0, Restarts = 0;
  } Counts;

  // Looks the control up in the present window at each call. A restart replaces the window, so a
  // pointer kept across actions would dangle.
  template <typename Control>
  Control* Get(const char* name) const {
    return Find<Control>(*Window, name);
  }
  bool IsBankBox(const QWidget* control) const {
    const QList<QCheckBox*> boxes = BankBoxes();
    return std::any_of(boxes.begin(), boxes.end(),
                       [control](const QCheckBox* box) { return box == control; });
  }
  // Step 0 comes first in the string, in the same form as Ticks(), so that the two can be compared
  // directly.
  static QString TicksOf(int32_t controlByte) {
    QString ticks;
    for (int k = 0; k < 8; ++k) ticks += zetl::BankStepSwitchedIn(controlByte, k) ? u'x' : u'.';
    return ticks;
  }

  // The connections belong to the buttons of one window, so every restart has to come through
  // here. A button emits pressed before clicked, which is why AtPress still shows the state before
  // the command. The lambdas keep the name as a pointer, which is fine for string literals as they
  // live for the whole run.
  void OpenTheWindow() {
    Window = OpenWindow();
    PortIsSimulator = false;
    for (const char* name : {"Button1", "Button2", "Button4", "Button5"}) {
      connect(Get<QPushButton>(name), &QPushButton::pressed, this,
              [this] { AtPress = Snapshot(); });
      connect(Get<QPushButton>(name), &QPushButton::clicked, this,
              [this, name] { ++Clicks[QString::fromLatin1(name)]; });
    }
  }

  // The values are matched to the fields of TSnapshot by position, so a field added or moved there
  // has to be moved here as well.
  TSnapshot Snapshot() const {
    return {Window->Loop.Parameters(),
            Ticks(),
            Window->Loop.HeldPort(),
            PortIsSimulator,
            Get<QLineEdit>("Edit1")->text(),
            Get<QComboBox>("ComboBox4")->currentIndex(),
            Get<QLineEdit>("Edit2")->text(),
            {Get<QLineEdit>("LabeledEdit1")->text(), Get<QLineEdit>("LabeledEdit2")->text(),
             Get<QLineEdit>("LabeledEdit3")->text()}};
  }

  // ---- the operator's actions; each returns what it did, for the failure message ----

  // Every control an action may aim at; "Ukončit program" is left alone.
  QList<QWidget*> Targets() const {
    // Hidden children are left out, and so are Qt's own inner widgets, whose names begin with
    // "qt_". Unnamed ones are skipped too, since the failure message identifies a target by its
    // name.
    QList<QWidget*> targets;
    for (QWidget* child : Window->findChildren<QWidget*>()) {
      if (child->objectName() != QLatin1String("Button5") && child->isVisible() &&
          !child->objectName().isEmpty() && !child->objectName().startsWith(u"qt_"))
        targets << child;
    }
    return targets;
  }

  // Sends one character at a time, as a keyboard does, so that non-ASCII text goes in too.
  static void Type(QWidget* control, const QString& text) {
    // Going by whole code points sends a character outside the 16-bit range as one key event;
    // going by QChar would split it into two halves.
    for (const char32_t c : text.toUcs4())
      QTest::sendKeyEvent(QTest::Click, control, Qt::Key_unknown, QString::fromUcs4(&c, 1),
                          Qt::NoModifier);
  }

  QString TypeInto(QLineEdit* edit, const QString& text) {
    // Mostly a new entry; now and then more typed onto the old one, or a correction.
    const int how = Random->Below(20);
    // Of 20 equally likely values 11 replace the entry (55 %), and 3 each (15 %) type onto it,
    // edit it with a key or set it from code.
    switch (how < 11 ? 0 : how < 14 ? 1 : how < 17 ? 2 : 3) {
      case 0:
        // Ctrl+A selects the old entry, so the first character typed replaces it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);  // replace what is there
        Type(edit, text);
        return QStringLiteral("replace %1 with \"%2\"").arg(edit->objectName(), text);
      case 1:
        Type(edit, text);
        return QStringLiteral("type \"%2\" into %1").arg(edit->objectName(), text);
      case 2: {
        static const QList<QKeyCombination> editing{Qt::Key_Backspace,
                                                    Qt::Key_Delete,
                                                    Qt::Key_Home,
                                                    Qt::Key_End,
                                                    Qt::Key_Left,
                                                    Qt::Key_Right,
                                                    Qt::ControlModifier | Qt::Key_X,
                                                    Qt::ControlModifier | Qt::Key_V,
                                                    Qt::ControlModifier | Qt::Key_Z,
                                                    Qt::ShiftModifier | Qt::Key_Home};
        const QKeyCombination key = Random->Pick(editing);
        QTest::keyClick(edit, key.key(), key.keyboardModifiers());
        return QStringLiteral("edit %1 with key %2").arg(edit->objectName()).arg(key.toCombined());
      }
      default:
        // Puts the text in without any key event: the edit emits textChanged but not textEdited, a
        // path typing does not take.
        edit->setText(text);
        return QStringLiteral("set %1 to \"%2\"").arg(edit->objectName(), text);
    }
  }

  QString EditSomething() {
    // Half of the edits go to the frequency, a tenth to the port number, and four tenths are
    // shared by the three antenna numbers.
    const int which = Random->Below(10);
    if (which < 5) return TypeInto(Get<QLineEdit>("Edit1"), Random->FrequencyText());
    if (which < 6) return TypeInto(Get<QLineEdit>("Edit2"), Random->PortText());
    const char* names[] = {"LabeledEdit1", "LabeledEdit2", "LabeledEdit3"};
    return TypeInto(Get<QLineEdit>(names[Random->Below(3)]), Random->AntennaNumberText());
  }

  QString SelectSomething() {
    const char* names[] = {"ComboBox1", "ComboBox3", "ComboBox4",
                           "ComboBox5", "ComboBox6", "ComboBox7"};
    auto* box = Get<QComboBox>(names[Random->Below(6)]);
    switch (Random->Below(3)) {
      case 0: {
        const int index = Random->Below(box->count());
        box->setCurrentIndex(index);
        return QStringLiteral("select row %1 of %2").arg(index).arg(box->objectName());
      }
      case 1: {
        // The letters and the digit reach the keyboard search of a combo box, which jumps to a row
        // that begins with them.
        static const QList<Qt::Key> keys{Qt::Key_Up,  Qt::Key_Down,   Qt::Key_Home,
                                         Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown,
                                         Qt::Key_M,   Qt::Key_H,      Qt::Key_1};
        const Qt::Key key = Random->Pick(keys);
        QTest::keyClick(box, key);
        return QStringLiteral("key %1 on %2").arg(key).arg(box->objectName());
      }
      default:
        QTest::mouseClick(box, Qt::LeftButton);  // opens the list; it is closed after the action
        return QStringLiteral("click %1").arg(box->objectName());
    }
  }

  QString TouchACheckBox() {
    // CheckBox10 gets 30 % of the touches; CheckBox1 to CheckBox9 share the rest, about 8 % each.
    // CheckBox1 is among them on purpose of the check in CheckAlways, which demands that it stays
    // disabled and unticked.
    QCheckBox* box =
        Random->Chance(0.3)
            ? Get<QCheckBox>("CheckBox10")
            : Get<QCheckBox>(qPrintable(QStringLiteral("CheckBox%1").arg(Random->Below(9) + 1)));
    if (Random->Chance(0.5)) {
      QTest::mouseClick(box, Qt::LeftButton);
      return QStringLiteral("click %1").arg(box->objectName());
    }
    // Only a key sets the flag. After a mouse click on a bank box it stays false, and Step then
    // demands that the bank did not change.
    KeyToBank = IsBankBox(box);
    QTest::keyClick(box, Qt::Key_Space);
    return QStringLiteral("space on %1").arg(box->objectName());
  }

  // What an operator mostly does: a frequency the antenna can take, then Calculate.
  QString CalculateAFrequency() {
    struct TUnitRange {
      int Index, Lowest, Highest;
    };
    // From row to row the upper end grows a thousandfold: 30, 30000, 30000000.
    static const QList<TUnitRange> units{{1, 1, 30}, {2, 30, 30000}, {3, 30, 30000000}};
    const TUnitRange& unit = Random->Pick(units);
    // The + 1 makes the upper end reachable: for 1 to 30 the draw is 0 to 29, so the number is 1
    // to 30.
    const int number = unit.Lowest + Random->Below(unit.Highest - unit.Lowest + 1);
    Get<QComboBox>("ComboBox4")->setCurrentIndex(unit.Index);
    auto* edit = Get<QLineEdit>("Edit1");
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    Type(edit, QString::number(number));
    QTest::mouseClick(Get<QPushButton>("Button1"), Qt::LeftButton);
    return QStringLiteral("calculate %1 in unit %2").arg(number).arg(unit.Index);
  }

  QString PressAButton() {
    // With 40 % going to a full calculation and 6 in 10 of the rest to Button1, that button gets
    // 0.4 + 0.6 · 0.6 = 76 % of these actions, and Button2 and Button4 get 12 % each.
    if (Random->Chance(0.4)) return CalculateAFrequency();
    const int which = Random->Below(10);
    auto* button = Get<QPushButton>(which < 6 ? "Button1" : which < 8 ? "Button2" : "Button4");
    if (Random->Chance(0.8)) {
      QTest::mouseClick(button, Qt::LeftButton);
      return QStringLiteral("click %1").arg(button->objectName());
    }
    // Space clicks a focused button; Return does so only where the button is an auto-default one.
    // Either outcome is fine, because Step goes by the clicks it counted.
    const Qt::Key key = Random->Chance(0.5) ? Qt::Key_Space : Qt::Key_Return;
    QTest::keyClick(button, key);
    return QStringLiteral("key %1 on %2").arg(key).arg(button->objectName());
  }

  QString AnyKeyAnywhere() {
    static const QList<QKeyCombination> keys{Qt::Key_Tab,
                                             Qt::Key_Backtab,
                                             Qt::Key_Escape,
                                             Qt::Key_Return,
                                             Qt::Key_Enter,
                                             Qt::Key_Space,
                                             Qt::Key_Up,
                                             Qt::Key_Down,
                                             Qt::Key_F4,
                                             Qt::Key_Delete,
                                             Qt::Key_7,
                                             Qt::Key_Period,
                                             Qt::ControlModifier | Qt::Key_A,
                                             Qt::ControlModifier | Qt::Key_C,
                                             Qt::AltModifier | Qt::Key_V,
                                             Qt::AltModifier | Qt::Key_Down};
    const QList<QWidget*> targets = Targets();
    QWidget* target = targets[Random->Below(static_cast<int>(targets.size()))];
    const QKeyCombination key = Random->Pick(keys);
    // Set for whatever key goes to a bank box, not for Space alone; it only lifts the demand for
    // an unchanged bank when no command ran.
    KeyToBank = IsBankBox(target);
    QTest::keyClick(target, key.key(), key.keyboardModifiers());
    return QStringLiteral("key %1 on %2").arg(key.toCombined()).arg(target->objectName());
  }

  // A click wherever it lands: a label, a frame, a control or nothing.
  QString ClickAnywhere() {
    const QPoint point(Random->Below(Window->width()), Random->Below(Window->height()));
    QWidget* target = Window->childAt(point);
    // childAt gives the innermost widget, so its parents are searched as well before the click is
    // let through. A spared exit still counts as an action and is still checked.
    for (QWidget* w = target; w != nullptr; w = w->parentWidget()) {
      if (w->objectName() == QLatin1String("Button5")) return QStringLiteral("(spared exit)");
    }
    if (target == nullptr) target = Window.get();
    const Qt::MouseButton button = Random->Chance(0.8) ? Qt::LeftButton : Qt::RightButton;
    // A double click would press a button twice in one action.
    if (Random->Chance(0.1) && qobject_cast<QAbstractButton*>(target) == nullptr)
      QTest::mouseDClick(target, button, {}, target->mapFrom(Window.get(), point));
    else
      QTest::mouseClick(target, button, {}, target->mapFrom(Window.get(), point));
    return QStringLiteral("click at %1,%2 on %3")
        .arg(point.x())
        .arg(point.y())
        .arg(target->objectName());
  }

  // Out of 100: 30 edits, 15 selections, 10 check boxes, 25 buttons, 10 keys and 10 clicks
  // anywhere. In a run of 5000 actions that makes about 1250 button actions.
  QString RandomAction() {
    const int which = Random->Below(100);
    if (which < 30) return EditSomething();
    if (which < 45) return SelectSomething();
    if (which < 55) return TouchACheckBox();
    if (which < 80) return PressAButton();
    if (which < 90) return AnyKeyAnywhere();
    return ClickAnywhere();
  }

  // ---- what must hold after an action ----

  // The byte the simulator must report next, if any came; "" when it matches.
  QString CheckSentByte(int32_t controlByte) {
    // When no byte comes the result is -1, which never equals a value masked to 0 to 255, so a
    // missing byte fails as a wrong one does.
    const int received = Simulator->NextByte(5000);
    // The parameter is wider than the byte on the line, so only its low eight bits are compared:
    // 339 would have to arrive as 83.
    if (received != (controlByte & 0xFF))
      return QStringLiteral("the simulator received %1 instead of %2")
          .arg(received)
          .arg(controlByte);
    ++Counts.BytesChecked;
    return {};
  }

  // Tells three endings apart. An error stops the command before the port step, so bank and port
  // stay as they were. A refused entry leaves the bank alone but still goes through the port step,
  // and with AutoSend at 1 a byte is due even then. An accepted one must also show the new ticks
  // and frequency.
  QString CheckCalculate(const TSnapshot& before, const QStringList& shown) {
    const TPredictedCalculation predicted = PredictCalculation(before);
    const auto& now = Window->Loop.Parameters();
    if (now.ControlByte != predicted.After.ControlByte)
      return QStringLiteral("ControlByte %1, expected %2")
          .arg(now.ControlByte)
          .arg(predicted.After.ControlByte);
    if (!predicted.Outcome) {  // an error ended the command before the port step
      ++Counts.Errors;
      if (shown != QStringList{EscapedErrorBox(predicted.Error)})
        return QStringLiteral("error boxes ") + shown.join(u'|');
      if (Ticks() != before.Ticks) return QStringLiteral("the bank changed on an error");
      if (Window->Loop.HeldPort() != before.Port) return QStringLiteral("the port changed");
      return {};
    }

    const bool accepted = *predicted.Outcome == zetl::TCalculationOutcome::Accepted;
    QStringList expected;
    if (accepted) {
      ++Counts.Accepted;
      if (Ticks() != TicksOf(now.ControlByte))
        return QStringLiteral("ticks %1 for ControlByte %2").arg(Ticks()).arg(now.ControlByte);
      // Exact equality is right here: both values come from the same function on the same input.
      if (now.Frequency != predicted.After.Frequency) return QStringLiteral("another frequency");
    } else {
      ++Counts.Refused;
      expected << FrequencyBox;
      if (Ticks() != before.Ticks) return QStringLiteral("the bank changed on a refused entry");
    }

    // The port step: the held port is released and the current one opened afresh.
    const int32_t portNumber = now.PortNumber;
    // The box of the port step is appended after the one for a refused entry. The lists are
    // compared in order, so the two may not be swapped.
    if (Window->Loop.HeldPort() == nullptr) {
      ++Counts.PortErrors;
      expected << EscapedErrorBox(PortMessage(portNumber));
      if (portNumber == 2) return QStringLiteral("COM2, the simulator, did not open");
    }
    if (shown != expected) return QStringLiteral("boxes ") + shown.join(u'|');
    // Recorded here because Calculate is the command that opens a port. The port number alone
    // would not do later: Apply can change it to 3 while the port opened as COM2 is still held.
    PortIsSimulator = Window->Loop.HeldPort() != nullptr && portNumber == 2;
    // Without AutoSend nothing is read. A byte sent all the same would stay queued and spoil the
    // next comparison or the final check.
    if (PortIsSimulator && now.AutoSend == 1) return CheckSentByte(now.ControlByte);
    return {};
  }

  // The antenna numbers and the port number are judged apart, so both boxes can appear, the
  // antenna one first. With "abc" as the port the box reads "'abc' is not a valid integer value. /
  // Zetl" and the port number stays as it was; a valid port is taken over even when the antenna
  // numbers are refused.
  QString CheckApply(const TSnapshot& before, const QStringList& shown) {
    ++Counts.Applies;
    QStringList expected;
    const bool numbersValid =
        std::all_of(before.AntennaNumbers.begin(), before.AntennaNumbers.end(),
                    [](const QString& text) { return zetl::IsIntegerText(text.toStdString()); });
    if (!numbersValid) expected << ParametersBox;
    const auto port = zetl::ParseIntegerText(before.Edit2.toStdString());
    if (!port)
      expected << EscapedErrorBox(
          QStringLiteral("'%1' is not a valid integer value").arg(before.Edit2));
    if (shown != expected) return QStringLiteral("apply boxes ") + shown.join(u'|');
    const int32_t portNumber = port ? *port : before.Parameters.PortNumber;
    if (Window->Loop.Parameters().PortNumber != portNumber) return QStringLiteral("port number");
    if (Window->Loop.HeldPort() != before.Port) return QStringLiteral("apply touched the port");
    return {};
  }

  // With no port held the command must show its box and ask the program to end; with one held it
  // must stay silent and keep that port. A byte is read only if the port is the simulator's, and
  // it must be the one from before the press.
  QString CheckSetProcessor(const TSnapshot& before, const QStringList& shown, TRun run) {
    ++Counts.SetProcessor;
    if (before.Port == nullptr) {  // the guarded send fails: "Chyba", and the program ends
      const QString box = PortMessage(before.Parameters.PortNumber) + QStringLiteral(" / Chyba");
      if (shown != QStringList{box})
        return QStringLiteral("set processor boxes ") + shown.join(u'|');
      if (run != TRun::QuitRequested) return QStringLiteral("the program did not end");
      return {};
    }
    if (!shown.isEmpty()) return QStringLiteral("set processor boxes ") + shown.join(u'|');
    if (Window->Loop.HeldPort() != before.Port) return QStringLiteral("the port changed");
    if (before.PortIsSimulator) return CheckSentByte(before.Parameters.ControlByte);
    return {};
  }

  // The invariants of the window whatever happened.
  QString CheckAlways() const {
    auto* disabledBox = Get<QCheckBox>("CheckBox1");
    if (disabledBox->isChecked() || disabledBox->isEnabled())
      return QStringLiteral("\"2 pF\" changed");
    auto* memo = Get<TReportMemo>("Memo1");
    if (memo->LineCount() != TReportMemo::InitialLineCount || !memo->Line(22).isEmpty())
      return QStringLiteral("the report has %1 lines").arg(memo->LineCount());
    // Override cursors are stacked in Qt, so one set without a matching restore would still be
    // there after the action.
    if (QGuiApplication::overrideCursor() != nullptr) return QStringLiteral("a cursor stays set");
    for (const char* name :
         {"ComboBox1", "ComboBox3", "ComboBox4", "ComboBox5", "ComboBox6", "ComboBox7"}) {
      auto* box = Get<QComboBox>(name);
      // findText returns the first row with the shown text, so this also fails if two rows read
      // the same or the text belongs to another row.
      if (box->currentIndex() < 0 || box->findText(box->currentText()) != box->currentIndex())
        return QStringLiteral("%1 shows \"%2\"").arg(name, box->currentText());
    }
    return {};
  }

  // One action and its checks; "" when all held.
  QString Step(QString& description) {
    // The snapshot and the clearing come before the action, so that nothing of the previous one is
    // left. The recorder is made before the loop starts, to be there for the first box.
    const TSnapshot beforeAction = Snapshot();
    Clicks.clear();
    AtPress.reset();
    KeyToBank = false;
    TBoxRecorder recorder;
    const TRun run = RunInMessageLoop([&] {
      description = RandomAction();
      // An open list is answered as an operator would: a row picked or the list dismissed.
      if (QWidget* popup = QApplication::activePopupWidget()) {
        // Keys go to the list inside the popup if it has the focus there, otherwise to the popup
        // itself.
        QWidget* list = popup->focusWidget() != nullptr ? popup->focusWidget() : popup;
        if (Random->Chance(0.5)) QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Random->Chance(0.5) ? Qt::Key_Return : Qt::Key_Escape);
        // A popup left open would take the input meant for the next action.
        if (QWidget* still = QApplication::activePopupWidget()) still->close();
      }
    });
    ++Counts.Actions;
    // Comes first, since the state of a command that did not finish proves nothing.
    if (run == TRun::Hung) return QStringLiteral("no end within 10 s");
    if (Clicks.value(QStringLiteral("Button5")) > 0) return QStringLiteral("the exit was pressed");
    const QStringList shown = recorder.Shown();
    // Without a press of one of the watched buttons AtPress is empty, and the state from before
    // the action serves.
    const TSnapshot& before = AtPress ? *AtPress : beforeAction;

    QString failure;
    if (Clicks.value(QStringLiteral("Button1")) > 0)
      failure = CheckCalculate(before, shown);
    else if (Clicks.value(QStringLiteral("Button2")) > 0)
      failure = CheckApply(before, shown);
    else if (Clicks.value(QStringLiteral("Button4")) > 0)
      failure = CheckSetProcessor(before, shown, run);
    else if (!shown.isEmpty())
      failure = QStringLiteral("boxes without a command: ") + shown.join(u'|');
    else if (Ticks() != before.Ticks && !KeyToBank)
      failure = QStringLiteral("the bank changed without a command or a key");
    if (!failure.isEmpty()) return failure;
    // Reached only after the check of the command has passed. The one accepted reason to end is
    // Button4; CheckSetProcessor has by then confirmed the box that goes with it.
    if (run == TRun::QuitRequested) {
      if (Clicks.value(QStringLiteral("Button4")) == 0) return QStringLiteral("an unasked end");
      // The program would end here; the next operator starts it again.
      ++Counts.Restarts;
      // Destroyed first: a plain assignment would build the new window while the old one was still
      // alive.
      Window.reset();
      OpenTheWindow();
      return {};
    }
    return CheckAlways();
  }

 private slots:
  // Otherwise closing the window at a restart could itself ask the application to quit, and an end
  // would no longer point to a command.
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

  void randomOperatorInput() {
    const uint64_t seed = SeedFromEnvironment();
    const int actions = ActionsFromEnvironment();
    qInfo("seed %llu (ZETL_MONKEY_SEED), %d actions (ZETL_MONKEY_ACTIONS)",
          static_cast<unsigned long long>(seed), actions);
    Random = std::make_unique<TRandomInput>(seed);

    const QString link = Directory->FilePath(QStringLiteral("sim"));
    Simulator = std::make_unique<TSimulatorProcess>(link);
    QVERIFY2(Simulator->Ready, "zetl-sim did not start");
    WriteSettingsFile("[Zarizeni]\nCOM2=" + link.toLocal8Bit() + "\n");
    OpenTheWindow();

    QElapsedTimer clock;
    clock.start();
    QStringList recent;
    for (int i = 0; i < actions; ++i) {
      QString description;
      const QString failure = Step(description);
      // Added before the verdict, so the last of the eight actions listed in a failure is the one
      // that failed.
      recent << QStringLiteral("%1: %2").arg(i).arg(description);
      if (recent.size() > 8) recent.removeFirst();
      // A failed QVERIFY2 returns from this function at once; cleanup then takes down the window
      // and the simulator.
      QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("seed %1, action %2: %3\n  after: %4")
                                                 .arg(seed)
                                                 .arg(i)
                                                 .arg(failure, recent.join("\n         "))));
    }
    // With the window gone nothing can send any more, so the read below sees whatever is left
    // over.
    Window.reset();
    QCOMPARE(Simulator->NextByte(200), -1);  // nothing sent that was not checked
    qInfo(
        "%d actions in %lld ms: %d accepted, %d refused, %d errors, %d port errors, "
        "%d applies, %d set processor, %d bytes checked, %d restarts",
        Counts.Actions, clock.elapsed(), Counts.Accepted, Counts.Refused, Counts.Errors,
        Counts.PortErrors, Counts.Applies, Counts.SetProcessor, Counts.BytesChecked,
        Counts.Restarts);
  }

  // Also runs after a failure in mid-run, when both may still exist. The window goes first, as it
  // may hold the port on the simulator; resetting an empty pointer does nothing.
  void cleanup() {
    Window.reset();
    Simulator.reset();
    TWindowTest::cleanup();
  }
};

QTEST_MAIN(TMonkeyTest)
#include "monkey_test.moc"
