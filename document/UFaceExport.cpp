/*
 * Renders one face of a label paper to an image and writes it as a bitmap, JPEG, PNG or PDF file.
 * A document face goes RenderFace, renderFace (which loads the objects), RenderObjects (which
 * applies the scale) and RenderWith, which checks face, resolution and pixel count before
 * FacePreview::Render draws the picture and cuts it to the face path. WriteImage then encodes the
 * bytes and hands them to AtomicFile. Failures on these paths are raised as EFaceExport, write
 * errors included.
 */
#include "document/UFaceExport.h"

#include "canvas/UScaler.h"
#include "core/AtomicFile.h"
#include "core/Format.h"
#include "core/Messages.h"
#include "document/ULabelData.h"
#include "graphics/UDIB.h"
#include "graphics/UJPEG.h"
#include "objects/UDrawObject.h"
#include "objects/UFacePreview.h"
#include "paper/UFaceInfo.h"
#include "paper/UPaperInfo.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace FaceExport {

namespace {

// The quality a JPEG picture is written with when nobody chose one.
constexpr int DefaultJpegQuality = 90;

}  // namespace

const QList<TExportEntry>& Entries()
{
    // The scales are per cent of ScreenDpi: 96 × 1.87 ≈ 180 and 96 × 3.75 = 360 dots per inch, as
    // the captions say.
    static const QList<TExportEntry> entries{
        {QStringLiteral("ビットマップ 画面サイズ (*.bmp)"), QStringLiteral("*.bmp"), TImageKind::Bitmap, 100},
        {QStringLiteral("ビットマップ 180dpi (*.bmp)"), QStringLiteral("*.bmp"), TImageKind::Bitmap, 187},
        {QStringLiteral("ビットマップ 360dpi (*.bmp)"), QStringLiteral("*.bmp"), TImageKind::Bitmap, 375},
        {QStringLiteral("JPEG イメージ  画面サイズ (*.jpg)"), QStringLiteral("*.jpg"), TImageKind::Jpeg, 100},
        {QStringLiteral("JPEG イメージ 180dpi (*.jpg)"), QStringLiteral("*.jpg"), TImageKind::Jpeg, 187},
        {QStringLiteral("JPEG イメージ 360dpi (*.jpg)"), QStringLiteral("*.jpg"), TImageKind::Jpeg, 375},
    };
    return entries;
}

QString Filter()
{
    QStringList parts;
    for (const TExportEntry& entry : Entries())
        parts << entry.caption << entry.pattern;
    // Built from Entries() in the same order, so a filter index chosen in the dialog is an index
    // into Entries().
    return parts.join(QLatin1Char('|'));
}

QString DefaultExtension(int entry)
{
    // An out-of-range entry, -1 for instance, gives "bmp".
    if (entry < 0 || entry >= Entries().size())
        return QStringLiteral("bmp");
    return Entries()[entry].kind == TImageKind::Jpeg ? QStringLiteral("jpg") : QStringLiteral("bmp");
}

TImageKind KindOfFile(const QString& fileName)
{
    // Only the last suffix counts, in any letter case: "face.tar.JPG" is a JPEG; a name without a
    // suffix raises.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("bmp"))
        return TImageKind::Bitmap;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return TImageKind::Jpeg;
    if (suffix == QLatin1String("png"))
        return TImageKind::Png;
    if (suffix == QLatin1String("pdf"))
        return TImageKind::Pdf;
    throw EFaceExport(QStringLiteral("「%1」: 書き出せる形式は png, jpg, bmp, pdf です").arg(fileName));
}

QSize FaceUnits(const TPaperInfo& paper, int face)
{
    const TRect rect = paper.GetFaceRect(face);
    return {rect.Width(), rect.Height()};
}

namespace {

void requireFace(const TPaperInfo& paper, int face)
{
    // The message shows the face counted from 1: face index 0 is reported as face 1.
    if (face < 0 || face >= paper.GetFaceCount())
        throw EFaceExport(Format(Messages::NoSuchFace(), {paper.PaperName, face + 1}));
}

std::unique_ptr<TPaperInfo> requirePaper(const TLabelData& document)
{
    // EffectivePaper returns a clone the caller owns, or null when the current sheet has no paper.
    std::unique_ptr<TPaperInfo> paper = document.EffectivePaper();
    if (!paper)
        throw EFaceExport(Messages::NoPaper());
    return paper;
}

// The current sheet's face drawn on `paper`, the document's effective paper.
QImage renderFace(TLabelData& document, const TPaperInfo& paper, int face, int dpi, int scale, int* objectCount)
{
    // Checked before the objects are read: a face the paper lacks is the
    // error to report, whatever its stored data holds.
    requireFace(paper, face);
    // owned keeps the objects alive until RenderObjects returns; objects is the non-owning view
    // that function takes.
    std::vector<std::unique_ptr<TDrawObject>> owned;
    document.LoadFaceObjects(face, owned);
    if (objectCount)
        *objectCount = int(owned.size());
    std::vector<TDrawObject*> objects;
    for (const auto& object : owned)
        objects.push_back(object.get());
    return RenderObjects(objects, paper, face, dpi, scale);
}

}  // namespace

QImage RenderObjects(const std::vector<TDrawObject*>& objects, const TPaperInfo& paper, int face, int dpi, int scale)
{
    // The scaler's mapping is applied to the context before any object draws, so objects are drawn
    // in label units.
    const TScaler scaler(kLabelUnitsPerInch, scale);
    return RenderWith(
        [&](TRenderContext& context) {
            scaler.ApplyTo(context);
            FacePreview::DrawObjects(context, objects);
        },
        paper, face, dpi, scale);
}

QImage RenderWith(const FacePreview::TFacePainter& paint, const TPaperInfo& paper, int face, int dpi, int scale)
{
    requireFace(paper, face);
    if (dpi <= 0 || scale <= 0)
        throw EFaceExport(QStringLiteral("解像度と倍率は正の数で指定してください"));
    const QSize units = FaceUnits(paper, face);
    // Bound the picture before any pixel is allocated: a 32-bit image of
    // this many pixels is the most a face export may ask for.
    const QSize pixels = FacePreview::PixelSize(units, dpi, scale);
    // The product is taken in 64 bits so it cannot overflow: 16000 × 16000 = 256 million pixels is
    // the largest picture accepted.
    if (qint64(pixels.width()) * pixels.height() > qint64(256) * 1000 * 1000)
        throw EFaceExport(QStringLiteral("画像が大きすぎます (%1 × %2 ピクセル)").arg(pixels.width()).arg(pixels.height()));
    TFaceInfo info;
    FillFaceInfo(paper, face, info);
    // The face info supplies the path the picture is cut to.
    return FacePreview::Render(paint, units, info.FacePath(true, true), dpi, scale);
}

void DrawOutline(QImage& image, const TPaperInfo& paper, int face, int dpi, int scale)
{
    // A face the paper lacks or a null image is ignored here, where the render functions raise.
    if (face < 0 || face >= paper.GetFaceCount() || image.isNull())
        return;
    TFaceInfo info;
    FillFaceInfo(paper, face, info);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The same factor the render used, so the outline drawn in label units lands on the rendered
    // face.
    const double factor = TScaler(kLabelUnitsPerInch, scale).Factor(dpi);
    painter.scale(factor, factor);
    QPen pen(QColor(0x80, 0x80, 0x80));
    // A cosmetic pen keeps its width in device pixels whatever the scale.
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(info.FacePath(true, true));
}

QImage RenderFace(TLabelData& document, int face, int dpi, int scale, int* objectCount)
{
    return renderFace(document, *requirePaper(document), face, dpi, scale, objectCount);
}

std::unique_ptr<TPaperInfo> FacePaper(const TLabelData& document, int face)
{
    std::unique_ptr<TPaperInfo> paper = requirePaper(document);
    requireFace(*paper, face);
    return paper;
}

void WriteImage(const QImage& image, QSize faceUnits, const QString& fileName, TImageKind kind)
{
    QByteArray bytes;
    switch (kind) {
    case TImageKind::Bitmap:
        // Alpha is dropped before encoding: bitmaps and JPEGs are written as 24-bit RGB.
        bytes = UDIB::WriteBitmapFile(image.convertToFormat(QImage::Format_RGB888));
        break;
    case TImageKind::Jpeg:
        bytes = TSafetyJPEGImage::Encode(image.convertToFormat(QImage::Format_RGB888), DefaultJpegQuality);
        break;
    case TImageKind::Png: {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            throw EFaceExport(QStringLiteral("「%1」を書き出せませんでした").arg(fileName));
        break;
    }
    case TImageKind::Pdf: {
        // One page of the face's size (label units are 0.1 mm), the picture
        // drawn at exactly that size, so that printing the page at 100 %
        // gives a label of the true size. PDF page boxes come in whole
        // points here, so the page may be up to a point larger than the face.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setCreator(QStringLiteral("Velmora"));
        pdf.setTitle(QFileInfo(fileName).completeBaseName());
        // Label units are tenths of a millimetre: a face 1200 units wide gives a page 120 mm wide.
        pdf.setPageSize(QPageSize(QSizeF(faceUnits.width() / 10.0, faceUnits.height() / 10.0),
                                  QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        constexpr int resolution = 1200;
        pdf.setResolution(resolution);
        QPainter painter;
        if (!painter.begin(&pdf))
            throw EFaceExport(QStringLiteral("「%1」を書き出せませんでした").arg(fileName));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // At the writer's resolution the target rectangle is the face's size in inches times 1200,
        // so the picture fills the page at true size.
        painter.drawImage(QRectF(0, 0, faceUnits.width() * double(resolution) / kLabelUnitsPerInch,
                                 faceUnits.height() * double(resolution) / kLabelUnitsPerInch),
                          image);
        painter.end();
        break;
    }
    }
    // An encoder that returns no bytes is reported here rather than leaving an empty file.
    if (bytes.isEmpty())
        throw EFaceExport(QStringLiteral("「%1」を書き出せませんでした").arg(fileName));
    try {
        AtomicFile::WriteAll(fileName, bytes);
    } catch (const Exception& e) {
        throw EFaceExport(e.message());
    }
}

}  // namespace FaceExport
