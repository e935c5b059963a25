/*
 * Reads and writes JPEG pictures through libjpeg while guarding against damaged data.
 * LoadFromBytes only scans the markers for the frame size and refuses sizes the data cannot back,
 * keeping the compressed bytes. Pixels are decoded on the first ToImage and cached until the
 * bytes, scale, speed or smoothing change. Fatal libjpeg errors jump back to DecodeRaw or
 * EncodeRaw, which clean up and report failure, and Decode and Encode turn failures into
 * EInvalidGraphic. In documents the bytes carry a four-byte little-endian length in front.
 */
#include "graphics/UJPEG.h"

#include <QtEndian>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace {

// libjpeg reports fatal errors through a callback that must not return; it
// jumps back into the decoding function, which has no C++ objects with
// destructors between the jump and its target.
struct ErrorManager {
    // First member, so the pointer libjpeg keeps to it can be cast back to the whole manager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

extern "C" void OnJpegError(j_common_ptr cinfo)
{
    // Never returns: control resumes at the setjmp in DecodeRaw or EncodeRaw, which then sees 1.
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

// Warnings and trace messages are dropped.
extern "C" void OnJpegMessage(j_common_ptr, int) {}

struct RawImage {
    // A malloc buffer of height rows of width × channels bytes, with no padding.
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    int channels = 0;
};

bool DecodeRaw(const unsigned char* data, unsigned long size, int denominator, bool fast, bool smoothing,
               RawImage* out)
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnJpegError;
    err.pub.emit_message = OnJpegMessage;
    // Reached again after a fatal error: the decompressor and any pixel buffer are released.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(out->pixels);
        out->pixels = nullptr;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    // Grey pictures stay one byte per pixel; colour ones come out as three bytes in blue, green,
    // red order, the layout Decode wraps as QImage::Format_BGR888.
    if (cinfo.num_components == 1) {
        cinfo.out_color_space = JCS_GRAYSCALE;
    } else {
        cinfo.out_color_space = JCS_EXT_BGR;
    }
    // libjpeg scales while decoding by 1/denominator, so a 1000 × 600 picture at 4 comes out 250 ×
    // 150.
    cinfo.scale_num = 1;
    cinfo.scale_denom = static_cast<unsigned>(denominator);
    cinfo.dct_method = fast ? JDCT_IFAST : JDCT_ISLOW;
    cinfo.do_fancy_upsampling = smoothing ? TRUE : FALSE;
    cinfo.do_block_smoothing = smoothing ? TRUE : FALSE;
    jpeg_calc_output_dimensions(&cinfo);
    // The scaled output size is checked before any buffer is allocated.
    if (!UGraphic::SizeAcceptable(cinfo.output_width, cinfo.output_height)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    out->width = static_cast<int>(cinfo.output_width);
    out->height = static_cast<int>(cinfo.output_height);
    out->channels = cinfo.output_components;
    // Rows are packed: a 250-pixel colour row takes 750 bytes.
    const size_t stride = static_cast<size_t>(out->width) * static_cast<size_t>(out->channels);
    out->pixels = static_cast<unsigned char*>(std::malloc(stride * static_cast<size_t>(out->height)));
    if (!out->pixels) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out->pixels + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

bool EncodeRaw(const unsigned char* pixels, int width, int height, int stride, int channels, int quality,
               unsigned char** buffer, unsigned long* size)
{
    jpeg_compress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnJpegError;
    err.pub.emit_message = OnJpegMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, buffer, size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = channels;
    // Input must be one grey byte or three BGR bytes per pixel, as Encode provides.
    cinfo.in_color_space = channels == 1 ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    // TRUE keeps the quantisation tables within baseline limits.
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(pixels) + static_cast<size_t>(stride) * cinfo.next_scanline;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

int Denominator(TSafetyJPEGImage::TJPEGScale scale)
{
    switch (scale) {
    case TSafetyJPEGImage::jsHalf: return 2;
    case TSafetyJPEGImage::jsQuarter: return 4;
    case TSafetyJPEGImage::jsEighth: return 8;
    case TSafetyJPEGImage::jsFullSize: break;
    }
    // Full size, and any value not listed, decode without scaling.
    return 1;
}

}  // namespace

QString TSafetyJPEGImage::UnsupportedMessage()
{
    return QStringLiteral("未対応のJPEG形式です");
}

bool TSafetyJPEGImage::ScanFrame(const QByteArray& bytes, int& width, int& height, int& components)
{
    const auto* d = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 n = bytes.size();
    // A JPEG must begin with the start-of-image marker FF D8.
    if (n < 2 || d[0] != 0xFF || d[1] != 0xD8)
        return false;
    qint64 pos = 2;
    while (pos < n) {
        if (d[pos] != 0xFF)
            return false;
        // Any run of 0xFF fill bytes before a marker is skipped.
        while (pos < n && d[pos] == 0xFF)
            ++pos;
        if (pos >= n)
            return false;
        const uchar marker = d[pos++];
        // These markers carry no length field.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        // End of image before a frame, or no room for the length, means no frame was found.
        if (marker == 0xD9 || pos + 2 > n)
            return false;
        const int length = qFromBigEndian<quint16>(d + pos);
        const bool frame = (marker >= 0xC0 && marker <= 0xC2) || marker == 0xC9 || marker == 0xCA;
        if (frame) {
            // After the marker come length (2 bytes), precision (1), height (2), width (2) and
            // component count (1), so eight bytes from pos must exist.
            if (pos + 8 > n)
                return false;
            height = qFromBigEndian<quint16>(d + pos + 3);
            width = qFromBigEndian<quint16>(d + pos + 5);
            components = d[pos + 7];
            return true;
        }
        // The length counts its own two bytes, so anything smaller is malformed; adding it skips
        // the whole segment.
        if (length < 2)
            return false;
        pos += length;
    }
    return false;
}

QImage TSafetyJPEGImage::Decode(const QByteArray& data, int denominator, bool fast, bool smoothing)
{
    RawImage raw;
    if (!DecodeRaw(reinterpret_cast<const unsigned char*>(data.constData()), static_cast<unsigned long>(data.size()),
                   denominator, fast, smoothing, &raw))
        throw EInvalidGraphic(UGraphic::LoadFailedMessage());
    const QImage::Format format = raw.channels == 1 ? QImage::Format_Grayscale8 : QImage::Format_BGR888;
    // The image takes over the buffer and frees it when its last copy goes.
    QImage image(raw.pixels, raw.width, raw.height, static_cast<qsizetype>(raw.width) * raw.channels, format,
                 [](void* p) { std::free(p); }, raw.pixels);
    return image;
}

QByteArray TSafetyJPEGImage::Encode(const QImage& source, int quality)
{
    const bool grey = source.format() == QImage::Format_Grayscale8;
    // Colour images are converted to the BGR layout EncodeRaw expects.
    const QImage image = grey ? source : source.convertToFormat(QImage::Format_BGR888);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = EncodeRaw(image.constBits(), image.width(), image.height(),
                              static_cast<int>(image.bytesPerLine()), grey ? 1 : 3, quality, &buffer, &size);
    QByteArray out;
    // libjpeg allocated the buffer with malloc; it is freed whether or not encoding succeeded.
    if (ok)
        out = QByteArray(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    std::free(buffer);
    if (!ok)
        throw EInvalidGraphic(UGraphic::LoadFailedMessage());
    return out;
}

void TSafetyJPEGImage::LoadFromBytes(const QByteArray& bytes)
{
    int w = 0, h = 0, c = 0;
    // A zero side, or a component count outside 1 to 3, gets the unsupported message.
    if (!ScanFrame(bytes, w, h, c) || w == 0 || h == 0 || c < 1 || c > 3)
        throw EInvalidGraphic(UnsupportedMessage());
    // Even a flat picture needs a few bits per 8 × 8 block: a frame far larger
    // than the data could describe is damaged, and is refused before its
    // pixels are allocated.
    if (!UGraphic::SizeAcceptable(w, h) || qint64(w) * h > qint64(bytes.size()) * 1024 + (qint64(1) << 20))
        throw EInvalidGraphic(UGraphic::LoadFailedMessage());
    // Reached only for a frame within both limits: 10 KB of data allows at most 10,240 × 1,024 +
    // 1,048,576 = 11,534,336 pixels, so 4000 × 4000 is refused. Only the compressed bytes are
    // kept, and the cached pixels are dropped.
    data_ = bytes;
    width_ = w;
    height_ = h;
    components_ = c;
    decoded_ = QImage();
}

void TSafetyJPEGImage::ReadData(const QByteArray& data)
{
    if (data.size() < 4)
        throw EInvalidGraphic(UnsupportedMessage());
    // The first four bytes are the length WriteData puts in front; they are skipped and the rest
    // is loaded as a JPEG file.
    LoadFromBytes(data.mid(4));
}

QByteArray TSafetyJPEGImage::WriteData() const
{
    QByteArray out(4, '\0');
    // The length of the JPEG bytes is written little-endian in front of them.
    qToLittleEndian<quint32>(static_cast<quint32>(data_.size()), out.data());
    return out + data_;
}

QImage TSafetyJPEGImage::ToImage() const
{
    if (data_.isEmpty())
        return {};
    // Decoded with the current scale, speed and smoothing; loads and setters clear the cache to
    // force a fresh decode, and Decode throws on damaged data.
    if (decoded_.isNull())
        decoded_ = Decode(data_, Denominator(scale_), performance_ == jpBestSpeed, smoothing_);
    return decoded_;
}

void TSafetyJPEGImage::Compress(const QImage& image)
{
    // Encode throws before any field changes, so a failed compression leaves the picture as it
    // was.
    data_ = Encode(image, quality_);
    width_ = image.width();
    height_ = image.height();
    // The component count follows Encode: 1 for grey input, 3 for all else.
    components_ = image.format() == QImage::Format_Grayscale8 ? 1 : 3;
    decoded_ = QImage();
}

void TSafetyJPEGImage::SetScale(TJPEGScale scale)
{
    if (scale == scale_)
        return;
    // Each decode option only drops the cached pixels; the compressed bytes are untouched.
    scale_ = scale;
    decoded_ = QImage();
}

void TSafetyJPEGImage::SetPerformance(TJPEGPerformance performance)
{
    if (performance == performance_)
        return;
    performance_ = performance;
    decoded_ = QImage();
}

void TSafetyJPEGImage::SetSmoothing(bool value)
{
    if (value == smoothing_)
        return;
    smoothing_ = value;
    decoded_ = QImage();
}
