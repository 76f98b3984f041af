#include "ZETL_unit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <string>

#include "application.h"
#include "bank_measurer.h"
#include "file_fault_text.h"
#include "follow_group.h"
#include "frequency_text.h"
#include "ini_file.h"
#include "language_group.h"
#include "loop_follower.h"
#include "measure_group.h"
#include "number_text.h"
#include "qt_text.h"
#include "report.h"
#include "resonance_searcher.h"
#include "rig_action.h"
#include "rig_link.h"
#include "rig_move_group.h"
#include "search_group.h"
#include "settings.h"
#include "settings_watch.h"
#include "tuning.h"
#include "tuning_window.h"
#include "window_language.h"
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"  // setupUi's parameter is named after the window
#include "ui_ZETL_unit.h"
#pragma GCC diagnostic pop
#include "style_pixmaps.h"
#include "window_fonts.h"
#include "window_icon.h"

TForm1* Form1 = nullptr;

using zetl::app::Text;

namespace {

// Where the window opens; the layout file records it, but only its size is loaded from it.
constexpr QPoint WindowPosition{216, 49};

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent),
      ui(std::make_unique<Ui::TFORM1>()),
      Rig(std::make_unique<zetl::TRigLink>()),
      Following(std::make_unique<zetl::TLoopFollower>(Loop, *Rig)),
      LineListening(
          Loop.ListenToLine([this](const zetl::TLineByte& byte) { ShowLineByte(byte); })) {
  Form1 = this;  // set before anything else, so code run while building finds the window
  zetl::app::ApplyWindowFont(*this);
  zetl::app::MakeControlsInWindowFont(*this, *ui);
  SetUpFrame();
  zetl::app::PutStylePixmapsInCache();
  zetl::app::ApplyLabelFonts(*ui);
  for (QLabel* label : findChildren<QLabel*>()) label->adjustSize();
  PaintBankInMenuBarColour();
  NameForScreenReaders();
  ConnectEvents();
  OfferTuningWindow();
  ui->Edit1->setFocus();
  zetl::app::Guard([this] { FormCreate(); });
  StartFollowing();
  WatchSettings();
}

TForm1::~TForm1() {
  Tuning.reset();
  Measurer.reset();
  Searcher.reset();
  Following.reset();
  Rig.reset();
  hide();
  zetl::app::Guard([this] { FormDestroy(); });
  if (Form1 == this) Form1 = nullptr;
}

// The window closes once the predicted byte is back, at most KeyedGiveUp later while the rig
// transmits; the message loop runs on meanwhile.
void TForm1::closeEvent(QCloseEvent* event) {
  if (Searcher && Searcher->Running()) {
    Searcher->Interrupt();
    if (Searcher->Running()) {
      connect(Searcher.get(), &zetl::TResonanceSearcher::Finished, this, &QWidget::close,
              static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
      event->ignore();
      return;
    }
  }
  QWidget::closeEvent(event);
}

void TForm1::SetUpFrame() {
  // A fixed single border with system menu, minimise and close, and no maximise.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(size());
  move(WindowPosition);
  setWindowIcon(zetl::app::WindowIcon());
}

void TForm1::PaintBankInMenuBarColour() {
  // The platform's menu-bar colour is the window colour of the menu bar's palette. The
  // bank boxes are transparent and show it; the buttons paint their own face.
  QPalette palette = ui->GroupBox4->palette();
  palette.setColor(QPalette::Window, QApplication::palette("QMenuBar").color(QPalette::Window));
  ui->GroupBox4->setPalette(palette);
  ui->GroupBox4->setAutoFillBackground(true);
}

void TForm1::NameForScreenReaders() {
  const auto name = [](QWidget* control, QLabel* label) {
    label->setBuddy(control);
    control->setAccessibleName(label->text());
  };
  name(ui->Edit1, ui->Label1);
  name(ui->ComboBox1, ui->Label6);
  name(ui->Edit2, ui->Label7);
  name(ui->ComboBox3, ui->Label8);
  ui->ComboBox4->setAccessibleName(tr("Jednotka frekvence"));
  ui->ComboBox5->setAccessibleName(tr("Jednotka průměru cívky"));
  ui->ComboBox6->setAccessibleName(tr("Jednotka průměru vodiče cívky"));
  ui->ComboBox7->setAccessibleName(tr("Jednotka základní / parazitní kapacity"));
  ui->Memo1->setAccessibleName(ui->GroupBox1->title());
  for (QCheckBox* box : BankBoxes()) box->setAccessibleDescription(ui->GroupBox4->title());
  ui->CheckBox1->setAccessibleDescription(ui->GroupBox4->title());
}

void TForm1::ConnectEvents() {
  const auto guarded = [this](void (TForm1::*handler)()) {
    return [this, handler] { zetl::app::Guard([this, handler] { (this->*handler)(); }); };
  };
  connect(ui->Button1, &QPushButton::clicked, this, guarded(&TForm1::Button1Click));
  connect(ui->Button2, &QPushButton::clicked, this, guarded(&TForm1::Button2Click));
  connect(ui->Button4, &QPushButton::clicked, this, guarded(&TForm1::Button4Click));
  connect(ui->Button5, &QPushButton::clicked, this, guarded(&TForm1::Button5Click));
}

// F2 and an item of the report's context menu open the "Ladění" window; the layout itself
// stays as it is.
// Following runs beside the window: its retunes run the Calculate command through the
// controller, its changes of state go to standard error, one line each; it never shows a box.
// The whole section is read whatever Zapnuto says, so that switching following on later
// keeps the stored address, interval and settle time.
void TForm1::StartFollowing() {
  connect(Following.get(), &zetl::TLoopFollower::Changed, this,
          [](const zetl::TFollowEvent& event) {
            std::fprintf(stderr, "zetl: %s\n", zetl::Text(event, zetl::TLanguage::English).c_str());
          });
  const zetl::TFollowSettings settings = Loop.FollowSettings();
  Following->SetSettings(settings);
  if (settings.Enabled) Following->Start();
}

// Another process may change the calibration points (a second window, zetl calibrate in a
// terminal): they are read again at each change, so neither a calculation nor the Ladění
// window works from an old copy.
void TForm1::WatchSettings() {
  connect(new TSettingsWatch(Text(Loop.SettingsPath()), this), &TSettingsWatch::Changed, this,
          [this] {
            Loop.ReloadCalibration();
            if (Tuning) Tuning->Refresh();
          });
}

void TForm1::FollowRig(const zetl::TRigAddress& address) {
  zetl::TFollowSettings settings = Following->Settings();
  settings.Address = address;
  settings.Enabled = true;
  Following->Start(settings);
}

void TForm1::OfferTuningWindow() {
  auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F2), this);
  connect(shortcut, &QShortcut::activated, this, &TForm1::OpenTuningWindow);
  ui->Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ui->Memo1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const std::unique_ptr<QMenu> menu(ui->Memo1->createStandardContextMenu(at));
    menu->addSeparator();
    menu->addAction(tr("Ladění…"), this, &TForm1::OpenTuningWindow);
    menu->exec(ui->Memo1->viewport()->mapToGlobal(at));
  });
}

namespace {

// Where a window of this size goes beside main: right of it, else left of it, else as far
// right as the screen allows; never off the screen that holds main.
constexpr int Gap = 8;

// Narrows and shortens window, as far as its smallest size allows, to fit beside main on the
// screen (right of it, else left of it), so that neither covers the other on a laptop's
// screen; a window that fits already stays as it is.
void FitBeside(QWidget& window, const QRect& main, const QRect& screen) {
  const QSize frame = window.frameGeometry().size() - window.size();
  const int room =
      std::max(screen.right() - main.right(), main.left() - screen.left()) - Gap - frame.width();
  const QSize smallest = window.minimumSizeHint().expandedTo(window.minimumSize());
  QSize size = window.size();
  if (size.width() > room) size.setWidth(std::max(room, smallest.width()));
  const int height = screen.height() - frame.height();
  if (size.height() > height) size.setHeight(std::max(height, smallest.height()));
  window.resize(size);
}

QPoint PlaceBeside(const QRect& main, const QSize& size, const QRect& screen) {
  int x = main.right() + Gap;  // beside, not over, the report
  if (x + size.width() > screen.right() + 1) x = main.left() - Gap - size.width();
  if (x < screen.left()) x = std::max(screen.left(), screen.right() + 1 - size.width());
  const int y = std::max(screen.top(), std::min(main.top(), screen.bottom() + 1 - size.height()));
  return {x, y};
}

}  // namespace

TTuningWindow* TForm1::OpenTuningWindow() {
  const bool opening = !Tuning;
  if (opening) {
    Tuning = std::make_unique<TTuningWindow>(Loop);
    Tuning->AddGroup(new TFollowGroup(Loop, *Following), TTuningWindow::TPage::FollowAndSearch);
    // The search, the move and the measurement take turns on the following's link; the search
    // and the measurement pause following while they run.
    auto* turns = new TRigTurns(*Following, Tuning.get());
    Tuning->AddGroup(new TRigMoveGroup(Loop, *Rig, *turns), TTuningWindow::TPage::FollowAndSearch);
    Searcher = std::make_unique<zetl::TResonanceSearcher>(Loop, *Rig, Following.get());
    auto* search = new TSearchGroup(Loop, *Searcher, *turns);
    Tuning->AddGroup(search, TTuningWindow::TPage::FollowAndSearch);
    // A clear peak changes what the readout knows of the byte on the line.
    connect(Searcher.get(), &zetl::TResonanceSearcher::Finished, Tuning.get(),
            &TTuningWindow::Refresh);
    // Each resonance the measurement stores shows in the calibration table, and the calibration
    // it switches on in the check box.
    Measurer = std::make_unique<zetl::TBankMeasurer>(Loop, *Rig, Following.get());
    auto* measure = new TMeasureGroup(Loop, *Measurer, *turns);
    Tuning->AddGroup(measure, TTuningWindow::TPage::Calibration);
    connect(Measurer.get(), &zetl::TBankMeasurer::Measured, Tuning.get(), &TTuningWindow::Refresh);
    connect(measure, &TMeasureGroup::Ended, Tuning.get(), &TTuningWindow::Refresh);
    // Closed mid-search, the window leaves no probe's byte on the line.
    connect(Tuning.get(), &TTuningWindow::Closed, search, &TSearchGroup::WindowClosed);
    Tuning->AddGroup(new TLanguageGroup(Loop), TTuningWindow::TPage::Language);
  }
  Tuning->Refresh();
  Tuning->show();
  // Placed once it is shown: only then has it its full size.
  if (opening) {
    FitBeside(*Tuning, frameGeometry(), screen()->availableGeometry());
    Tuning->move(PlaceBeside(frameGeometry(), Tuning->frameGeometry().size(),
                             screen()->availableGeometry()));
  }
  Tuning->raise();
  Tuning->activateWindow();
  return Tuning.get();
}

std::array<QCheckBox*, 8> TForm1::BankBoxes() const {
  return {ui->CheckBox2, ui->CheckBox3, ui->CheckBox4, ui->CheckBox5,
          ui->CheckBox6, ui->CheckBox7, ui->CheckBox8, ui->CheckBox9};
}

void TForm1::Button5Click() { close(); }

void TForm1::Button1Click() {
  const zetl::TCommandResult result = CalculateEntry();
  switch (result.Status) {
    case zetl::TCommandStatus::Done:
      break;
    case zetl::TCommandStatus::EntryRejected:
    case zetl::TCommandStatus::OutOfRange:
      zetl::app::MessageBox(tr("Byla zadána špatně hodnota frekvence"), tr("Chyba zadávání"));
      break;
    default:  // an error ends the command before the port step
      zetl::app::ShowError(zetl::app::LocalText(result));
      return;
  }
  ShowPortStep(Loop.ReopenPort());
}

// The calculation of the Calculate command on the entry as it stands, and on acceptance
// the bank, the report and the readout.
zetl::TCommandResult TForm1::CalculateEntry() {
  const zetl::TCommandResult result =
      Loop.Calculate(Text(ui->Edit1->text()), ui->ComboBox4->currentIndex());
  if (result.Done()) ShowCalculation();
  return result;
}

void TForm1::ShowCalculation() {
  ShowBank();
  WriteReport();
  if (Tuning) Tuning->Refresh();
}

// The window's own commands show what they always showed: Calculate its accepted result, and
// "Nastavit procesor" nothing, so a bank box toggled from the keyboard stays as it is. A byte
// from elsewhere is shown in the bank; a retune as the Calculate command would show it, with
// its frequency in the entry in the largest unit that holds it whole. No box.
void TForm1::ShowLineByte(const zetl::TLineByte& byte) {
  // A port that did not open is named on standard error too, for a window started from a
  // terminal, where the box is not all one sees; a retune shows no box at all. In the
  // window's language, as the box beside it.
  if (byte.Result.Status == zetl::TCommandStatus::PortUnavailable && byte.Result.Cause)
    std::fprintf(stderr, "zetl: %s\n",
                 Text(*byte.Result.Cause, zetl::app::WindowLanguage()).c_str());
  switch (byte.Source) {
    case zetl::TByteSource::Calculate:
    case zetl::TByteSource::Resend:
      return;
    case zetl::TByteSource::Trim:
    case zetl::TByteSource::Nearest:
      return ShowBank();  // the "Ladění" window shows its own readout
    case zetl::TByteSource::Retune:
      if (byte.FrequencyHz) ShowFrequency(*byte.FrequencyHz);
      return ShowCalculation();
    case zetl::TByteSource::Driver:
    case zetl::TByteSource::Search:
    case zetl::TByteSource::Measure:
      ShowBank();
      if (Tuning) Tuning->Refresh();
      return;
  }
}

void TForm1::ShowFrequency(int64_t hz) {
  const zetl::TFrequencyEntry entry = zetl::EntryForFrequency(hz);
  ui->Edit1->setText(Text(entry.Text));
  ui->ComboBox4->setCurrentIndex(entry.UnitIndex);
}

double TForm1::mocnina(int32_t base, int32_t exponent) { return zetl::mocnina(base, exponent); }

void TForm1::FormCreate() {
  const auto [fill, read] = Loop.Load();
  if (read == zetl::FileRead::TooLarge) NoteSettingsNotRead();
  const auto& p = Loop.Parameters();

  ui->ComboBox1->setCurrentIndex(fill.MaterialIndex);
  ui->LabeledEdit3->setText(Text(zetl::FloatToStr(p.ParasiticCapacitance)));
  ui->LabeledEdit1->setText(Text(zetl::IntToStr(p.LoopDiameter)));
  ui->LabeledEdit2->setText(Text(zetl::IntToStr(p.WireDiameter)));
  ui->Edit2->setText(Text(zetl::IntToStr(p.PortNumber)));

  // A speed that is not an item leaves "9600" shown, while the port uses the stored one.
  const int baudIndex = ui->ComboBox3->findText(Text(zetl::IntToStr(p.BaudRate)));
  if (baudIndex >= 0) ui->ComboBox3->setCurrentIndex(baudIndex);
  ui->CheckBox10->setChecked(p.AutoSend == 1);

  // A unit index outside its table leaves the layout's item shown.
  if (fill.LoopUnitValid) ui->ComboBox5->setCurrentIndex(p.LoopDiameterUnit);
  if (fill.WireUnitValid) ui->ComboBox6->setCurrentIndex(p.WireDiameterUnit);
  if (fill.CapacitanceUnitValid) ui->ComboBox7->setCurrentIndex(p.ParasiticCapacitanceUnit);
}

// Once the window is up: the defaults stand in for a file no settings file can be.
void TForm1::NoteSettingsNotRead() {
  QTimer::singleShot(0, this, [this] {
    zetl::app::MessageBox(
        tr("Soubor nastavení %1 nebyl načten: %2. Platí výchozí hodnoty.")
            .arg(Text(Loop.SettingsPath()),
                 zetl::app::LocalText(zetl::TFileFault{zetl::TFileFault::TKind::TooLarge, 0})),
        tr("Nastavení"));
  });
}

void TForm1::Button2Click() {
  const zetl::TApplyResult applied = Loop.Apply(ApplyEntries());
  if (applied.ParametersRejected)
    zetl::app::MessageBox(tr("Parametry antény byly špatně zadány."),
                          tr("Chyba zadávání parametrů"));
  // The box keeps its text; why the file refused shows below it.
  if (!applied.Result.Done())
    zetl::app::ShowError(zetl::app::LocalText(applied.Result),
                         zetl::app::Sentence(zetl::app::LocalText(applied.Result.FileFault)));
}

zetl::TApplyEntries TForm1::ApplyEntries() const {
  return {Text(ui->LabeledEdit1->text()),     Text(ui->LabeledEdit2->text()),
          Text(ui->LabeledEdit3->text()),     ui->ComboBox5->currentIndex(),
          ui->ComboBox6->currentIndex(),      ui->ComboBox7->currentIndex(),
          ui->ComboBox1->currentIndex(),      Text(ui->Edit2->text()),
          Text(ui->ComboBox3->currentText()), ui->CheckBox10->isChecked()};
}

void TForm1::Button4Click() { ShowSend(Loop.SendControlByte()); }

void TForm1::FormDestroy() { Loop.Release(); }

void TForm1::ShowBank() {
  const auto boxes = BankBoxes();
  for (int k = 0; k < 8; ++k)
    boxes[static_cast<size_t>(k)]->setChecked(
        zetl::BankStepSwitchedIn(Loop.Parameters().ControlByte, k));
}

void TForm1::WriteReport() {
  const zetl::TReportSelectorTexts selectors{
      Text(ui->ComboBox5->currentText()), Text(ui->ComboBox6->currentText()),
      Text(ui->ComboBox7->currentText()), Text(ui->ComboBox1->currentText())};
  const auto lines = zetl::ReportLines(
      Loop.Parameters(), selectors, zetl::CurrentDecimalSeparator(), zetl::app::WindowLanguage());
  int index = 0;
  for (const std::string& line : lines) ui->Memo1->SetLine(index++, Text(line));
}

namespace {

// The device and why the port failed, for the box's detail.
QString CauseText(const zetl::TCommandResult& result) {
  return result.Cause ? zetl::app::LocalText(*result.Cause) : QString();
}

}  // namespace

// A port that does not open is shown as any error of the command, with the device and the
// cause below; the send that follows with automatic sending is shown as a send.
void TForm1::ShowPortStep(const zetl::TCommandResult& result) {
  if (result.Status == zetl::TCommandStatus::PortUnavailable)
    zetl::app::ShowError(zetl::app::LocalText(result), CauseText(result));
  else
    ShowSend(result);
}

// A send without a port is shown, and the program ends; an error the line reports is shown
// with its cause. A byte that did not leave in time goes unremarked, as the line gives no
// answer to check it by.
void TForm1::ShowSend(const zetl::TCommandResult& result) {
  if (result.Status == zetl::TCommandStatus::SendFailed)
    zetl::app::MessageBox(zetl::app::LocalText(result), tr("Chyba"), CauseText(result));
  if (result.Status != zetl::TCommandStatus::NoPortHeld) return;
  zetl::app::MessageBox(zetl::app::LocalText(result), tr("Chyba"));
  zetl::app::Terminate();
}
