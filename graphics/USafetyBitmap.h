#pragma once

#include "graphics/UGraphic.h"

#include <QImage>
#include <QRgb>

// The program's bitmap: reads plain and compressed bitmap files, keeps 1-,
// 8-, 24- and 32-bit pixels as they were stored, and draws a transparent
// bitmap through a mask built once per change.
class TSafetyBitmap : public TGraphic {
public:
    enum TPixelFormat { pf1bit, pf8bit, pf24bit, pf32bit };

    TSafetyBitmap() = default;
    explicit TSafetyBitmap(QImage image);

    QString ClassName() const override { return QStringLiteral("TSafetyBitmap"); }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TSafetyBitmap>(*this); }
    bool Empty() const override { return image_.isNull(); }
    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }

    // A bitmap file or a compressed container holding one.
    void LoadFromBytes(const QByteArray& bytes) override;
    // A plain bitmap file.
    QByteArray SaveToBytes() const override;
    // Stored data: a 32-bit length, then the bitmap (compressed when written
    // by the program, plain from older writers).
    void ReadData(const QByteArray& data) override;
    QByteArray WriteData() const override;
    // A device-independent bitmap from the clipboard (no file header).
    void LoadFromClipboardDIB(const QByteArray& dib);

    QImage ToImage() const override;

    // The pixels as stored: Format_Mono, Format_Indexed8 (or Grayscale8),
    // Format_BGR888 or Format_RGB32 / Format_ARGB32.
    const QImage& Image() const { return image_; }
    // Replaces the pixels; any other format is converted to 24 bits.
    void SetImage(QImage image);
    // A new blank bitmap of the given size and format (white).
    void SetSize(int width, int height, TPixelFormat format = pf24bit);
    TPixelFormat PixelFormat() const;

    QRgb TransparentColor() const { return transparentColor_; }
    void SetTransparentColor(QRgb colour);
    void SetTransparent(bool value) override;

    // Lazily built mask: transparent pixels are those equal to the
    // transparent colour (low 24 bits); in an 8-bit bitmap only pixels of the
    // palette entry that equals it exactly.
    QImage Mask() const;
    // Gives the bitmap a mask of its own (Format_Mono, 1 = transparent, the
    // bitmap's size), kept until the pixels change: what filters did to the
    // pixels then never spoils which of them are transparent.
    void AttachMask(const QImage& mask);

    bool Equals(const TSafetyBitmap& other) const;

private:
    QImage image_;
    QRgb transparentColor_ = qRgb(255, 255, 255);
    QImage attachedMask_;
    mutable QImage masked_;  // the ARGB rendering with transparent pixels cleared
    mutable bool maskDirty_ = true;
};
