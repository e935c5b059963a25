#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <vector>

// Anti-aliased lines and round dots: reports, for each pixel near a line, how
// much of it a line of the given width covers as seen through a small round
// filter, using only integer arithmetic while walking.
class TAALineRec {
public:
    // Receives each touched pixel with its coverage 0..255; pixels may be
    // reported more than once.
    using TPlotProc = void (*)(void* param, int x, int y, int alpha);

    TAALineRec();
    virtual ~TAALineRec() = default;

    double HalfWidth() const { return halfWidth_; }
    void SetHalfWidth(double value);
    double FilterRadius() const { return filterRadius_; }
    void SetFilterRadius(double value);
    double Intensity() const { return intensity_; }
    void SetIntensity(double value);

    void SetPlot(TPlotProc plot, void* param)
    {
        plot_ = plot;
        plotParam_ = param;
    }

    // Pixels outside this rectangle are of no interest to the plot callback:
    // the walk skips the part of a line that lies beyond it along the line's
    // major axis, so a very long line costs only what it crosses.
    void SetClip(const QRect& clip) { clip_ = clip; }

    void MoveTo(int x, int y) { current_ = QPoint(x, y); }
    void LineTo(int x, int y) { DrawLine(current_.x(), current_.y(), x, y); }
    void DrawLine(int x1, int y1, int x2, int y2);
    void DrawDot(int x, int y);

    QPoint Current() const { return current_; }
    int32_t Extent();
    int32_t Shift();
    int DotRadius();
    const std::vector<int32_t>& Profile();
    // The dot's coverage at column offset l and row offset j (-b..b).
    int DotCoverage(int l, int j);

    // The perpendicular distance (16.16) between a line of the given 16.16
    // slope (0..65536) and the next pixel across it.
    static int32_t SlopeDistance(int32_t slope);

private:
    void Rebuild();
    void Plot(int x, int y, int alpha) { plot_(plotParam_, x, y, alpha); }
    int ProfileAt(int64_t distance) const;

    double halfWidth_ = 0.6;
    double filterRadius_ = 0.4;
    double intensity_ = 1.0;
    int32_t extent_ = 0;
    int32_t shift_ = 0;
    std::vector<int32_t> profile_;
    TPlotProc plot_ = nullptr;
    void* plotParam_ = nullptr;
    QPoint current_;
    QRect clip_;
    int dotRadius_ = 0;
    std::vector<uint8_t> dotTable_;
    bool dirty_ = true;
};

// Accumulates line coverage into an 8-bit bitmap: each pixel keeps the
// largest coverage it was given; pixels outside the bitmap are ignored.
class TAALineAlphaMap : public TAALineRec {
public:
    // The bitmap must have one byte per pixel; it must outlive the drawing.
    void AttachBitmap(QImage* bitmap);

private:
    static void WriteAlpha(void* param, int x, int y, int alpha);

    QImage* bitmap_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::vector<uchar*> rows_;
};
