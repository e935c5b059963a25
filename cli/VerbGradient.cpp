// velmora-cli gradient -o OUT [options] draws a gradient fill exactly as a
// label's colour specification draws it, for the screen or, with --print,
// as it goes to a printer.
#include "canvas/UCanvas.h"
#include "cli/PictureArguments.h"
#include "cli/Verb.h"
#include "document/UFaceExport.h"
#include "graphics/UColorSpec.h"

using namespace PictureArguments;

namespace {

// Pairs a command-line spelling with the stored enumerator name, so that --kind accepts either;
// e.g. box-to-rim and rgkBoxToRim both give rgkBoxToRim.
struct KindName {
    const char* name;
    const char* stored;
    rgGradationKind kind;
};

constexpr KindName kKinds[] = {
    {"simple", "rgkSimple", rgkSimple},
    {"box-to-rim", "rgkBoxToRim", rgkBoxToRim},
    {"box-to-center", "rgkBoxToCenter", rgkBoxToCenter},
    {"circle-to-rim", "rgkCircleToRim", rgkCircleToRim},
    {"circle-to-center", "rgkCircleToCenter", rgkCircleToCenter},
    {"cone-clockwise", "rgkConeClockwise", rgkConeClockwise},
    {"cone-counter-clockwise", "rgkConeCounterClockwise", rgkConeCounterClockwise},
};

// Matches case-insensitively against both spellings of each kind, in table order. On no match the
// loop has collected every command-line spelling, so the usage error lists them all.
rgGradationKind KindOf(const QString& value)
{
    QStringList names;
    for (const KindName& k : kKinds) {
        if (value.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0 ||
            value.compare(QLatin1String(k.stored), Qt::CaseInsensitive) == 0)
            return k.kind;
        names.append(QLatin1String(k.name));
    }
    throw CliUsageError(QStringLiteral("--kind must be one of %1").arg(names.join(QStringLiteral(", "))));
}

int runGradient(const QStringList& args)
{
    QString out;
    rgGradationKind kind = rgkSimple;
    // Defaults are angle 270 (left to right, per the usage text), one repeat, white to black, and
    // 256 x 256 pixels.
    int angle = 270, repeat = 1;
    QList<TColor> colours{clWhite, clBlack};
    QSize size(256, 256);
    bool print = false;
    // Options may come in any order, and a repeated option keeps its last value.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("-o") || arg == QLatin1String("--output"))
            out = Value(args, i);
        else if (arg == QLatin1String("--kind"))
            kind = KindOf(Value(args, i));
        else if (arg == QLatin1String("--angle"))
            angle = Integer(arg, Value(args, i));
        else if (arg == QLatin1String("--colors") || arg == QLatin1String("--colours"))
            colours = Colors(arg, Value(args, i));
        else if (arg == QLatin1String("--repeat"))
            repeat = Integer(arg, Value(args, i));
        else if (arg == QLatin1String("--size"))
            size = Size(arg, Value(args, i));
        else if (arg == QLatin1String("--print"))
            print = true;
        else
            throw CliUsageError(QStringLiteral("unknown argument '%1'").arg(arg));
    }
    if (out.isEmpty())
        throw CliUsageError(QStringLiteral("no output file given (-o)"));
    // Only the repeat count is bounded here, to 1..1000; the angle is passed on unchecked.
    if (repeat < 1 || repeat > 1000)
        throw CliUsageError(QStringLiteral("--repeat must lie between 1 and 1000"));
    // The output kind is taken from the file name before any drawing is done.
    const FaceExport::TImageKind fileKind = FaceExport::KindOfFile(out);

    TColorSpec colourSpec;
    colourSpec.SetKind(cskGradation);
    colourSpec.SetGradKind(kind);
    colourSpec.SetGradAngle(angle);
    colourSpec.GradColors().SetColors(colours);
    colourSpec.GradColors().SetRepeatCount(repeat);

    // The canvas always runs at the screen resolution; --print changes only the render target, not
    // the pixel size.
    TMemoryCanvas canvas(size, FaceExport::ScreenDpi, print ? TRenderTarget::Print : TRenderTarget::Screen);
    colourSpec.Fill(canvas.Context(), TRect(0, 0, size.width(), size.height()));
    const QImage image = canvas.Finish();
    // A PDF page gets the picture at the screen's resolution.
    const QSize units(size.width() * kLabelUnitsPerInch / FaceExport::ScreenDpi,
                      size.height() * kLabelUnitsPerInch / FaceExport::ScreenDpi);
    // The units size is what a PDF page is sized from; raster files take the image as drawn.
    FaceExport::WriteImage(image, units, out, fileKind);
    return 0;
}

}  // namespace

static CliVerb verb{"gradient",
                    "gradient [--kind simple|box-to-rim|box-to-center|circle-to-rim|circle-to-center|cone-clockwise|"
                    "cone-counter-clockwise] [--angle DEG] [--colors C1,C2,...] [--repeat N] [--size WxH] [--print] "
                    "-o OUT.png|jpg|bmp|pdf",
                    "draws a gradient fill as a label draws it (colours #RRGGBB or clRed; 270 runs left to right, "
                    "0 top to bottom); --print draws it as it goes to a printer",
                    &runGradient};
