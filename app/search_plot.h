// The plot of the "Hledání rezonance" group. Before a search: the SWR of the byte on the line
// and of its two neighbours around the wanted frequency, so the operator sees where the steps
// fall against the bandwidth. During and after a search: the reading of each probed byte
// against that byte's estimated resonance, as the probes come, the rig's frequency marked.
#pragma once

#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QPainter;

class TSearchPlot : public QWidget {
  Q_OBJECT

 public:
  explicit TSearchPlot(QWidget* parent = nullptr);

  struct TSwrCurve {
    int Byte = 0;
    double ResonanceHz = 0;
  };
  // The SWR curves of a loop of quality q around wantedHz; nothing to draw when curves is
  // empty (no calculation yet).
  void ShowSwr(double wantedHz, double q, std::vector<TSwrCurve> curves);

  struct TProbe {
    int Byte = 0;
    double ResonanceHz = 0;
    double StrengthDb = 0;
  };
  // A search at rigHz begins: the plot shows its probes from now on.
  void StartProbes(double rigHz);
  void AddProbe(const TProbe& probe);
  // The probes drawn again at each byte's resonance from resonanceOf, as after a clear peak
  // moved what is known of the bank; a byte without one keeps its place.
  void PlaceProbes(const std::function<std::optional<double>(int byte)>& resonanceOf);
  bool ShowsProbes() const { return Mode_ == TMode::Probes; }
  const std::vector<TProbe>& Probes() const { return Probes_; }
  // The axes' labels as drawn: the frequencies spanned ("7 030,0 až 7 070,0 kHz"), empty while
  // there is no frequency to show; and the quantity upwards ("ČSV 1 až 5", "dB vůči S9").
  QString FrequencyAxisText() const;
  QString ValueAxisText() const;

  QSize sizeHint() const override { return {340, 170}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  enum class TMode { Swr, Probes };
  struct TScale;

  TScale Scale(const QRectF& area) const;
  void DrawAxes(QPainter& painter, const TScale& scale) const;
  void DrawSwrCurves(QPainter& painter, const TScale& scale) const;
  void DrawProbes(QPainter& painter, const TScale& scale) const;

  TMode Mode_ = TMode::Swr;
  double CentreHz_ = 0;
  double Q_ = 0;
  std::vector<TSwrCurve> Curves_;
  std::vector<TProbe> Probes_;
};
