/*
 * Plots SWR curves or probe readings against frequency, one widget with two modes. The setters
 * store the data and call update, so the drawing waits for the next paintEvent, which derives a
 * TScale from the stored data and passes it to the axes and then to the curves or the dots. The
 * axis label takes its frequencies from the same Scale function, so label and drawing agree.
 * CentreHz_ is the wanted frequency in one mode and the rig's in the other; 0 means there is none
 * yet.
 */
#include "search_plot.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "tuning_readout.h"

namespace {

// The top of the SWR axis; a higher value is drawn along the upper edge, held there by the clamp
// in TScale::Y.
constexpr double HighestSwr = 5;
constexpr int Margin = 30;  // room for the axes' labels

// The frequencies a plot spans: the given ones with a little room either side, at least
// minimumSpan wide.
std::pair<double, double> Span(double low, double high, double minimumSpan) {
  // Half of minimumSpan on either side keeps the span above zero when low equals high. For
  // 7,000,000 to 7,040,000 Hz with a minimum of 28,000 the room is the larger of 6,000 and 14,000,
  // which gives 6,986,000 to 7,054,000 Hz.
  const double room = std::max((high - low) * 0.15, minimumSpan / 2);
  return {low - room, high + room};
}

QString Kilohertz(double hz) { return QString::number(hz / 1000, 'f', 1); }

}  // namespace

TSearchPlot::TSearchPlot(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SearchPlot"));
  setMinimumSize(260, 140);
  setAccessibleName(tr("Graf hledání rezonance"));
}

void TSearchPlot::ShowSwr(double wantedHz, double q, std::vector<TSwrCurve> curves) {
  Mode_ = TMode::Swr;
  CentreHz_ = wantedHz;
  Q_ = q;
  Curves_ = std::move(curves);
  update();
}

void TSearchPlot::StartProbes(double rigHz) {
  Mode_ = TMode::Probes;
  CentreHz_ = rigHz;
  // The SWR curves are kept, but are not drawn in this mode.
  Probes_.clear();
  update();
}

void TSearchPlot::AddProbe(const TProbe& probe) {
  Probes_.push_back(probe);
  update();
}

void TSearchPlot::PlaceProbes(const std::function<std::optional<double>(int byte)>& resonanceOf) {
  // A dot moves along the frequency axis alone; its reading stays as measured.
  for (TProbe& probe : Probes_)
    if (const std::optional<double> hz = resonanceOf(probe.Byte)) probe.ResonanceHz = *hz;
  update();
}

// Where a frequency and a value (SWR or dB) fall in the plot's area.
struct TSearchPlot::TScale {
  QRectF Area;
  double FromHz = 0, ToHz = 0;
  double LowY = 1, HighY = HighestSwr;

  // Divides by the span, so ToHz must differ from FromHz; the minimum span used in Scale sees to
  // that.
  double X(double hz) const { return Area.left() + (hz - FromHz) / (ToHz - FromHz) * Area.width(); }
  // Screen y grows downwards, so the height is taken off the bottom. On the range 1 to 5 an SWR of
  // 3 falls half way up, and one of 8 is held at the top.
  double Y(double value) const {
    return Area.bottom() - (std::clamp(value, LowY, HighY) - LowY) / (HighY - LowY) * Area.height();
  }
};

QString TSearchPlot::FrequencyAxisText() const {
  if (CentreHz_ <= 0) return {};  // nothing calculated yet: no span to name
  // The frequencies do not depend on the area, so a unit square will do.
  const TScale scale = Scale(QRectF(0, 0, 1, 1));
  return tr("%1 až %2 kHz").arg(Kilohertz(scale.FromHz), Kilohertz(scale.ToHz));
}

QString TSearchPlot::ValueAxisText() const {
  // The readout's word for it.
  return Mode_ == TMode::Swr ? tr("ČSV 1 až %1").arg(HighestSwr) : tr("dB vůči S9");
}

void TSearchPlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), palette().base());
  const QRectF area(Margin, 6, width() - Margin - 8, height() - Margin - 6);
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(area);
  painter.setPen(palette().color(QPalette::Text));

  const TScale scale = Scale(area);
  DrawAxes(painter, scale);
  if (CentreHz_ > 0) {  // the wanted, or the rig's, frequency
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
    painter.drawLine(QPointF(scale.X(CentreHz_), area.top()),
                     QPointF(scale.X(CentreHz_), area.bottom()));
  }
  if (Mode_ == TMode::Swr)
    DrawSwrCurves(painter, scale);
  else
    DrawProbes(painter, scale);
}

TSearchPlot::TScale TSearchPlot::Scale(const QRectF& area) const {
  // x: frequency; y: SWR from 1 (bottom) to HighestSwr, or the readings' range.
  TScale scale;
  scale.Area = area;
  // Starting from the centre keeps the dashed line inside the span even when all points lie to one
  // side of it.
  double lowHz = CentreHz_;
  double highHz = CentreHz_;
  if (Mode_ == TMode::Swr) {
    for (const TSwrCurve& curve : Curves_) {
      lowHz = std::min(lowHz, curve.ResonanceHz);
      highHz = std::max(highHz, curve.ResonanceHz);
    }
  } else {
    // Stands for a search without probes so far: with the widening below, the axis then runs from
    // -3 to 3 dB.
    scale.LowY = 0;
    scale.HighY = 0;
    // The first reading replaces both zeros, which would otherwise stretch the axis. Readings of
    // -40 and -30 dB give -43 to -27, not -43 to 3.
    bool first = true;
    for (const TProbe& probe : Probes_) {
      lowHz = std::min(lowHz, probe.ResonanceHz);
      highHz = std::max(highHz, probe.ResonanceHz);
      scale.LowY = first ? probe.StrengthDb : std::min(scale.LowY, probe.StrengthDb);
      scale.HighY = first ? probe.StrengthDb : std::max(scale.HighY, probe.StrengthDb);
      first = false;
    }
    scale.LowY -= 3;
    scale.HighY += 3;
  }
  // A loop's bandwidth is about a thousandth of its frequency: show some of that at least.
  std::tie(scale.FromHz, scale.ToHz) = Span(lowHz, highHz, CentreHz_ > 0 ? CentreHz_ * 0.004 : 1);
  return scale;
}

void TSearchPlot::DrawAxes(QPainter& painter, const TScale& scale) const {
  const QRectF& area = scale.Area;
  painter.drawText(QRectF(0, area.bottom() + 4, width(), Margin - 4), Qt::AlignHCenter,
                   FrequencyAxisText());
  // The origin moves to the left edge and turns by a quarter, so the text reads upwards and the
  // area's height becomes the text's width. Restoring the painter keeps the turn from the curves
  // and dots drawn later.
  painter.save();
  painter.translate(12, area.center().y());
  painter.rotate(-90);
  painter.drawText(QRectF(-area.height() / 2, -10, area.height(), 20), Qt::AlignCenter,
                   ValueAxisText());
  painter.restore();
}

void TSearchPlot::DrawSwrCurves(QPainter& painter, const TScale& scale) const {
  for (size_t i = 0; i < Curves_.size(); ++i) {
    const bool onLine = i == Curves_.size() / 2;  // the byte on the line is the middle one
    painter.setPen(QPen(onLine ? palette().color(QPalette::Text) : palette().color(QPalette::Mid),
                        onLine ? 2 : 1));
    QPainterPath path;
    constexpr int Points = 120;
    // Both ends are included, so 120 steps make 121 points; the first one places the pen without
    // drawing.
    for (int p = 0; p <= Points; ++p) {
      const double hz = scale.FromHz + (scale.ToHz - scale.FromHz) * p / Points;
      const QPointF at(scale.X(hz), scale.Y(zetl::MismatchSwr(Q_, hz, Curves_[i].ResonanceHz)));
      if (p == 0)
        path.moveTo(at);
      else
        path.lineTo(at);
    }
    painter.drawPath(path);
  }
}

void TSearchPlot::DrawProbes(QPainter& painter, const TScale& scale) const {
  painter.setPen(palette().color(QPalette::Text));
  painter.setBrush(palette().color(QPalette::Text));
  // The probes lie in the order they came, not by frequency, which does not matter while they are
  // separate dots.
  for (const TProbe& probe : Probes_)
    painter.drawEllipse(QPointF(scale.X(probe.ResonanceHz), scale.Y(probe.StrengthDb)), 2.5, 2.5);
}
