#include "search_plot.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "tuning_readout.h"

namespace {

constexpr double HighestSwr = 5;
constexpr int Margin = 30;  // room for the axes' labels

// The frequencies a plot spans: the given ones with a little room either side, at least
// minimumSpan wide.
std::pair<double, double> Span(double low, double high, double minimumSpan) {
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
  Probes_.clear();
  update();
}

void TSearchPlot::AddProbe(const TProbe& probe) {
  Probes_.push_back(probe);
  update();
}

TSearchPlot::TRanges TSearchPlot::Ranges() const {
  double lowHz = CentreHz_;
  double highHz = CentreHz_;
  double lowY = 1;
  double highY = HighestSwr;
  if (Mode_ == TMode::Swr) {
    for (const TSwrCurve& curve : Curves_) {
      lowHz = std::min(lowHz, curve.ResonanceHz);
      highHz = std::max(highHz, curve.ResonanceHz);
    }
  } else {
    lowY = 0;
    highY = 0;
    bool first = true;
    for (const TProbe& probe : Probes_) {
      lowHz = std::min(lowHz, probe.ResonanceHz);
      highHz = std::max(highHz, probe.ResonanceHz);
      lowY = first ? probe.StrengthDb : std::min(lowY, probe.StrengthDb);
      highY = first ? probe.StrengthDb : std::max(highY, probe.StrengthDb);
      first = false;
    }
    lowY -= 3;
    highY += 3;
  }
  // A loop's bandwidth is about a thousandth of its frequency: show some of that at least.
  const auto [fromHz, toHz] = Span(lowHz, highHz, CentreHz_ > 0 ? CentreHz_ * 0.004 : 1);
  return {fromHz, toHz, lowY, highY};
}

QString TSearchPlot::FrequencyAxisText() const {
  if (CentreHz_ <= 0) return {};  // nothing calculated yet: no span to name
  const TRanges ranges = Ranges();
  return tr("%1 až %2 kHz").arg(Kilohertz(ranges.FromHz), Kilohertz(ranges.ToHz));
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

  const auto [fromHz, toHz, lowY, highY] = Ranges();
  const auto x = [&](double hz) {
    return area.left() + (hz - fromHz) / (toHz - fromHz) * area.width();
  };
  const auto y = [&](double value) {
    return area.bottom() - (std::clamp(value, lowY, highY) - lowY) / (highY - lowY) * area.height();
  };

  painter.drawText(QRectF(0, area.bottom() + 4, width(), Margin - 4), Qt::AlignHCenter,
                   FrequencyAxisText());
  painter.save();
  painter.translate(12, area.center().y());
  painter.rotate(-90);
  painter.drawText(QRectF(-area.height() / 2, -10, area.height(), 20), Qt::AlignCenter,
                   ValueAxisText());
  painter.restore();

  if (CentreHz_ > 0) {  // the wanted, or the rig's, frequency
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
    painter.drawLine(QPointF(x(CentreHz_), area.top()), QPointF(x(CentreHz_), area.bottom()));
  }
  if (Mode_ == TMode::Swr) {
    for (size_t i = 0; i < Curves_.size(); ++i) {
      const bool onLine = i == Curves_.size() / 2;  // the byte on the line is the middle one
      painter.setPen(QPen(onLine ? palette().color(QPalette::Text) : palette().color(QPalette::Mid),
                          onLine ? 2 : 1));
      QPainterPath path;
      constexpr int Points = 120;
      for (int p = 0; p <= Points; ++p) {
        const double hz = fromHz + (toHz - fromHz) * p / Points;
        const QPointF at(x(hz), y(zetl::MismatchSwr(Q_, hz, Curves_[i].ResonanceHz)));
        if (p == 0)
          path.moveTo(at);
        else
          path.lineTo(at);
      }
      painter.drawPath(path);
    }
    return;
  }
  painter.setPen(palette().color(QPalette::Text));
  painter.setBrush(palette().color(QPalette::Text));
  for (const TProbe& probe : Probes_)
    painter.drawEllipse(QPointF(x(probe.ResonanceHz), y(probe.StrengthDb)), 2.5, 2.5);
}
