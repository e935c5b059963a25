/*
 * Small parsers that turn command-line option values into integers, colours, sizes and integer
 * lists. Each parser throws CliUsageError with the option name and the bad text. Value reads the
 * next argument and moves the caller's index past it.
 */
#include "cli/PictureArguments.h"

#include "cli/Verb.h"
#include "core/Persistent.h"
#include "graphics/UGraphic.h"

namespace PictureArguments {

QString Value(const QStringList& args, qsizetype& i)
{
    // An option given as the last argument has no value to take.
    if (i + 1 >= args.size())
        throw CliUsageError(QStringLiteral("%1 needs a value").arg(args[i]));
    return args[++i];
}

int Integer(const QString& option, const QString& value)
{
    bool ok = false;
    const int v = value.toInt(&ok);
    if (!ok)
        throw CliUsageError(QStringLiteral("%1: '%2' is not a number").arg(option, value));
    return v;
}

TColor Color(const QString& option, const QString& value)
{
    bool ok = false;
    if (value.startsWith(QLatin1Char('#')) && value.size() == 7) {
        // Turns #RRGGBB into the stored order, with red in the low byte; for example "#FF0000"
        // gives 0x0000FF.
        const uint rgb = value.mid(1).toUInt(&ok, 16);
        if (ok)
            return TColor(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
    } else if (value.startsWith(QLatin1Char('$'))) {
        const uint c = value.mid(1).toUInt(&ok, 16);
        if (ok)
            return TColor(c);
    } else if (value.startsWith(QLatin1String("cl"), Qt::CaseInsensitive) ||
               value.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
        // "none" is looked up under the colour identifier clNone; other cl names are looked up as
        // typed.
        const QByteArray name = value.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0
                                    ? QByteArray("clNone")
                                    : value.toLatin1();
        int64_t c = 0;
        if (ColorIdents.ValueOf(name, &c))
            return TColor(c);
    } else {
        // A plain decimal number is taken as the stored colour value itself.
        const int c = value.toInt(&ok);
        if (ok)
            return c;
    }
    // Every branch that fails to read falls through to this one error.
    throw CliUsageError(QStringLiteral("%1: '%2' is not a colour (#RRGGBB, clRed, $BBGGRR)").arg(option, value));
}

QList<TColor> Colors(const QString& option, const QString& value)
{
    QList<TColor> colours;
    // An empty item, such as in "1,,2", fails in Color and rejects the whole list.
    for (const QString& part : value.split(QLatin1Char(',')))
        colours.append(Color(option, part.trimmed()));
    return colours;
}

QSize Size(const QString& option, const QString& value)
{
    // The separator matches x or X, so "640X480" reads. "640x480x2" has three parts and is
    // rejected.
    const QStringList parts = value.split(QLatin1Char('x'), Qt::KeepEmptyParts, Qt::CaseInsensitive);
    if (parts.size() == 2) {
        bool okW = false, okH = false;
        const int w = parts[0].toInt(&okW), h = parts[1].toInt(&okH);
        if (okW && okH && UGraphic::SizeAcceptable(w, h))
            return QSize(w, h);
    }
    throw CliUsageError(QStringLiteral("%1: '%2' is not a size WxH (1..%3 a side)")
                            .arg(option, value)
                            .arg(UGraphic::MaxImageSide));
}

QList<int> Integers(const QString& option, const QString& value, int count)
{
    QList<int> values;
    for (const QString& part : value.split(QLatin1Char(',')))
        values.append(Integer(option, part.trimmed()));
    // The count is checked only after every item has parsed, so a bad number is reported first.
    if (values.size() != count)
        throw CliUsageError(QStringLiteral("%1 takes %2 numbers separated by commas").arg(option).arg(count));
    return values;
}

}  // namespace PictureArguments
