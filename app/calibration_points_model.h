// The calibration points as the Ladění window lists them: frequency, byte, the fit's resonance
// for the byte, and how far the point lies from the fit in steps, or why the fit leaves it out.
// Each cell's text is made only when the view asks for it, so a file of many thousand points
// lists as fast as one of a few.
#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "calibration.h"

class TCalibrationPointsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum TColumn { Frequency, Byte, Resonance, Residual, ColumnCount };

  explicit TCalibrationPointsModel(QObject* parent = nullptr);

  // Lists points under fit, whose residuals and problems are in the points' order. The rows
  // are made anew only when what they show has changed; true when they were.
  bool Show(std::span<const zetl::TCalibrationPoint> points, const zetl::TCalibrationFit& fit);

  // The row of the point at frequencyHz; none when no point is there.
  std::optional<int> RowOf(int64_t frequencyHz) const;
  int64_t FrequencyAt(int row) const { return Rows.at(static_cast<size_t>(row)).FrequencyHz; }

  // The widest text each column may show, for sizing the columns once.
  QString WidestText(TColumn column) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  // Qt::UserRole gives the point's frequency in hertz, in every column.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  struct TRow {
    int64_t FrequencyHz = 0;
    int32_t Byte = 0;
    std::optional<double> ResonanceHz;    // none where the fit gives the byte none
    std::optional<double> ResidualSteps;  // none without a usable fit
    zetl::TCalibrationFit::TPointProblem Problem = zetl::TCalibrationFit::TPointProblem::None;

    friend bool operator==(const TRow&, const TRow&) = default;
  };

  QString CellText(const TRow& row, int column) const;

  std::vector<TRow> Rows;
};
