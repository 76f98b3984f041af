// The calibration points and the measured resonances as the Ladění window lists them: the points
// first, then the measured bytes, each row its frequency, byte, the fit's resonance for the byte,
// how far it lies from the fit in steps or why the fit leaves it out, and which kind it is. Each
// cell's text is made only when the view asks for it, so a file of many thousand points lists as
// fast as one of a few.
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
  enum TColumn { Frequency, Byte, Resonance, Residual, Kind, ColumnCount };

  // What a row stands for: a point by its frequency, a measured resonance by its byte.
  struct TEntry {
    bool Measured = false;
    int64_t Key = 0;  // the point's frequency in hertz, or the measured byte

    friend bool operator==(const TEntry&, const TEntry&) = default;
  };

  explicit TCalibrationPointsModel(QObject* parent = nullptr);

  // Lists points and measured resonances under fit, whose residuals and problems are in their
  // orders. The rows are made anew only when what they show has changed; true when they were.
  bool Show(std::span<const zetl::TCalibrationPoint> points,
            std::span<const zetl::TMeasuredResonance> measured, const zetl::TCalibrationFit& fit);

  // The row of the entry; none when it is not listed.
  std::optional<int> RowOf(const TEntry& entry) const;
  TEntry EntryAt(int row) const;

  // The widest text each column may show, for sizing the columns once.
  QString WidestText(TColumn column) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  // Qt::UserRole gives the row's frequency in whole hertz, in every column.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  struct TRow {
    bool Measured = false;
    double FrequencyHz = 0;
    int32_t Byte = 0;
    std::optional<double> ResonanceHz;    // none where the fit gives the byte none
    std::optional<double> ResidualSteps;  // none without a usable fit
    zetl::TCalibrationFit::TPointProblem Problem = zetl::TCalibrationFit::TPointProblem::None;

    friend bool operator==(const TRow&, const TRow&) = default;
  };

  QString CellText(const TRow& row, int column) const;

  std::vector<TRow> Rows;
};
