/*
 * Builds the tuning window's pages and keeps the readout and the calibration group in step with
 * Loop, which holds the state behind them. A button or key calls a command on Loop; the result
 * goes to ShowTrimResult, which redraws the readout, or to ShowCalibrationResult, which runs a
 * whole Refresh, and a failure is written after the redrawing. The calibration status label serves
 * both command results and standing notes, so StatusShowsNotes records which of them it holds, and
 * a refresh without notes leaves a fault standing.
 */
#include "tuning_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "calibration_points_model.h"
#include "calibration_text.h"
#include "command_status_text.h"
#include "error_text.h"
#include "errors.h"
#include "file_fault_text.h"
#include "number_text.h"
#include "qt_text.h"
#include "readout_text.h"
#include "window_language.h"

using zetl::app::Text;

namespace {

QString Kilohertz(double hz) {
  return Text(zetl::FrequencyText(hz, zetl::CurrentDecimalSeparator()));
}

// A label that names the control after it for screen readers, as in the main window.
QLabel* Caption(const QString& text, QWidget* control) {
  auto* label = new QLabel(text);
  label->setBuddy(control);
  control->setAccessibleName(text);
  return label;
}

// No break follows the last line, and an empty list gives an empty text, which blanks the label it
// is set on.
QString Lines(const std::vector<std::string>& lines) {
  QStringList joined;
  for (const std::string& line : lines) joined << Text(line);
  return joined.join(u'\n');
}

// Sized once, from each header and the widest text its column may show: measuring every cell
// of a few thousand points would take seconds at each refresh.
void SizeColumns(QTableView& view, const TCalibrationPointsModel& model) {
  QHeaderView& header = *view.horizontalHeader();
  // Interactive sections keep the widths set below until the operator drags them, and fixed rows
  // are not measured by their contents either.
  header.setSectionResizeMode(QHeaderView::Interactive);
  header.setStretchLastSection(true);
  view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The item's text margins, as the view's delegate draws them.
  const int margins =
      2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
  for (int column = 0; column < TCalibrationPointsModel::ColumnCount; ++column) {
    // The wider of the header and the sample text wins: a header of 60 pixels against a text of 80
    // with margins of 6 gives 86.
    const QString widest = model.WidestText(static_cast<TCalibrationPointsModel::TColumn>(column));
    header.resizeSection(column, std::max(header.sectionSizeHint(column),
                                          view.fontMetrics().horizontalAdvance(widest) + margins));
  }
}

void ShowStatus(QLabel* status, const QString& text, bool fault) {
  status->setText(text);
  status->setStyleSheet(fault ? QStringLiteral("color: #b00000;") : QString());
}

// What a failed command says in this window: a sentence, then the port's or the settings
// file's cause.
QString FaultText(const zetl::TCommandResult& result, const std::string& settingsPath) {
  // A fault of the settings file is told by path and cause alone, ahead of the general sentence
  // for the status.
  if (result.FileFault)
    return QCoreApplication::translate("TTuningWindow", "Soubor nastavení %1 nelze zapsat: %2.")
        .arg(Text(settingsPath), zetl::app::LocalText(result.FileFault));
  QString text = zetl::app::Sentence(zetl::app::LocalText(result));
  // The cause is added to a sentence but does not stand in for one: an empty text stays empty.
  if (!text.isEmpty() && result.Cause) text += u' ' + zetl::app::LocalText(*result.Cause);
  return text;
}

}  // namespace

TTuningWindow::TTuningWindow(zetl::TLoopController& loop, QWidget* parent)
    : QWidget(parent, Qt::Window), Loop(loop) {
  setWindowTitle(tr("Ladění"));
  // The program ends with its main window, whether or not this one is open.
  setAttribute(Qt::WA_QuitOnClose, false);
  setObjectName(QStringLiteral("TuningWindow"));
  Pages = new QTabWidget;
  Pages->setObjectName(QStringLiteral("TuningPages"));
  Pages->setAccessibleName(tr("Stránky okna Ladění"));
  Pages->setUsesScrollButtons(true);
  // AddGroup and ShowPage find a tab by its index, cast from TPage, so the order here has to match
  // that enumeration.
  for (const QString& title : {tr("Naladění"), tr("Kalibrace"), tr("Sledování a hledání"),
                               QStringLiteral("Jazyk / Language")}) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    // The stretch stays the last item of its page and pushes the groups to the top; AddGroup
    // counts on it being there.
    column->addStretch();
    Pages->addTab(page, title);
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);  // the pages' frame is margin enough
  layout->addWidget(Pages);
  AddGroup(BuildReadoutGroup(), TPage::Tuning);
  AddGroup(BuildCalibrationGroup(), TPage::Calibration);
  // Connected once both groups exist, so the start value given to Power while building does not
  // call ShowReadout.
  ConnectEvents();
  Refresh();
}

QGroupBox* TTuningWindow::BuildReadoutGroup() {
  auto* group = new QGroupBox(tr("Naladění"));
  Readout = new QLabel;
  Readout->setObjectName(QStringLiteral("Readout"));
  Readout->setTextFormat(Qt::PlainText);
  Readout->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // Has to follow the interaction flags, because setting those gives the label a focus policy of
  // its own that answers to clicks alone. With this one the Tab key reaches the text too.
  Readout->setFocusPolicy(Qt::StrongFocus);
  Readout->setAccessibleName(group->title());
  Readout->setMinimumWidth(260);
  Readout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Room for every line from the start: a window does not grow by itself when they come.
  Readout->setMinimumHeight(Readout->fontMetrics().height() * 16);
  Warnings = new QLabel;
  Warnings->setObjectName(QStringLiteral("Warnings"));
  Warnings->setTextFormat(Qt::PlainText);
  Warnings->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));

  Power = new QSpinBox;
  Power->setObjectName(QStringLiteral("Power"));
  // The range goes before the value, since a spin box starts with a maximum of 99 and would cut a
  // larger default down to it.
  Power->setRange(1, 10000);
  Power->setValue(static_cast<int>(zetl::DefaultTransmitterPowerW));
  Power->setSuffix(QStringLiteral(" W"));
  auto* powerRow = new QHBoxLayout;
  powerRow->addWidget(Caption(tr("Výkon vysílače:"), Power));
  powerRow->addWidget(Power);
  powerRow->addStretch();

  StepDown = new QPushButton(tr("−1 krok"));
  StepDown->setObjectName(QStringLiteral("StepDown"));
  StepUp = new QPushButton(tr("+1 krok"));
  StepUp->setObjectName(QStringLiteral("StepUp"));
  Nearest = new QPushButton(tr("Nejbližší"));
  Nearest->setObjectName(QStringLiteral("Nearest"));
  auto* trimRow = new QHBoxLayout;
  for (QPushButton* button : {StepDown, StepUp, Nearest}) trimRow->addWidget(button);
  TrimStatus = new QLabel;
  TrimStatus->setObjectName(QStringLiteral("TrimStatus"));
  TrimStatus->setWordWrap(true);

  auto* layout = new QVBoxLayout(group);
  layout->addWidget(Readout);
  layout->addWidget(Warnings);
  layout->addLayout(powerRow);
  layout->addLayout(trimRow);
  layout->addWidget(TrimStatus);
  return group;
}

QGroupBox* TTuningWindow::BuildCalibrationGroup() {
  auto* group = new QGroupBox(tr("Kalibrace"));
  // A view does not take ownership of its model, so the window is made the parent that deletes it.
  PointsModel = new TCalibrationPointsModel(this);
  Points = new QTableView;
  Points->setObjectName(QStringLiteral("CalibrationPoints"));
  Points->setModel(PointsModel);
  Points->setAccessibleName(tr("Body kalibrace"));
  // Whole rows, and one at a time: SelectedEntry takes the first selected row for the operator's
  // choice.
  Points->setSelectionBehavior(QAbstractItemView::SelectRows);
  Points->setSelectionMode(QAbstractItemView::SingleSelection);
  Points->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Points->setWordWrap(false);
  Points->verticalHeader()->hide();
  // After setModel, because the header has no sections to size until the model brings its columns.
  SizeColumns(*Points, *PointsModel);
  Points->setMinimumHeight(96);
  Points->setMaximumHeight(140);

  StorePointButton = new QPushButton(tr("Uložit bod"));
  StorePointButton->setObjectName(QStringLiteral("StorePoint"));
  RemovePointButton = new QPushButton(tr("Odebrat"));
  RemovePointButton->setObjectName(QStringLiteral("RemovePoint"));
  UseCalibration = new QCheckBox(tr("Použít kalibraci"));
  UseCalibration->setObjectName(QStringLiteral("UseCalibration"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(StorePointButton);
  buttons->addWidget(RemovePointButton);
  buttons->addWidget(UseCalibration);
  buttons->addStretch();

  FitSummary = new QLabel;
  FitSummary->setObjectName(QStringLiteral("FitSummary"));
  FitSummary->setWordWrap(true);
  StepsSummary = new QLabel;
  StepsSummary->setObjectName(QStringLiteral("StepsSummary"));
  StepsSummary->setWordWrap(true);
  CalibrationStatus = new QLabel;
  CalibrationStatus->setObjectName(QStringLiteral("CalibrationStatus"));
  CalibrationStatus->setWordWrap(true);

  auto* layout = new QVBoxLayout(group);
  layout->addWidget(Points);
  layout->addLayout(buttons);
  layout->addWidget(FitSummary);
  layout->addWidget(StepsSummary);
  layout->addWidget(CalibrationStatus);
  return group;
}

void TTuningWindow::ConnectEvents() {
  connect(StepDown, &QPushButton::clicked, this, [this] { Trim(-1); });
  connect(StepUp, &QPushButton::clicked, this, [this] { Trim(+1); });
  connect(Nearest, &QPushButton::clicked, this, &TTuningWindow::TuneToNearest);
  // "-" and "+" trim too, unless a control that takes text has them.
  for (const auto& [key, steps] : {std::pair{Qt::Key_Minus, -1}, std::pair{Qt::Key_Plus, +1}}) {
    // The shortcut has the default context, so it answers while this window is the active one.
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    // The init-capture copies the structured binding, which C++17 does not let a lambda capture by
    // name. Each shortcut so keeps its own -1 or +1.
    connect(shortcut, &QShortcut::activated, this, [this, steps = steps] { Trim(steps); });
  }
  // The value sent with the signal is dropped; ShowReadout reads Power itself, as it must when
  // called from elsewhere.
  connect(Power, &QSpinBox::valueChanged, this, &TTuningWindow::ShowReadout);
  connect(StorePointButton, &QPushButton::clicked, this, &TTuningWindow::StorePoint);
  connect(RemovePointButton, &QPushButton::clicked, this, &TTuningWindow::RemovePoint);
  // clicked, not toggled: ShowCalibration sets the box from the settings, and with toggled a
  // refresh that changed it would send the command again.
  connect(UseCalibration, &QCheckBox::clicked, this, &TTuningWindow::SwitchCalibration);
}

void TTuningWindow::AddGroup(QWidget* group, TPage page) {
  // The cast rests on the constructor, which gives each page a QVBoxLayout.
  auto* layout = static_cast<QVBoxLayout*>(Pages->widget(static_cast<int>(page))->layout());
  // With one group and the stretch the count is 2, so the new group goes in at index 1: groups
  // stand in the order they were added.
  layout->insertWidget(layout->count() - 1, group);  // above the stretch
}

void TTuningWindow::ShowPage(TPage page) { Pages->setCurrentIndex(static_cast<int>(page)); }

void TTuningWindow::closeEvent(QCloseEvent* event) {
  // Listeners hear of the closing before the base class handles the event.
  emit Closed();
  QWidget::closeEvent(event);
}

void TTuningWindow::Refresh() {
  ShowReadout();
  ShowCalibration();
  // More lines than before get their room, never more than that: the window may have been
  // fitted beside the main window.
  resize(size().expandedTo(minimumSizeHint()));
}

void TTuningWindow::Trim(int steps) { ShowTrimResult(Loop.Trim(steps)); }

// The power comes from the same box that ShowReadout uses, so the step chosen and the figures
// shown rest on one value.
void TTuningWindow::TuneToNearest() { ShowTrimResult(Loop.TuneToNearest(Power->value())); }

// The byte is set even when the port fails, so the bank and the readout show it either way.
void TTuningWindow::ShowTrimResult(const zetl::TCommandResult& result) {
  ShowReadout();
  // The byte is read back from Loop after the command, so the sentence names the step now set, not
  // the -1 or +1 that was asked for.
  if (result.Done())
    ShowStatus(TrimStatus, tr("Odeslán krok %1.").arg(Loop.Parameters().ControlByte), false);
  else
    ShowStatus(TrimStatus, FaultText(result, Loop.SettingsPath()), true);
}

void TTuningWindow::ShowReadout() {
  std::optional<zetl::TTuningReadout> readout;
  try {
    readout = Loop.Readout(Power->value());
  } catch (const zetl::Exception& error) {
    Readout->setText(tr("Hodnoty nelze spočítat: ") + zetl::app::LocalText(zetl::ErrorOf(error)));
    // Warnings of an earlier readout would otherwise stay beside a text without figures; the same
    // holds for the return below.
    Warnings->clear();
    return;
  }
  if (!readout) {
    Readout->setText(tr("Zatím nebyl vypočítán žádný kmitočet."));
    Warnings->clear();
    return;
  }
  const zetl::TReadoutText text =
      zetl::ReadoutText(*readout, zetl::CurrentDecimalSeparator(), Loop.ReadoutKnowledge(),
                        zetl::app::WindowLanguage());
  Readout->setText(tr("Kmitočet: %1\n").arg(Kilohertz(readout->FrequencyHz)) + Lines(text.Figures));
  Warnings->setText(Lines(text.Warnings));
}

void TTuningWindow::ShowCalibration() {
  const zetl::TCalibrationSettings& calibration = Loop.Calibration();
  const zetl::TCalibrationFit& fit = Loop.CalibrationFit();
  ShowPoints(fit);
  // The box follows the stored setting, not whether the fit can be used; where calibration is on
  // without a usable fit, CalibrationNotes says so.
  UseCalibration->setChecked(calibration.InUse);
  if (fit.Usable()) {
    const std::string separator = zetl::CurrentDecimalSeparator();
    const zetl::TLanguage language = zetl::app::WindowLanguage();
    FitSummary->setText(Text(zetl::FitSummary(fit, separator, language)));
    StepsSummary->setText(Text(zetl::StepsSummary(fit, separator, language)));
  } else {
    FitSummary->setText(tr("Kalibraci nelze použít: ") +
                        zetl::app::Sentence(zetl::app::LocalText(fit.Problem)));
    // The steps of an earlier, usable fit must not stay under the sentence that this one cannot be
    // used.
    StepsSummary->clear();
  }
  bool fault = false;
  const QStringList notes = CalibrationNotes(fit, fault);
  // A command's fault stays until the next command; the notes go with their cause.
  if (!notes.isEmpty() || StatusShowsNotes) ShowStatus(CalibrationStatus, notes.join(u'\n'), fault);
  // Traced through: a command's fault without notes leaves this false, and refreshes pass the
  // label by. When notes come they replace the text and this turns true; when they go, one more
  // refresh writes an empty text and sets it back to false.
  StatusShowsNotes = !notes.isEmpty();
}

// The operator's selection stays on its row when the rows are made anew.
void TTuningWindow::ShowPoints(const zetl::TCalibrationFit& fit) {
  // Taken before Show and kept as an entry, since the same row number may belong to another point
  // afterwards.
  const std::optional<TCalibrationPointsModel::TEntry> selected = SelectedEntry();
  // False from Show is taken to mean that the rows stand as they were, the selection with them.
  if (!PointsModel->Show(Loop.Calibration().Points, Loop.MeasuredResonances(), fit) || !selected)
    return;
  // An entry that is gone has no row, and no other is selected in its place.
  if (const std::optional<int> row = PointsModel->RowOf(*selected))
    Points->selectionModel()->setCurrentIndex(
        PointsModel->index(*row, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

std::optional<TCalibrationPointsModel::TEntry> TTuningWindow::SelectedEntry() const {
  const QModelIndexList selected = Points->selectionModel()->selectedRows();
  if (selected.isEmpty()) return std::nullopt;
  return PointsModel->EntryAt(selected.first().row());
}

// What the operator should know of the calibration beside its figures; fault tells whether
// any of it is a fault.
QStringList TTuningWindow::CalibrationNotes(const zetl::TCalibrationFit& fit, bool& fault) const {
  const zetl::TCalibrationSettings& calibration = Loop.Calibration();
  QStringList notes;
  // Each time, since every calculation then sends the model's byte.
  if (calibration.InUse && !fit.Usable())
    notes << tr("Kalibrace je zapnutá, ale nelze ji použít; krok se počítá z modelu.") + u' ' +
                 zetl::app::Sentence(zetl::app::LocalText(fit.Problem));
  // Shared by both sections of the settings file: an empty list adds nothing, a longer one makes a
  // single note with its entries joined by commas.
  const auto unreadable = [&notes](const QString& section, const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    QStringList entries;
    for (const std::string& entry : lines) entries << Text(entry);
    notes << tr("Nečitelné řádky v %1 (ponechány): ").arg(section) + entries.join(", ");
  };
  unreadable(QStringLiteral("[Kalibrace]"), calibration.InvalidEntries);
  unreadable(QStringLiteral("[Zmereno]"), calibration.MeasuredInvalidEntries);
  // Decided at this point because the notes so far are faults, while the one on extrapolation
  // below is not: standing alone, that one is shown without the red.
  fault = !notes.isEmpty();
  // Beyond the points the calibrated byte is an extrapolation, worth a word where it leaves
  // the model's.
  const std::optional<int64_t> hz = Loop.CalculatedHz();
  // Extrapolation can be judged only at a calculated frequency and concerns the operator only
  // while the calibration applies; otherwise the notes gathered so far are the answer.
  if (!hz || !Loop.CalibrationApplies()) return notes;
  if (const auto bytes = zetl::ExtrapolatedByte(fit, static_cast<double>(*hz)))
    notes << zetl::app::Sentence(Text(zetl::OutsideSpanText(fit, zetl::CurrentDecimalSeparator(),
                                                            zetl::app::WindowLanguage())) +
                                 tr(": kalibrovaný krok %1 se liší od kroku modelu %2")
                                     .arg(bytes->Calibrated)
                                     .arg(bytes->Model));
  return notes;
}

void TTuningWindow::StorePoint() {
  const std::optional<int64_t> hz = Loop.CalculatedHz();
  // Takes the same path as a refusal from Loop, so the operator gets a sentence rather than a
  // button that seems to do nothing.
  if (!hz) return ShowCalibrationResult({zetl::TCommandStatus::NoCalculation, {}});
  // The byte is the one set now, trims included, so the operator can trim to the best step first
  // and then store it for the calculated frequency.
  ShowCalibrationResult(Loop.StoreCalibrationPoint({*hz, Loop.Parameters().ControlByte}));
}

// Either kind: a point by its frequency, a measured resonance by its byte.
void TTuningWindow::RemovePoint() {
  const std::optional<TCalibrationPointsModel::TEntry> selected = SelectedEntry();
  // Without a selected row no command is given, and the status keeps its text.
  if (!selected) return;
  ShowCalibrationResult(selected->Measured
                            ? Loop.RemoveMeasuredResonance(static_cast<int32_t>(selected->Key))
                            : Loop.RemoveCalibrationPoint(selected->Key));
}

// The click has already changed the box. If the command fails, the refresh in
// ShowCalibrationResult sets the box from the stored setting again, so nothing needs undoing here.
void TTuningWindow::SwitchCalibration(bool on) { ShowCalibrationResult(Loop.UseCalibration(on)); }

void TTuningWindow::ShowCalibrationResult(const zetl::TCommandResult& result) {
  // Cleared ahead of the refresh, so that an old fault goes while notes written by the refresh
  // remain; clearing afterwards would wipe those notes.
  if (result.Done()) ShowStatus(CalibrationStatus, QString(), false);
  Refresh();
  // After the refresh, whose notes would hide it.
  if (!result.Done()) {
    // A failure takes the label over from any notes; they come back with the next refresh for as
    // long as their cause lasts.
    ShowStatus(CalibrationStatus, FaultText(result, Loop.SettingsPath()), true);
    // Marks the text as a command's fault, which a later refresh without notes then leaves in
    // place.
    StatusShowsNotes = false;
  }
}
