/*
 * Keeps a gradient's colour list and repeat count and stores them as persistent properties. Each
 * setter compares before it writes and calls notify_.Changed() only when something actually
 * changed. Assign copies both values inside one TUpdateScope. loadColors and saveColors share one
 * little-endian layout: a 32-bit count, then 32 bits per colour.
 */
#include "graphics/UGradationColors.h"

#include "core/ComponentStream.h"

#include <QtEndian>

#include <algorithm>

// The colours are written only while IsDefault() is false, so a new white-then-black list adds
// nothing to the stream.
VELMORA_PROPERTIES(TGradationColors, TPersistent)
{
    d.Integer("RepeatCount", &TGradationColors::RepeatCount, &TGradationColors::SetRepeatCount).Default(1);
    d.Binary(
        "Colors", [](const TGradationColors& g) { return !g.IsDefault(); }, &TGradationColors::loadColors,
        &TGradationColors::saveColors);
}

TGradationColors::TGradationColors() : colors_{clWhite, clBlack} {}

TGradationColors::TGradationColors(const TGradationColors& other)
    : TPersistent(other), colors_(other.colors_), repeatCount_(other.repeatCount_)
{
}

// Assignment goes through Assign, so listeners hear of the change. The copy constructor copies the
// fields directly and sends no notification.
TGradationColors& TGradationColors::operator=(const TGradationColors& other)
{
    Assign(other);
    return *this;
}

bool TGradationColors::IsDefault() const
{
    return colors_.size() == 2 && colors_[0] == clWhite && colors_[1] == clBlack;
}

void TGradationColors::SetCount(int count)
{
    // A negative count becomes 0. An unchanged size returns before notifying.
    count = std::max(count, 0);
    if (count == Count())
        return;
    colors_.resize(count, clBlack);
    notify_.Changed();
}

TColor TGradationColors::Color(int index) const
{
    if (index < 0 || index >= Count())
        throw ERangeError();
    return colors_[index];
}

void TGradationColors::SetColor(int index, TColor colour)
{
    // An out-of-range index returns quietly here, whereas Color throws for the same index.
    if (index < 0 || index >= Count() || colors_[index] == colour)
        return;
    colors_[index] = colour;
    notify_.Changed();
}

void TGradationColors::SetColors(const QList<TColor>& colours)
{
    if (colours == colors_)
        return;
    colors_ = colours;
    notify_.Changed();
}

void TGradationColors::Reverse()
{
    // With fewer than two colours the order cannot change, so nothing is notified.
    if (colors_.size() < 2)
        return;
    std::reverse(colors_.begin(), colors_.end());
    notify_.Changed();
}

void TGradationColors::SetRepeatCount(int count)
{
    // Any value is accepted, including zero and negatives.
    if (count == repeatCount_)
        return;
    repeatCount_ = count;
    notify_.Changed();
}

void TGradationColors::Assign(const TGradationColors& other)
{
    if (this == &other)
        return;
    TUpdateScope update(notify_);
    SetRepeatCount(other.repeatCount_);
    SetColors(other.colors_);
}

void TGradationColors::loadColors(const QByteArray& bytes)
{
    // The count is checked against the bytes present before anything is
    // allocated: a damaged count must not reserve gigabytes.
    if (bytes.size() < 4)
        throw EReadError(StreamMessages::ReadError());
    const qint32 count = qFromLittleEndian<qint32>(bytes.constData());
    // Example: 12 bytes allow at most (12 - 4) / 4 = 2 colours.
    if (count < 0 || count > (bytes.size() - 4) / 4)
        throw EReadError(StreamMessages::ReadError());
    QList<TColor> colours;
    colours.reserve(count);
    for (qint32 i = 0; i < count; ++i)
        colours.append(qFromLittleEndian<qint32>(bytes.constData() + 4 + 4 * i));
    SetColors(colours);
}

void TGradationColors::saveColors(QByteArray& bytes) const
{
    bytes.resize(4 + 4 * colors_.size());
    qToLittleEndian<qint32>(qint32(colors_.size()), bytes.data());
    for (qsizetype i = 0; i < colors_.size(); ++i)
        qToLittleEndian<qint32>(colors_[i], bytes.data() + 4 + 4 * i);
}
