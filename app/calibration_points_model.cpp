/*
 * Turns the calibration points, the measured resonances and a fit into one flat list of rows, and
 * serves it to a Qt view as a read-only table. Show builds the rows with their numbers and swaps
 * them in between the reset signals, while the cell texts are formatted later, when data is asked
 * for the display role. A reset invalidates the view's indexes, so EntryAt and RowOf give a key
 * that outlives it: take the entry before Show and look its row up again afterwards.
 */
#include "calibration_points_model.h"

#include <algorithm>
#include <cmath>

#include "calibration_text.h"
#include "number_text.h"
#include "qt_text.h"
#include "readout_text.h"
#include "window_language.h"

namespace {

QString Kilohertz(double hz) {
  return zetl::app::Text(zetl::FrequencyText(hz, zetl::CurrentDecimalSeparator()));
}

QString StepsText(double steps) {
  return zetl::app::Text(zetl::ResidualText(steps, zetl::CurrentDecimalSeparator()));
}

// Stands in a cell whose optional value is empty, so that a missing number is not read as zero.
const QString None = QStringLiteral("–");

}  // namespace

TCalibrationPointsModel::TCalibrationPointsModel(QObject* parent) : QAbstractTableModel(parent) {}

bool TCalibrationPointsModel::Show(std::span<const zetl::TCalibrationPoint> points,
                                   std::span<const zetl::TMeasuredResonance> measured,
                                   const zetl::TCalibrationFit& fit) {
  std::vector<TRow> rows;
  rows.reserve(points.size() + measured.size());
  // Here i counts within the row's own list, not within the table: with 3 points, the first
  // measured resonance is table row 3 but has i = 0, which is what picks its residual and its
  // problem from the fit.
  const auto add = [&](bool isMeasured, double hz, int32_t byte, size_t i,
                       const std::vector<double>& residuals) {
    TRow row{isMeasured,   hz,
             byte,         zetl::CalibratedResonanceHz(fit, byte),
             std::nullopt, isMeasured ? zetl::MeasuredProblem(fit, i) : zetl::PointProblem(fit, i)};
    // Without a usable fit, or with fewer residuals than rows, the residual stays empty.
    if (fit.Usable() && i < residuals.size()) row.ResidualSteps = residuals[i];
    rows.push_back(row);
  };
  for (size_t i = 0; i < points.size(); ++i)
    add(false, static_cast<double>(points[i].FrequencyHz), points[i].Byte, i, fit.ResidualSteps);
  for (size_t i = 0; i < measured.size(); ++i)
    add(true, measured[i].FrequencyHz, measured[i].Byte, i, fit.MeasuredResidualSteps);
  // A refresh that changes nothing keeps the operator's place and selection as they are.
  if (rows == Rows) return false;
  // Qt requires the rows to change only between these two calls, because views drop their stored
  // indexes and read the counts again at the reset.
  beginResetModel();
  Rows = std::move(rows);
  endResetModel();
  return true;
}

TCalibrationPointsModel::TEntry TCalibrationPointsModel::EntryAt(int row) const {
  // The checked access throws on a row outside the list; a negative row becomes a huge index and
  // throws too.
  const TRow& at = Rows.at(static_cast<size_t>(row));
  // A point's frequency came from whole hertz, so rounding the double gives the same number back
  // as the key.
  return {at.Measured, at.Measured ? at.Byte : std::llround(at.FrequencyHz)};
}

std::optional<int> TCalibrationPointsModel::RowOf(const TEntry& entry) const {
  // The first match wins when two rows share a key.
  for (size_t row = 0; row < Rows.size(); ++row)
    if (EntryAt(static_cast<int>(row)) == entry) return static_cast<int>(row);
  return std::nullopt;
}

QString TCalibrationPointsModel::WidestText(TColumn column) const {
  switch (column) {
    case Frequency:
    case Resonance:
      return Kilohertz(99'999'999.999);  // beyond the highest band
    case Byte:
      return QStringLiteral("255");
    case Kind:
      // Compares the lengths in characters of the translated words, not their drawn widths.
      return std::max(tr("bod"), tr("změřeno"),
                      [](const QString& a, const QString& b) { return a.size() < b.size(); });
    case Residual: {
      QString widest = StepsText(-99.99);
      using TProblem = zetl::TCalibrationFit::TPointProblem;
      // A problem's text can stand in this column instead of a number, so the longest of them
      // competes with the sample number.
      for (const TProblem problem : {TProblem::Contradicting, TProblem::FarOff})
        if (const QString text = zetl::app::LocalText(problem); text.size() > widest.size())
          widest = text;
      return widest;
    }
    case ColumnCount:
      break;
  }
  return {};
}

int TCalibrationPointsModel::rowCount(const QModelIndex& parent) const {
  // Rows have no children, so a valid parent counts none, as Qt expects of a table.
  return parent.isValid() ? 0 : static_cast<int>(Rows.size());
}

int TCalibrationPointsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant TCalibrationPointsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TRow& row = Rows[static_cast<size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      return CellText(row, index.column());
    case Qt::UserRole:
      return QVariant::fromValue<qint64>(std::llround(row.FrequencyHz));
    default:
      return {};
  }
}

QString TCalibrationPointsModel::CellText(const TRow& row, int column) const {
  switch (column) {
    case Frequency:
      return Kilohertz(row.FrequencyHz);
    case Byte:
      return QString::number(row.Byte);
    case Resonance:
      return row.ResonanceHz ? Kilohertz(*row.ResonanceHz) : None;
    case Residual:
      // A point at fault says why where its residual would stand: the fit leaves it out.
      if (row.Problem != zetl::TCalibrationFit::TPointProblem::None)
        return zetl::app::LocalText(row.Problem);
      return row.ResidualSteps ? StepsText(*row.ResidualSteps) : None;
    case Kind:
      // A measured resonance pins its byte; a point says only which byte was best.
      return row.Measured ? tr("změřeno") : tr("bod");
    default:
      return {};
  }
}

QVariant TCalibrationPointsModel::headerData(int section, Qt::Orientation orientation,
                                             int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case Frequency:
      return tr("Kmitočet");
    case Byte:
      return tr("Krok");
    case Resonance:
      return tr("Rezonance modelu");
    case Residual:
      return tr("Odchylka v krocích");
    case Kind:
      return tr("Druh");
    default:
      return {};
  }
}
