#pragma once

#include "graphics/UGraphic.h"

#include <QByteArray>
#include <QImage>

// The program's JPEG picture: keeps the encoded data as read, checks it
// before decoding (four-component pictures are refused) and decodes at a
// reduced DCT scale when only a small picture is wanted.
class TSafetyJPEGImage : public TGraphic {
public:
    enum TJPEGScale { jsFullSize, jsHalf, jsQuarter, jsEighth };
    enum TJPEGPerformance { jpBestQuality, jpBestSpeed };

    TSafetyJPEGImage() = default;

    QString ClassName() const override { return QStringLiteral("TSafetyJPEGImage"); }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TSafetyJPEGImage>(*this); }
    bool Empty() const override { return data_.isEmpty(); }
    // The picture's full size, whatever scale it is decoded at.
    int Width() const override { return width_; }
    int Height() const override { return height_; }

    // Raises EInvalidGraphic with "未対応のJPEG形式です" when the data has no
    // frame size or an unsupported number of components.
    void LoadFromBytes(const QByteArray& bytes) override;
    QByteArray SaveToBytes() const override { return data_; }
    // Stored data: a 32-bit length, then the JPEG file.
    void ReadData(const QByteArray& data) override;
    QByteArray WriteData() const override;

    // The picture decoded at the current scale (Format_BGR888 or Grayscale8).
    QImage ToImage() const override;

    // Encodes pixels as this picture's data at CompressionQuality.
    void Compress(const QImage& image);

    TJPEGScale Scale() const { return scale_; }
    void SetScale(TJPEGScale scale);
    TJPEGPerformance Performance() const { return performance_; }
    void SetPerformance(TJPEGPerformance performance);
    bool Smoothing() const { return smoothing_; }
    void SetSmoothing(bool value);
    int CompressionQuality() const { return quality_; }
    void SetCompressionQuality(int quality) { quality_ = qBound(1, quality, 100); }
    int Components() const { return components_; }

    static QString UnsupportedMessage();

    // Frame size and component count found by scanning the markers; false
    // when there is no usable frame.
    static bool ScanFrame(const QByteArray& data, int& width, int& height, int& components);
    // Decodes at 1/denominator of the full size (1, 2, 4 or 8).
    static QImage Decode(const QByteArray& data, int denominator, bool fast = false, bool smoothing = true);
    static QByteArray Encode(const QImage& image, int quality);

private:
    QByteArray data_;
    int width_ = 0;
    int height_ = 0;
    int components_ = 0;
    TJPEGScale scale_ = jsFullSize;
    TJPEGPerformance performance_ = jpBestQuality;
    bool smoothing_ = true;
    int quality_ = 90;
    mutable QImage decoded_;
};
