/*
 * Draws a millimetre ruler widget and turns left-button presses on it into callbacks. The zoom,
 * offset, length and resolution setters store the value and repaint only when it actually changes.
 * PixelOf maps a millimetre to a pixel through the site's scaler, and both TickStep and paintEvent
 * read positions only through it. Painting fills a background gradient, then walks the millimetres
 * and draws ticks of three lengths and the numbers. The mouse handlers forward positions only
 * between a left press and its release.
 */
#include "editor/windows/Ruler.h"

#include "canvas/UScaler.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

// The window colour is set to white and EndColor is taken from the application's button colour, so
// by default the background runs from white to that colour. The font is cut to 9 pixels so the
// numbers fit a 20-pixel ruler.
TRuler::TRuler(QWidget* parent, TRulerKind kind) : QWidget(parent), kind_(kind)
{
    setObjectName(kind == rkHorizontal ? QStringLiteral("RulerH") : QStringLiteral("RulerV"));
    EndColor = QApplication::palette().color(QPalette::Button);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    resize(32, 32);
    QFont small = font();
    small.setPixelSize(9);
    setFont(small);
}

QSize TRuler::sizeHint() const
{
    return kind_ == rkHorizontal ? QSize(200, 20) : QSize(20, 200);
}

void TRuler::SetScale(int scale)
{
    // A zero or negative zoom is ignored, so the scaler never gets a non-positive scale.
    if (scale <= 0 || scale == scale_)
        return;
    scale_ = scale;
    update();
}

void TRuler::SetPrintNum(bool on)
{
    printNum_ = on;
    update();
}

void TRuler::SetKind(TRulerKind kind)
{
    kind_ = kind;
    update();
}

void TRuler::SetRulerOffset(int pixels)
{
    if (pixels == offset_)
        return;
    offset_ = pixels;
    update();
}

void TRuler::SetRulerLength(int millimetres)
{
    if (millimetres == length_)
        return;
    length_ = millimetres;
    update();
}

void TRuler::SetDeviceDpi(int dpi)
{
    // A non-positive resolution is ignored, so dpi_ is always usable by the scaler.
    if (dpi > 0 && dpi != dpi_) {
        dpi_ = dpi;
        update();
    }
}

int TRuler::PixelOf(int millimetres) const
{
    // Millimetres through the same scaler as the site's label units.
    const TScaler scaler(kLabelUnitsPerInch, scale_);
    // The millimetres go to the scaler as tenths of a millimetre, and the multiply is done in 64
    // bits before narrowing.
    return offset_ + scaler.LogToDev(dpi_, int32_t(int64_t(millimetres) * 10));
}

int TRuler::TickStep() const
{
    // Subtracting PixelOf(0) cancels the offset, leaving the width of one millimetre. When that is
    // 2 pixels or less, only every other millimetre gets a tick, so neighbouring ticks do not run
    // together.
    return PixelOf(1) - PixelOf(0) <= 2 ? 2 : 1;
}

void TRuler::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool horizontal = kind_ == rkHorizontal;
    const int along = horizontal ? width() : height();
    const int across = horizontal ? height() : width();
    const QColor start = palette().color(QPalette::Window);
    // When both colours are the same there is nothing to blend, so a plain fill saves building the
    // image.
    if (start == EndColor) {
        p.fillRect(rect(), start);
    } else {
        // 256 bands blending the background into the end colour along the
        // ruler.
        QImage bands(horizontal ? 256 : 1, horizontal ? 1 : 256, QImage::Format_RGB32);
        for (int i = 0; i < 256; ++i) {
            // Band i weights the start colour by 256 - i and the end colour by i. Band 0 is
            // exactly the start colour, and band 255 is start/256 plus end*255/256, almost the end
            // colour. drawImage then stretches the 256-pixel strip over the whole ruler.
            const QRgb c = qRgb((start.red() * (256 - i) + EndColor.red() * i) / 256,
                                (start.green() * (256 - i) + EndColor.green() * i) / 256,
                                (start.blue() * (256 - i) + EndColor.blue() * i) / 256);
            bands.setPixel(horizontal ? i : 0, horizontal ? 0 : i, c);
        }
        p.drawImage(rect(), bands);
    }
    // Positions along the ruler are x on a horizontal one and y on a
    // vertical one; "across" runs from the number side to the far edge.
    const auto line = [&](int at, int from, int to) {
        if (horizontal)
            p.drawLine(at, from, at, to);
        else
            p.drawLine(from, at, to, at);
    };
    const QFontMetrics metrics(font());
    // Space for the numbers is reserved only when they are shown. free stays at least 1 so the
    // tick lengths below never go negative.
    const int numberArea = printNum_ ? metrics.height() : 0;
    const int free = std::max(1, across - numberArea);
    const int step = TickStep();
    p.setPen(QPen(LineColorBase, 1));
    // The lines at millimetre 0 and at the ruler's length are always drawn at full width across,
    // whatever the step.
    line(PixelOf(0), 0, across);
    line(PixelOf(length_), 0, across);
    // With a step of 2 the loop only visits even millimetres, and the only even multiples of 5 are
    // multiples of 10. So at that zoom the 5 mm ticks disappear and only 10 mm and plain ticks
    // remain.
    for (int mm = 0; mm <= length_; mm += step) {
        const int at = PixelOf(mm);
        // Ticks more than 40 pixels outside the widget are skipped, so a long ruler scrolled far
        // away costs no drawing.
        if (at < -40 || at > along + 40)
            continue;
        if (mm % 10 == 0) {
            // A 10 mm tick is 3 pixels wide with flat ends. It runs from below the number area to
            // the far edge.
            p.setPen(QPen(LineColor10, 3, Qt::SolidLine, Qt::FlatCap));
            line(at, numberArea, across);
            if (printNum_) {
                const QString number = QString::number(mm);
                const int w = metrics.horizontalAdvance(number);
                p.setPen(LineColor10);
                if (horizontal) {
                    // A number is drawn only if its whole width fits inside the ruler, centred on
                    // its tick with its baseline at the font ascent.
                    if (at - w / 2 >= 0 && at + w / 2 <= along)
                        p.drawText(at - w / 2, metrics.ascent(), number);
                } else if (at - w / 2 >= 0 && at + w / 2 <= along) {
                    p.save();
                    // On a vertical ruler the origin moves to the tick and the text turns by -90
                    // degrees, so the number reads upwards. Shifting by half its width keeps it
                    // centred on the tick.
                    p.translate(metrics.ascent(), at + w / 2);
                    p.rotate(-90);
                    p.drawText(0, 0, number);
                    p.restore();
                }
            }
        } else if (mm % 5 == 0) {
            p.setPen(QPen(LineColor5, 1));
            // Short ticks hang from the far edge. For example, with across 20, a 12-pixel number
            // area and Percentage1 75, free is 8, so a 1 mm tick runs 6 pixels from 14 to 20.
            line(at, across - free * Percentage5 / 100, across);
        } else {
            p.setPen(QPen(LineColor, 1));
            line(at, across - free * Percentage1 / 100, across);
        }
    }
}

void TRuler::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // pressed_ makes moves and the release count only after a left press that landed on the ruler.
    pressed_ = true;
    if (OnPress)
        OnPress(event->position().toPoint());
}

void TRuler::mouseMoveEvent(QMouseEvent* event)
{
    if (pressed_ && OnDrag)
        OnDrag(event->position().toPoint());
}

void TRuler::mouseReleaseEvent(QMouseEvent* event)
{
    // A release without a matching left press is dropped, so OnRelease never fires without an
    // OnPress before it.
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    if (OnRelease)
        OnRelease(event->position().toPoint());
}
