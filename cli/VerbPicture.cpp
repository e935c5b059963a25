// velmora-cli picture IN -o OUT [options] runs a picture through the same
// processing an image on a label gets (crop, blur or sharpen, tint,
// brightness and contrast, transparent colour), then optionally turns it or
// maps it onto a quadrilateral, and writes the result.
#include "cli/PictureArguments.h"
#include "cli/Verb.h"
#include "core/Format.h"
#include "core/Messages.h"
#include "document/UFaceExport.h"
#include "graphics/ColorToRGB.h"
#include "graphics/LoadPicture.h"
#include "graphics/UImageData.h"
#include "graphics/UTextureMap.h"

#include <QFileInfo>
#include <QPainter>

using namespace PictureArguments;

namespace {

// The filter settings are optionals, so that only options given on the command line touch the
// image data. Aspect, size and quad count as unset while they are empty.
struct Options {
    QString in, out;
    std::optional<TRect> crop;
    QSize aspect;
    std::optional<int> blur, brightness, contrast, rotate;
    std::optional<TColor> monotone, transparent;
    TColor background = clWhite;
    QSize size;
    QList<int> quad;
};

Options parse(const QStringList& args)
{
    Options o;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("-o") || arg == QLatin1String("--output")) {
            o.out = Value(args, i);
        } else if (arg == QLatin1String("--crop")) {
            // Integers requires exactly 4 numbers, which go to TRect in the left, top, right,
            // bottom order of the usage text.
            const QList<int> r = Integers(arg, Value(args, i), 4);
            o.crop = TRect(r[0], r[1], r[2], r[3]);
        } else if (arg == QLatin1String("--crop-aspect")) {
            const QStringList parts = Value(args, i).split(QLatin1Char(':'));
            if (parts.size() != 2)
                throw CliUsageError(QStringLiteral("--crop-aspect takes W:H"));
            // Both parts must parse and be above 0, e.g. 16:9 gives QSize(16, 9).
            o.aspect = QSize(Integer(arg, parts[0]), Integer(arg, parts[1]));
            if (o.aspect.width() <= 0 || o.aspect.height() <= 0)
                throw CliUsageError(QStringLiteral("--crop-aspect needs two numbers above 0"));
        } else if (arg == QLatin1String("--blur")) {
            o.blur = Integer(arg, Value(args, i));
        } else if (arg == QLatin1String("--brightness")) {
            o.brightness = Integer(arg, Value(args, i));
        } else if (arg == QLatin1String("--contrast")) {
            o.contrast = Integer(arg, Value(args, i));
            // Only contrast is bounded here; blur, brightness and rotate are passed on unchecked.
            if (*o.contrast < -100 || *o.contrast > 100)
                throw CliUsageError(QStringLiteral("--contrast must lie between -100 and 100"));
        } else if (arg == QLatin1String("--monotone")) {
            o.monotone = Color(arg, Value(args, i));
        } else if (arg == QLatin1String("--transparent")) {
            o.transparent = Color(arg, Value(args, i));
        } else if (arg == QLatin1String("--background")) {
            o.background = Color(arg, Value(args, i));
        } else if (arg == QLatin1String("--rotate")) {
            o.rotate = Integer(arg, Value(args, i));
        } else if (arg == QLatin1String("--size")) {
            o.size = Size(arg, Value(args, i));
        } else if (arg == QLatin1String("--quad")) {
            o.quad = Integers(arg, Value(args, i), 8);
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            throw CliUsageError(QStringLiteral("unknown option '%1'").arg(arg));
        } else if (o.in.isEmpty()) {
            o.in = arg;
        } else {
            throw CliUsageError(QStringLiteral("one picture expected"));
        }
    }
    if (o.in.isEmpty())
        throw CliUsageError(QStringLiteral("no picture given"));
    if (o.out.isEmpty())
        throw CliUsageError(QStringLiteral("no output file given (-o)"));
    // These pairing checks run after every argument is read, so the order of options does not
    // matter.
    if (o.crop && o.aspect.isValid())
        throw CliUsageError(QStringLiteral("give either --crop or --crop-aspect"));
    if (o.rotate && !o.quad.isEmpty())
        throw CliUsageError(QStringLiteral("give either --rotate or --quad"));
    // An output size only applies to turning, since the quad mapping and the plain path keep their
    // own sizes.
    if (!o.size.isEmpty() && !o.rotate)
        throw CliUsageError(QStringLiteral("--size goes with --rotate"));
    return o;
}

// Transparent pixels over white, for formats without transparency.
QImage OverWhite(const QImage& image)
{
    // An image without an alpha channel is returned unchanged.
    if (!image.hasAlphaChannel())
        return image;
    // Painting onto an opaque white RGB32 image blends partial alpha against white and drops the
    // channel.
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, image);
    return out;
}

int runPicture(const QStringList& args)
{
    const Options o = parse(args);
    const FaceExport::TImageKind kind = FaceExport::KindOfFile(o.out);
    // Only raster output is accepted for a picture.
    if (kind == FaceExport::TImageKind::Pdf)
        throw CliUsageError(QStringLiteral("write the picture as .png, .jpg or .bmp"));
    if (!QFileInfo(o.in).isFile())
        throw Exception(Format(Messages::FileNotFound(), {o.in}));

    TImageData data;
    // A picture that fails to load ends the verb with exit code 1.
    if (!LoadPictureFromFile(nullptr, data.Picture(), o.in))
        return 1;
    // Each filter is set only when its option was given, so the image data's own settings hold for
    // the rest. The processed picture is made once, after all of them are set.
    if (o.crop)
        data.ClipFilter().SetClipRect(*o.crop);
    if (o.aspect.isValid())
        data.SetCropToAspect(o.aspect.width(), o.aspect.height());
    if (o.blur)
        data.BlurFilter().SetBlurCount(*o.blur);
    // Brightness and contrast both go to the light filter.
    if (o.brightness)
        data.LightFilter().SetBrightness(*o.brightness);
    if (o.contrast)
        data.LightFilter().SetContrast(*o.contrast);
    if (o.monotone)
        data.MonotoneFilter().SetRefColor(*o.monotone);
    if (o.transparent)
        data.SetTransparentColor(*o.transparent);

    TPictureEx processed(data.GetProcessedPicture());
    // A processed picture without a graphic is reported as an error rather than written.
    if (!processed.HasGraphic())
        throw Exception(QStringLiteral("「%1」の画像を処理できませんでした").arg(o.in));
    TSafetyBitmap& bitmap = processed.AsBitmap();
    // Turning and mapping work on 8 bits and more; a two-colour picture is
    // widened first.
    if (bitmap.Image().depth() == 1)
        bitmap.SetImage(bitmap.Image().convertToFormat(QImage::Format_BGR888));
    QImage result;
    if (o.rotate) {
        // Without --size, the turned picture keeps the source's own width and height.
        const QSize size = o.size.isEmpty() ? QSize(bitmap.Width(), bitmap.Height()) : o.size;
        // A transparent bitmap takes the masked turn. Any other bitmap has the uncovered corners
        // filled with --background, which is white by default.
        if (bitmap.Transparent()) {
            // The corners the turn leaves are transparent too.
            TSafetyBitmap turned;
            RotateMaskedPicture(bitmap, turned, *o.rotate, size);
            result = turned.ToImage();
        } else {
            RotatePicture(bitmap.Image(), result, *o.rotate, ColorToQRgb(o.background), size);
        }
    } else if (!o.quad.isEmpty()) {
        const QList<int>& q = o.quad;
        // The four points are taken as top-left, top-right, bottom-right and bottom-left, per the
        // usage text, and the background colour is passed for pixels the mapping leaves.
        MapRectToQuad(result, bitmap.Image(), bitmap.Image().rect(), QPoint(q[0], q[1]), QPoint(q[2], q[3]),
                      QPoint(q[4], q[5]), QPoint(q[6], q[7]), ColorToQRgb(o.background));
        if (bitmap.Transparent() && !result.isNull()) {
            // The quadrilateral's own pixels keep the picture's transparency.
            TSafetyBitmap mapped(result);
            // The mapped image is marked with the source's transparent colour, so pixels of that
            // colour become transparent again.
            mapped.SetTransparentColor(bitmap.TransparentColor());
            mapped.SetTransparent(true);
            result = mapped.ToImage();
        }
    } else {
        result = bitmap.ToImage();
    }
    // A null result is reported instead of writing an empty file.
    if (result.isNull())
        throw Exception(QStringLiteral("「%1」の画像は描く大きさがありません").arg(o.in));
    // Only PNG keeps transparency; JPEG and BMP output gets transparent pixels laid over white.
    if (kind != FaceExport::TImageKind::Png)
        result = OverWhite(result);
    // An empty units size is passed, since no PDF is written here.
    FaceExport::WriteImage(result, QSize(), o.out, kind);
    return 0;
}

}  // namespace

static CliVerb verb{
    "picture",
    "picture IN [--crop L,T,R,B | --crop-aspect W:H] [--blur N] [--brightness B] [--contrast C] "
    "[--monotone COLOUR] [--transparent COLOUR] [--rotate DEG [--size WxH] | --quad X1,Y1,X2,Y2,X3,Y3,X4,Y4] "
    "[--background COLOUR] -o OUT.png|jpg|bmp",
    "processes a picture as an image on a label is processed (N < 0 sharpens), then turns it about its top-left "
    "corner or maps it onto the quadrilateral of the corner points top-left, top-right, bottom-right, bottom-left",
    &runPicture};
