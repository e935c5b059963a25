#pragma once

#include "core/Exception.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>

class QPainter;

// Raised when picture data is not what its format promises.
VELMORA_DECLARE_EXCEPTION(EInvalidGraphic, Exception);

namespace UGraphic {

// Every reader checks a picture's size against these before allocating: a
// damaged header must never make the program reserve gigabytes.
inline constexpr int MaxImageSide = 65535;
inline constexpr qint64 MaxImagePixels = qint64(1) << 27;

// True when a picture of this size may be allocated.
inline bool SizeAcceptable(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= MaxImageSide && height <= MaxImageSide &&
           width * height <= MaxImagePixels;
}

// The message shown when a picture cannot be read.
QString LoadFailedMessage();

}  // namespace UGraphic

// A picture in one of the formats the program keeps: the common face of
// bitmaps, JPEG, PNG, GIF and metafile data held by a TPictureEx.
class TGraphic {
public:
    virtual ~TGraphic() = default;

    // The class name stored in front of the graphic's data in documents.
    virtual QString ClassName() const = 0;
    virtual std::unique_ptr<TGraphic> Clone() const = 0;

    virtual bool Empty() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;

    // The graphic's own file format.
    virtual void LoadFromBytes(const QByteArray& bytes) = 0;
    virtual QByteArray SaveToBytes() const = 0;

    // The graphic's data as stored in documents after its class name; by
    // default the file format itself.
    virtual void ReadData(const QByteArray& data) { LoadFromBytes(data); }
    virtual QByteArray WriteData() const { return SaveToBytes(); }

    // The pixels as they are to be drawn (an ARGB image when transparent).
    virtual QImage ToImage() const = 0;
    // Stretches the graphic into the rectangle; dropping pixels rather than
    // smoothing, as the program's bitmaps are drawn.
    virtual void Draw(QPainter& painter, const QRect& rect) const;

    // A transparent graphic leaves the pixels of its transparent colour undrawn.
    bool Transparent() const { return transparent_; }
    virtual void SetTransparent(bool value) { transparent_ = value; }

protected:
    TGraphic() = default;
    TGraphic(const TGraphic&) = default;
    TGraphic& operator=(const TGraphic&) = default;

private:
    bool transparent_ = false;
};
