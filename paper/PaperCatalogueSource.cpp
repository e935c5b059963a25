/*
 * Turns the catalogue JSON into paper definitions and display lists, throwing EPaperInfo at the
 * first missing or malformed field. Parse reads the top-level lists first and renders the disc
 * printers as XML lines through directPrinterXml. It then builds one matrix or free paper per
 * entry with the small field readers, which all report errors through bad with the entry's name.
 * Every paper is marked read-only and checked for faces outside the sheet, overlapping faces and
 * an unlisted group before it is kept, so one bad entry rejects the whole catalogue.
 */
#include "paper/PaperCatalogueSource.h"

#include "core/Format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace PaperCatalogueSource {
namespace {

// Never returns; shapeOf and centerOf rely on that to end without a return value.
[[noreturn]] void bad(const QString& entry, const QString& what)
{
    throw EPaperInfo(Format(QStringLiteral("用紙の定義「%s」が正しくありません: %s"), {entry, what}));
}

// The enum value is the name's position in FaceShapeNames: a name matching the third entry yields
// value 2. Matching is exact and case-sensitive, and an empty or unknown name throws.
TFaceShape shapeOf(const QString& entry, const QString& name)
{
    int value = 0;
    for (const char* shape : FaceShapeNames()) {
        if (name == QLatin1String(shape))
            return TFaceShape(value);
        ++value;
    }
    bad(entry, QStringLiteral("shape ") + name);
}

// As shapeOf, except that an absent or empty name means the ellipse hole.
TCenterShape centerOf(const QString& entry, const QString& name)
{
    if (name.isEmpty())
        return TCenterShape::csEllipse;
    int value = 0;
    for (const char* shape : CenterShapeNames()) {
        if (name == QLatin1String(shape))
            return TCenterShape(value);
        ++value;
    }
    bad(entry, QStringLiteral("centerShape ") + name);
}

// Reads a two-number array such as [width, height]. A missing key throws unless required is false,
// when fallback is returned; a present value that is not exactly two numbers always throws, even
// for an optional key.
QPoint pairOf(const QString& entry, const QJsonObject& o, const char* key, bool required = true,
              QPoint fallback = {})
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) {
        if (required)
            bad(entry, QLatin1String(key));
        return fallback;
    }
    const QJsonArray a = v.toArray();
    if (a.size() != 2 || !a[0].isDouble() || !a[1].isDouble())
        bad(entry, QLatin1String(key));
    return QPoint(a[0].toInt(), a[1].toInt());
}

// A missing key gives fallback; a present value that is not a number, null included, throws.
int intOf(const QString& entry, const QJsonObject& o, const char* key, int fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return fallback;
    if (!v.isDouble())
        bad(entry, QLatin1String(key));
    return v.toInt();
}


// Builds the printer settings as separate XML lines, one element per printer with nested shape and
// purpose elements. Names are HTML-escaped so quotes and ampersands cannot break the attributes;
// maxOuter and minInner are required, tray and centre values default to 0, and absent shapes or
// purposes add no elements.
QStringList directPrinterXml(const QJsonArray& printers)
{
    QStringList lines{QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>"), QStringLiteral("<root>"),
                      QStringLiteral("<DirectPrinterInfo>")};
    for (const QJsonValue& v : printers) {
        const QJsonObject o = v.toObject();
        const QString name = o.value(QLatin1String("name")).toString();
        const QPoint outer = pairOf(name, o, "maxOuter");
        const QPoint inner = pairOf(name, o, "minInner");
        lines.append(QStringLiteral("<PrinterData PrinterName=\"%1\" TrayWidth=\"%2\" TrayHeight=\"%3\" CenterX=\"%4\" "
                                    "CenterY=\"%5\" MaxOuterWidth=\"%6\" MaxOuterHeight=\"%7\" MinInnerWidth=\"%8\" "
                                    "MinInnerHeight=\"%9\">")
                         .arg(name.toHtmlEscaped())
                         .arg(intOf(name, o, "trayWidth", 0))
                         .arg(intOf(name, o, "trayHeight", 0))
                         .arg(intOf(name, o, "centerX", 0))
                         .arg(intOf(name, o, "centerY", 0))
                         .arg(outer.x())
                         .arg(outer.y())
                         .arg(inner.x())
                         .arg(inner.y()));
        for (const QJsonValue& shape : o.value(QLatin1String("shapes")).toArray())
            lines.append(QStringLiteral("<FaceShape ShapeName=\"%1\"/>").arg(shape.toString().toHtmlEscaped()));
        for (const QJsonValue& purpose : o.value(QLatin1String("purposes")).toArray())
            lines.append(QStringLiteral("<Purpose PurposeName=\"%1\"/>").arg(purpose.toString().toHtmlEscaped()));
        lines.append(QStringLiteral("</PrinterData>"));
    }
    lines.append(QStringLiteral("</DirectPrinterInfo>"));
    lines.append(QStringLiteral("</root>"));
    return lines;
}

}  // namespace

TCatalogue Parse(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // A syntax error and a valid document whose top level is not an object both throw, with no
    // entry name.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        bad(QString(), error.errorString());
    const QJsonObject top = doc.object();
    TCatalogue catalogue;
    // Missing update or date fields are not errors: they leave 0 and an invalid date.
    catalogue.update = top.value(QLatin1String("update")).toInt();
    catalogue.date = QDate::fromString(top.value(QLatin1String("date")).toString(), Qt::ISODate);
    for (const QJsonValue& v : top.value(QLatin1String("companies")).toArray())
        catalogue.companies.append(v.toString());
    for (const QJsonValue& v : top.value(QLatin1String("groups")).toArray())
        catalogue.groups.append(v.toString());
    const QJsonObject genres = top.value(QLatin1String("genres")).toObject();
    // Genre lines follow the group order, and a genre for an unlisted group is dropped.
    for (const QString& group : catalogue.groups) {
        if (genres.contains(group))
            catalogue.genreInfo.append(group + QLatin1Char('=') + genres.value(group).toString());
    }
    const QJsonArray printers = top.value(QLatin1String("directPrinters")).toArray();
    // An absent, non-array or empty printer list rejects the catalogue.
    if (printers.isEmpty())
        bad(QString(), QStringLiteral("directPrinters"));
    catalogue.directPrinter = directPrinterXml(printers);
    std::vector<TEntry>& entries = catalogue.papers;
    for (const QJsonValue& value : top.value(QLatin1String("papers")).toArray()) {
        const QJsonObject o = value.toObject();
        const QString name = o.value(QLatin1String("name")).toString();
        // An empty or missing name throws with an empty entry name, as there is none to report.
        if (name.isEmpty())
            bad(name, QStringLiteral("name"));
        TEntry entry;
        entry.maker = o.value(QLatin1String("maker")).toString();
        entry.product = o.value(QLatin1String("product")).toString();
        entry.use = o.value(QLatin1String("use")).toString();
        entry.source = o.value(QLatin1String("source")).toString();
        if (entry.source.isEmpty())
            bad(name, QStringLiteral("source"));
        const QString kind = o.value(QLatin1String("kind")).toString();
        // Size is required for both kinds and read before the kind is checked, so a missing size
        // is reported ahead of a bad kind.
        const QPoint size = pairOf(name, o, "size");
        if (kind == QLatin1String("matrix")) {
            auto m = std::make_unique<TMatrixPaperInfo>();
            const QPoint face = pairOf(name, o, "face");
            const QPoint count = pairOf(name, o, "count");
            // An absent gap leaves zero right and bottom margins, and an absent hole is 410 by 410
            // units.
            const QPoint gap = pairOf(name, o, "gap", false);
            const QPoint hole = pairOf(name, o, "hole", false, QPoint(410, 410));
            m->LeftOffset = intOf(name, o, "left", 0);
            m->TopOffset = intOf(name, o, "top", 0);
            m->FaceWidth = face.x();
            m->FaceHeight = face.y();
            m->FaceCountX = count.x();
            m->FaceCountY = count.y();
            m->RightMargin = gap.x();
            m->BottomMargin = gap.y();
            m->FaceShape = shapeOf(name, o.value(QLatin1String("shape")).toString());
            m->FacePurpose = o.value(QLatin1String("purpose")).toString();
            m->FaceMargin = intOf(name, o, "margin", 0);
            m->CutCenterWidth = hole.x();
            m->CutCenterHeight = hole.y();
            m->RoundSize = intOf(name, o, "round", 100);
            m->CenterShape = centerOf(name, o.value(QLatin1String("centerShape")).toString());
            entry.paper = std::move(m);
        } else if (kind == QLatin1String("free")) {
            auto f = std::make_unique<TFreePaperInfo>();
            // Each face needs a four-element rect, read as left, top, width and height.
            for (const QJsonValue& fv : o.value(QLatin1String("faces")).toArray()) {
                const QJsonObject fo = fv.toObject();
                const QJsonArray r = fo.value(QLatin1String("rect")).toArray();
                if (r.size() != 4)
                    bad(name, QStringLiteral("rect"));
                TFaceItem* item = f->Faces.Add();
                item->Bounds = TRect::FromSize(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt());
                item->FaceShape = shapeOf(name, fo.value(QLatin1String("shape")).toString());
                item->FacePurpose = fo.value(QLatin1String("purpose")).toString();
                item->FaceMargin = intOf(name, fo, "margin", 0);
                const QPoint hole = pairOf(name, fo, "hole", false, QPoint(410, 410));
                item->CutCenterWidth = hole.x();
                item->CutCenterHeight = hole.y();
                item->RoundSize = intOf(name, fo, "round", 100);
                item->CenterShape = centerOf(name, fo.value(QLatin1String("centerShape")).toString());
            }
            // A free paper without faces, including one whose faces key is missing, is rejected.
            if (f->Faces.Count() == 0)
                bad(name, QStringLiteral("faces"));
            entry.paper = std::move(f);
        } else {
            bad(name, QStringLiteral("kind"));
        }
        // The common fields are set only after the kind branch, which has thrown for any other
        // kind, so entry.paper is never null here.
        entry.paper->PaperName = name;
        entry.paper->GroupName = o.value(QLatin1String("group")).toString();
        entry.paper->ReadOnly = true;
        entry.paper->SetPortraitSize(size.x(), size.y());
        entry.paper->CheckSane();
        // The checks run after SetPortraitSize, so they see the entry's own sheet size; a
        // non-negative result from either rejects the entry.
        if (FindFaceOutsidePaper(*entry.paper) >= 0)
            bad(name, QStringLiteral("ラベルが用紙からはみ出しています"));
        if (FindOverlappingFace(*entry.paper) >= 0)
            bad(name, QStringLiteral("ラベルが重なっています"));
        // The group must be one of the top-level groups; an absent group reads as empty and is
        // rejected unless that list holds an empty name.
        if (!catalogue.groups.contains(entry.paper->GroupName))
            bad(name, QStringLiteral("group ") + entry.paper->GroupName);
        entries.push_back(std::move(entry));
    }
    return catalogue;
}

}  // namespace PaperCatalogueSource
