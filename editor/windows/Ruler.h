#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

// The measuring bar along a side of the draw site: millimetre ticks, longer
// at every 5 and 10 mm, numbered every 10 mm, drawn at the site's zoom and
// shifted with the site as it scrolls.
class TRuler : public QWidget {
    Q_OBJECT
public:
    enum TRulerKind { rkHorizontal, rkVertical };

    explicit TRuler(QWidget* parent = nullptr, TRulerKind kind = rkHorizontal);

    // Zoom in percent.
    int Scale() const { return scale_; }
    void SetScale(int scale);
    bool PrintNum() const { return printNum_; }
    void SetPrintNum(bool on);
    // Length of the 5 mm and 1 mm ticks in percent of the free height.
    int Percentage5 = 100;
    int Percentage1 = 75;
    TRulerKind Kind() const { return kind_; }
    void SetKind(TRulerKind kind);
    // Where millimetre 0 lies, in pixels from the ruler's start.
    int RulerOffset() const { return offset_; }
    void SetRulerOffset(int pixels);
    // How far the scale goes, in millimetres.
    int RulerLength() const { return length_; }
    void SetRulerLength(int millimetres);
    // The resolution the millimetres are measured at (the site's).
    void SetDeviceDpi(int dpi);
    QColor EndColor;
    QColor LineColor10 = Qt::black;
    QColor LineColor5 = Qt::black;
    QColor LineColor = Qt::black;
    QColor LineColorBase = Qt::black;

    // The pixel position of a millimetre value along the ruler.
    int PixelOf(int millimetres) const;
    // The step between ticks: 1 mm, or 2 mm when a millimetre is 2 pixels
    // or less.
    int TickStep() const;

    // A press, move and release of the left button, in the ruler's pixels
    // (the main window drags guides out of the rulers).
    std::function<void(QPoint)> OnPress;
    std::function<void(QPoint)> OnDrag;
    std::function<void(QPoint)> OnRelease;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int scale_ = 100;
    bool printNum_ = true;
    TRulerKind kind_;
    int offset_ = 0;
    int length_ = 100;
    int dpi_ = 96;
    bool pressed_ = false;
};
