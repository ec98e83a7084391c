#include "app/analysis/LoudnessPlot.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/FigureText.h"

namespace ppm {

namespace {

// The figures as a person reads them on a page: the true minus, "+" above zero, the dash.
constexpr FigureStyle PictureFigures{".", ScreenMinus, true, FigureDash};

// The layout, in pixels of the 1200 x 500 picture.
constexpr double LeftMarginPx = 72.0;    // the axes' figures and units
constexpr double RightMarginPx = 112.0;  // the integrated value's and the limit's figures
constexpr double TitleBaselinePx = 24.0;
constexpr double LegendMiddlePx = 46.0;
constexpr double PeaksTopPx = 66.0;
constexpr double PeaksHeightPx = 62.0;
constexpr double LoudnessTopPx = 140.0;
constexpr double TimeAxisPx = 34.0;  // below the plot: the times' figures
constexpr int TitleFontPx = 17;
constexpr int TextFontPx = 13;
constexpr int SmallFontPx = 12;
// The least room between two figures of the time axis.
constexpr double TimeTickRoomPx = 80.0;
constexpr double OverTickPx = 12.0;
constexpr double MomentaryPenPx = 2.0;  // wide enough that a whole pixel row holds its colour
constexpr double ShortTermPenPx = 4.0;

constexpr QRgb GridColour = 0xffe2e2e2;
constexpr QRgb FrameColour = 0xff8c8c8c;
constexpr QRgb TextColour = 0xff202020;
constexpr QRgb QuietTextColour = 0xff606060;
constexpr QRgb LaneColour = 0xfff0d6d2;  // the lane's peaks: the peaks' red, pale

double Floored(double value, double step) { return std::floor(value / step) * step; }
double Ceiled(double value, double step) { return std::ceil(value / step) * step; }

// The middle of the pixel row or column that holds value: a one-pixel line there stays sharp.
double Crisp(double value) { return std::floor(value) + 0.5; }

QString Text(const std::string& text) { return QString::fromStdString(text); }

std::string Figure(double value) { return FigureText(value, PersonDecimals, PictureFigures); }
std::string Whole(double value) { return FigureText(value, 0, PictureFigures); }

// m:ss, the minutes as many as they are.
QString Clock(double seconds) {
  const auto whole = static_cast<std::int64_t>(std::llround(std::max(0.0, seconds)));
  return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QFont PictureFont(int pixels, bool bold = false) {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

QPen Pen(QRgb colour, double width, Qt::PenStyle style = Qt::SolidLine) {
  QPen pen{QColor::fromRgba(colour), width, style, Qt::FlatCap, Qt::RoundJoin};
  return pen;
}

// Seconds between the time axis's figures: a round step that leaves them room.
double TimeStep(const PictureLayout& layout) {
  static constexpr std::array<double, 15> Steps{1,   2,   5,    10,   15,   30,   60,  120,
                                                300, 600, 900, 1200, 1800, 3600, 7200};
  const double pixelsPerSecond = layout.Loudness.width() / layout.LastSeconds;
  for (const double step : Steps) {
    if (step * pixelsPerSecond >= TimeTickRoomPx) return step;
  }
  return Ceiled(TimeTickRoomPx / pixelsPerSecond, 3600.0);
}

double LufsStep(const PictureLayout& layout) {
  return layout.TopLufs - layout.BottomLufs > 30.0 ? 10.0 : 5.0;
}

void DrawVerticalText(QPainter& painter, double x, double middleY, const QString& text) {
  painter.save();
  painter.translate(x, middleY);
  painter.rotate(-90.0);
  const QFontMetricsF metrics(painter.font());
  painter.drawText(QPointF(-0.5 * metrics.horizontalAdvance(text), 0.0), text);
  painter.restore();
}

void DrawTitle(QPainter& painter, const LoudnessPicture& picture) {
  painter.setPen(QColor::fromRgba(TextColour));
  painter.setFont(PictureFont(TitleFontPx, true));
  const QFontMetricsF metrics(painter.font());
  const QString verdict = picture.Verdict ? Text(*picture.Verdict) : QString();
  const double verdictWidth = metrics.horizontalAdvance(verdict);
  const double right = PictureWidthPx - RightMarginPx;
  painter.drawText(QPointF(right - verdictWidth, TitleBaselinePx), verdict);
  const double room = right - LeftMarginPx - verdictWidth - (verdict.isEmpty() ? 0.0 : 24.0);
  painter.drawText(QPointF(LeftMarginPx, TitleBaselinePx),
                   metrics.elidedText(Text(picture.FileName), Qt::ElideMiddle, room));
}

// One key of the legend from x: its sample, drawn by sample in the 22 px before the text, then
// the text; answers where the next key begins.
template <typename Sample>
double DrawKey(QPainter& painter, double x, const QString& text, Sample sample) {
  painter.save();
  sample(QRectF(x, LegendMiddlePx - 6.0, 22.0, 12.0));
  painter.restore();
  painter.setPen(QColor::fromRgba(TextColour));
  const QFontMetricsF metrics(painter.font());
  painter.drawText(QPointF(x + 28.0, LegendMiddlePx + 0.5 * metrics.capHeight()), text);
  return x + 28.0 + metrics.horizontalAdvance(text) + 22.0;
}

void DrawLegend(QPainter& painter, const LoudnessPicture& picture) {
  painter.setFont(PictureFont(TextFontPx));
  const auto line = [&painter](QRgb colour, double width, Qt::PenStyle style) {
    return [&painter, colour, width, style](const QRectF& box) {
      painter.setPen(Pen(colour, width, style));
      painter.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
    };
  };
  double x = LeftMarginPx;
  x = DrawKey(painter, x, QStringLiteral("momentary"), line(MomentaryColour, MomentaryPenPx, Qt::SolidLine));
  x = DrawKey(painter, x, QStringLiteral("short-term"), line(ShortTermColour, ShortTermPenPx, Qt::SolidLine));
  const std::string integrated =
      picture.IntegratedLufs ? Figure(*picture.IntegratedLufs) + " LUFS" : std::string(FigureDash);
  x = DrawKey(painter, x, Text("integrated " + integrated), line(IntegratedColour, 1.5, Qt::DashLine));
  if (picture.Band) {
    const std::string band = "target " + Figure(picture.Band->TargetLufs) + " \xC2\xB1" +
                             UnsignedFigureText(picture.Band->ToleranceLu, PersonDecimals, PictureFigures) +
                             " LU";
    x = DrawKey(painter, x, Text(band), [&painter](const QRectF& box) {
      painter.fillRect(box, QColor::fromRgba(TargetBandColour));
      painter.setPen(Pen(TargetLineColour, 1.0));
      painter.drawLine(QPointF(box.left(), Crisp(box.center().y())),
                       QPointF(box.right(), Crisp(box.center().y())));
    });
  }
  x = DrawKey(painter, x, QStringLiteral("true peak"), [&painter](const QRectF& box) {
    painter.fillRect(box.adjusted(2.0, 0.0, -2.0, 0.0), QColor::fromRgba(LaneColour));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(TruePeakColour));
    const QPointF apex(box.center().x(), box.bottom());
    painter.drawPolygon(QPolygonF{apex, apex + QPointF(-6.0, -11.0), apex + QPointF(6.0, -11.0)});
  });
  DrawKey(painter, x, QStringLiteral("overs: %1").arg(picture.Overs), [&painter](const QRectF& box) {
    painter.setPen(Pen(OverColour, 2.0));
    painter.drawLine(QPointF(box.center().x(), box.top()), QPointF(box.center().x(), box.bottom()));
  });
}

void DrawTimeGrid(QPainter& painter, const PictureLayout& layout) {
  const double step = TimeStep(layout);
  painter.setFont(PictureFont(SmallFontPx));
  const QFontMetricsF metrics(painter.font());
  for (double seconds = 0.0; seconds <= layout.LastSeconds + 1e-9; seconds += step) {
    const double x = Crisp(layout.XOf(seconds));
    painter.setPen(Pen(GridColour, 1.0));
    painter.drawLine(QPointF(x, layout.Peaks.top()), QPointF(x, layout.Peaks.bottom()));
    painter.drawLine(QPointF(x, layout.Loudness.top()), QPointF(x, layout.Loudness.bottom()));
    painter.setPen(Pen(FrameColour, 1.0));
    painter.drawLine(QPointF(x, layout.Loudness.bottom()), QPointF(x, layout.Loudness.bottom() + 5.0));
    const QString text = Clock(seconds);
    painter.setPen(QColor::fromRgba(TextColour));
    painter.drawText(QPointF(x - 0.5 * metrics.horizontalAdvance(text),
                             layout.Loudness.bottom() + 8.0 + metrics.ascent()),
                     text);
  }
  painter.setPen(QColor::fromRgba(QuietTextColour));
  painter.drawText(QPointF(8.0, layout.Loudness.bottom() + 8.0 + metrics.ascent()),
                   QStringLiteral("m:ss"));
}

// A horizontal grid line with its figure in the left margin.
void DrawLevelLine(QPainter& painter, const QRectF& area, double y, const QString& figure) {
  painter.setPen(Pen(GridColour, 1.0));
  painter.drawLine(QPointF(area.left(), Crisp(y)), QPointF(area.right(), Crisp(y)));
  painter.setPen(QColor::fromRgba(TextColour));
  const QFontMetricsF metrics(painter.font());
  painter.drawText(QPointF(area.left() - 6.0 - metrics.horizontalAdvance(figure),
                           y + 0.5 * metrics.capHeight()),
                   figure);
}

void DrawLevelGrids(QPainter& painter, const PictureLayout& layout) {
  painter.setFont(PictureFont(SmallFontPx));
  const double step = LufsStep(layout);
  for (double lufs = Ceiled(layout.BottomLufs, step); lufs <= layout.TopLufs + 1e-9; lufs += step) {
    DrawLevelLine(painter, layout.Loudness, layout.YOfLufs(lufs), Text(Whole(lufs)));
  }
  // A figure every 10 dB while they have room, else every 20 dB; a line every 10 dB.
  const bool roomy = layout.TopDbtp - layout.BottomDbtp <= 25.0;
  for (double dbtp = Ceiled(layout.BottomDbtp, 10.0); dbtp <= layout.TopDbtp + 1e-9; dbtp += 10.0) {
    const bool figured = roomy || std::fmod(std::fabs(dbtp), 20.0) < 1e-9;
    DrawLevelLine(painter, layout.Peaks, layout.YOfDbtp(dbtp), figured ? Text(Whole(dbtp)) : QString());
  }
  painter.setPen(QColor::fromRgba(QuietTextColour));
  DrawVerticalText(painter, 16.0, layout.Loudness.center().y(), QStringLiteral("LUFS"));
  DrawVerticalText(painter, 16.0, layout.Peaks.center().y(), QStringLiteral("dBTP"));
}

void DrawBand(QPainter& painter, const PictureLayout& layout, const TargetBand& band) {
  const double top = layout.YOfLufs(band.TargetLufs + band.ToleranceLu);
  const double bottom = layout.YOfLufs(band.TargetLufs - band.ToleranceLu);
  painter.save();
  painter.setClipRect(layout.Loudness);
  painter.fillRect(QRectF(layout.Loudness.left(), top, layout.Loudness.width(), bottom - top),
                   QColor::fromRgba(TargetBandColour));
  painter.setPen(Pen(TargetLineColour, 1.0));
  const double y = Crisp(layout.YOfLufs(band.TargetLufs));
  painter.drawLine(QPointF(layout.Loudness.left(), y), QPointF(layout.Loudness.right(), y));
  painter.restore();
}

// The defined points as lines, broken where the loudness is undefined; a point alone as a dot.
void DrawCurve(QPainter& painter, const PictureLayout& layout,
               const std::vector<LoudnessPoint>& points, QRgb colour, double widthPx) {
  painter.save();
  painter.setClipRect(layout.Loudness);
  QPen pen = Pen(colour, widthPx);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  QPolygonF run;
  const auto flush = [&painter, &run] {
    if (run.size() == 1) painter.drawPoint(run.front());
    if (run.size() > 1) painter.drawPolyline(run);
    run.clear();
  };
  for (const LoudnessPoint& point : points) {
    if (!point.Lufs || !std::isfinite(*point.Lufs)) {
      flush();
      continue;
    }
    run.append(QPointF(layout.XOf(point.Seconds), layout.YOfLufs(*point.Lufs)));
  }
  flush();
  painter.restore();
}

void DrawIntegrated(QPainter& painter, const PictureLayout& layout, double lufs) {
  const double y = layout.YOfLufs(lufs);
  if (y < layout.Loudness.top() || y > layout.Loudness.bottom()) return;
  painter.setPen(Pen(IntegratedColour, 1.5, Qt::DashLine));
  painter.drawLine(QPointF(layout.Loudness.left(), y), QPointF(layout.Loudness.right(), y));
  painter.setPen(QColor::fromRgba(IntegratedColour));
  painter.setFont(PictureFont(TextFontPx, true));
  const QFontMetricsF metrics(painter.font());
  painter.drawText(QPointF(layout.Loudness.right() + 8.0, y + 0.5 * metrics.capHeight()),
                   Text(Figure(lufs) + " LUFS"));
}

void DrawOvers(QPainter& painter, const PictureLayout& layout, const std::vector<double>& overs) {
  painter.setPen(Pen(OverColour, 2.0));
  const double bottom = layout.Loudness.bottom();
  for (const double seconds : overs) {
    const double x = layout.XOf(seconds);
    painter.drawLine(QPointF(x, bottom), QPointF(x, bottom - OverTickPx));
  }
}

// Each stretch's highest true peak as a bar up from the lane's foot, the limit as a dashed line,
// the highest of all marked with its figure and time.
void DrawTruePeaks(QPainter& painter, const PictureLayout& layout, const LoudnessPicture& picture) {
  painter.save();
  painter.setClipRect(layout.Peaks);
  double spacing = layout.Peaks.width();
  for (std::size_t i = 1; i < picture.TruePeaks.size(); ++i) {
    const double gap = layout.XOf(picture.TruePeaks[i].Seconds) -
                       layout.XOf(picture.TruePeaks[i - 1].Seconds);
    if (gap > 0.0) spacing = std::min(spacing, gap);
  }
  const double half = std::max(0.5, 0.5 * std::min(spacing, 4.0 * layout.Peaks.width()));
  QPainterPath bars;
  for (const TruePeakPoint& peak : picture.TruePeaks) {
    const double x = layout.XOf(peak.Seconds);
    const double y = layout.YOfDbtp(std::max(peak.Dbtp, layout.BottomDbtp));
    bars.addRect(QRectF(x - half, y, 2.0 * half, layout.Peaks.bottom() - y));
  }
  painter.fillPath(bars.simplified(), QColor::fromRgba(LaneColour));
  painter.restore();

  painter.setFont(PictureFont(TextFontPx));
  const QFontMetricsF metrics(painter.font());
  if (picture.TruePeakLimitDbtp) {
    const double y = layout.YOfDbtp(*picture.TruePeakLimitDbtp);
    painter.setPen(Pen(TruePeakColour, 1.5, Qt::DashLine));
    painter.drawLine(QPointF(layout.Peaks.left(), y), QPointF(layout.Peaks.right(), y));
    painter.setPen(QColor::fromRgba(TruePeakColour));
    painter.drawText(QPointF(layout.Peaks.right() + 8.0, y + 0.5 * metrics.capHeight()),
                     Text("limit " + Figure(*picture.TruePeakLimitDbtp)));
  }
  if (picture.HighestTruePeak) {
    const TruePeakPoint& highest = *picture.HighestTruePeak;
    const QPointF apex(layout.XOf(highest.Seconds),
                       layout.YOfDbtp(std::clamp(highest.Dbtp, layout.BottomDbtp, layout.TopDbtp)));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(TruePeakColour));
    painter.drawPolygon(QPolygonF{apex, apex + QPointF(-6.0, -11.0), apex + QPointF(6.0, -11.0)});
    const QString text = Text(Figure(highest.Dbtp) + " dBTP at ") + Clock(highest.Seconds);
    const double width = metrics.horizontalAdvance(text);
    // Beside the mark, on the side with room, below the lane's top edge.
    const double x = apex.x() + 10.0 + width <= layout.Peaks.right() ? apex.x() + 10.0
                                                                     : apex.x() - 10.0 - width;
    // On a pale ground, so that it reads over the peaks and the limit.
    const QPointF baseline(x, layout.Peaks.top() + 6.0 + metrics.ascent());
    painter.fillRect(QRectF(baseline.x() - 3.0, baseline.y() - metrics.ascent() - 1.0, width + 6.0,
                            metrics.height() + 2.0),
                     QColor(255, 255, 255, 220));
    painter.setPen(QColor::fromRgba(TruePeakColour));
    painter.drawText(baseline, text);
  }
}

void DrawFrames(QPainter& painter, const PictureLayout& layout) {
  painter.setPen(Pen(FrameColour, 1.0));
  painter.setBrush(Qt::NoBrush);
  for (const QRectF& area : {layout.Peaks, layout.Loudness}) {
    painter.drawRect(QRectF(Crisp(area.left()), Crisp(area.top()),
                            std::floor(area.width()), std::floor(area.height())));
  }
}

}  // namespace

double PictureLayout::XOf(double seconds) const {
  return Loudness.left() + Loudness.width() * seconds / LastSeconds;
}

double PictureLayout::YOfLufs(double lufs) const {
  return Loudness.top() + Loudness.height() * (TopLufs - lufs) / (TopLufs - BottomLufs);
}

double PictureLayout::YOfDbtp(double dbtp) const {
  return Peaks.top() + Peaks.height() * (TopDbtp - dbtp) / (TopDbtp - BottomDbtp);
}

PictureLayout LayOutPicture(const LoudnessPicture& picture) {
  PictureLayout layout;
  const double width = PictureWidthPx - LeftMarginPx - RightMarginPx;
  layout.Peaks = QRectF(LeftMarginPx, PeaksTopPx, width, PeaksHeightPx);
  layout.Loudness =
      QRectF(LeftMarginPx, LoudnessTopPx, width, PictureHeightPx - LoudnessTopPx - TimeAxisPx);
  layout.LastSeconds = picture.DurationSeconds > 0.0 ? picture.DurationSeconds : 1.0;

  std::optional<double> highest;
  std::optional<double> lowest;
  const auto take = [&highest, &lowest](const std::optional<double>& value, bool setsFoot) {
    if (!value || !std::isfinite(*value)) return;
    highest = std::max(highest.value_or(*value), *value);
    if (setsFoot) lowest = std::min(lowest.value_or(*value), *value);
  };
  // The momentary loudness falls far in every pause; the short-term value says how low the
  // programme goes.
  for (const LoudnessPoint& point : picture.Momentary) take(point.Lufs, false);
  for (const LoudnessPoint& point : picture.ShortTerm) take(point.Lufs, true);
  take(picture.IntegratedLufs, true);
  if (picture.Band) {
    take(picture.Band->TargetLufs + picture.Band->ToleranceLu, true);
    take(picture.Band->TargetLufs - picture.Band->ToleranceLu, true);
  }
  layout.TopLufs = highest ? Ceiled(*highest + 1.0, 5.0) : -10.0;
  const double foot = lowest ? Floored(*lowest - 3.0, 5.0) : layout.TopLufs - 30.0;
  layout.BottomLufs = std::clamp(foot, layout.TopLufs - 60.0, layout.TopLufs - 20.0);

  std::optional<double> peak;
  if (picture.HighestTruePeak) peak = picture.HighestTruePeak->Dbtp;
  if (picture.TruePeakLimitDbtp) peak = std::max(peak.value_or(*picture.TruePeakLimitDbtp), *picture.TruePeakLimitDbtp);
  if (peak && std::isfinite(*peak)) {
    layout.TopDbtp = std::max(2.0, std::ceil(*peak + 1.0));
    layout.BottomDbtp = std::min(-20.0, Floored(*peak - 4.0, 10.0));
  } else {
    layout.TopDbtp = 2.0;
    layout.BottomDbtp = -20.0;
  }
  return layout;
}

void DrawLoudnessPicture(QPainter& painter, const LoudnessPicture& picture) {
  const PictureLayout layout = LayOutPicture(picture);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.fillRect(QRectF(0.0, 0.0, PictureWidthPx, PictureHeightPx),
                   QColor::fromRgba(PictureBackground));
  DrawTitle(painter, picture);
  DrawLegend(painter, picture);
  if (picture.Band) DrawBand(painter, layout, *picture.Band);
  DrawTimeGrid(painter, layout);
  DrawLevelGrids(painter, layout);
  DrawTruePeaks(painter, layout, picture);
  DrawCurve(painter, layout, picture.Momentary, MomentaryColour, MomentaryPenPx);
  DrawCurve(painter, layout, picture.ShortTerm, ShortTermColour, ShortTermPenPx);
  if (picture.IntegratedLufs) DrawIntegrated(painter, layout, *picture.IntegratedLufs);
  DrawOvers(painter, layout, picture.OverSeconds);
  DrawFrames(painter, layout);
}

}  // namespace ppm
