/*
 * Builds the font catalogue from fontconfig's full font list. It keeps each scalable face once and
 * records families that appear only as bitmap fonts. Once faces_ is filled and sorted, index()
 * maps case-folded family names to positions in faces_ and prunes bitmap-only names that also have
 * a scalable face. Lookups then go through those folded keys, and find scores a family's faces
 * against the requested bold and italic flags.
 */
#include "graphics/font/FontCatalogue.h"

#include "graphics/font/FontFace.h"

#include <QFileInfo>
#include <QSet>

#include <fontconfig/fontconfig.h>

#include <algorithm>

namespace {

// Surrounding spaces and case are ignored, so " Foo Sans " and "foo sans" share one key.
QString foldKey(const QString& family)
{
    return family.trimmed().toCaseFolded();
}

// One face's identity is its path plus its collection index, for example "/a/b.ttc#2".
QString faceKey(const FontFileFace& face)
{
    return face.file + QLatin1Char('#') + QString::number(face.index);
}

}  // namespace

FontCatalogue& FontCatalogue::instance()
{
    // The lambda runs once, on the first call, and the catalogue is never deleted.
    static FontCatalogue* catalogue = [] {
        auto* c = new FontCatalogue;  // lives for the whole run, like the system's font list
        FcConfig* config = FcInitLoadConfigAndFonts();
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_STYLE,
                                                FC_SCALABLE, nullptr);
        // The empty pattern matches every installed font. A failed config leaves the catalogue
        // with no faces.
        FcFontSet* set = config ? FcFontList(config, pattern, objects) : nullptr;
        QSet<QString> seen;
        QStringList bitmap;
        for (int i = 0; set && i < set->nfont; ++i) {
            FcPattern* p = set->fonts[i];
            FcChar8* file = nullptr;
            if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch)
                continue;
            FontFileFace face;
            const QString path = QFile::decodeName(reinterpret_cast<const char*>(file));
            // Canonical paths make links to one file compare equal in the duplicate check; a path
            // that cannot be resolved is kept as given.
            const QString canonical = QFileInfo(path).canonicalFilePath();
            face.file = canonical.isEmpty() ? path : canonical;
            FcPatternGetInteger(p, FC_INDEX, 0, &face.index);
            FcPatternGetInteger(p, FC_WEIGHT, 0, &face.weight);
            FcPatternGetInteger(p, FC_SLANT, 0, &face.slant);
            FcChar8* style = nullptr;
            if (FcPatternGetString(p, FC_STYLE, 0, &style) == FcResultMatch)
                face.style = QString::fromUtf8(reinterpret_cast<const char*>(style));
            FcChar8* family = nullptr;
            // Every family name is read, at increasing positions, until fontconfig has no more.
            for (int k = 0; FcPatternGetString(p, FC_FAMILY, k, &family) == FcResultMatch; ++k)
                face.families.append(QString::fromUtf8(reinterpret_cast<const char*>(family)));
            FcBool scalable = FcFalse;
            FcPatternGetBool(p, FC_SCALABLE, 0, &scalable);
            if (!scalable) {
                bitmap += face.families;
                continue;
            }
            // Variable fonts list their named instances with the same file
            // and index; the outline layer reads the default instance only.
            if (face.index > 0xFFFF || seen.contains(faceKey(face)))
                continue;
            seen.insert(faceKey(face));
            c->faces_.append(face);
        }
        // Sorting by file and then index fixes the order regardless of fontconfig's listing. Equal
        // candidates in find therefore resolve to the earliest face in this order.
        std::sort(c->faces_.begin(), c->faces_.end(), [](const FontFileFace& a, const FontFileFace& b) {
            return a.file != b.file ? a.file < b.file : a.index < b.index;
        });
        for (const QString& name : bitmap)
            c->bitmapOnly_.insert(foldKey(name), true);
        if (set)
            FcFontSetDestroy(set);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        if (config)
            FcConfigDestroy(config);
        // index() must run after sorting, because byFamily_ stores positions into faces_.
        c->index();
        return c;
    }();
    return *catalogue;
}

FontCatalogue::FontCatalogue(QList<FontFileFace> faces, QStringList bitmapFamilies) : faces_(std::move(faces))
{
    for (const QString& name : bitmapFamilies)
        bitmapOnly_.insert(foldKey(name), true);
    index();
}

void FontCatalogue::index()
{
    byFamily_.clear();
    for (int i = 0; i < faces_.size(); ++i) {
        for (const QString& family : faces_[i].families) {
            QList<int>& list = byFamily_[foldKey(family)];
            // A face whose names fold to the same key is still listed only once under that key.
            if (!list.contains(i))
                list.append(i);
        }
    }
    // A family that has any scalable face is usable, whatever else exists.
    for (auto it = bitmapOnly_.begin(); it != bitmapOnly_.end();)
        it = byFamily_.contains(it.key()) ? bitmapOnly_.erase(it) : std::next(it);
}

// Names are deduplicated exactly, not case-folded, and sorted by QString's case-sensitive order.
// Two spellings that differ only in case therefore both appear.
QStringList FontCatalogue::families() const
{
    QSet<QString> seen;
    QStringList out;
    for (const FontFileFace& face : faces_) {
        for (const QString& family : face.families) {
            if (!seen.contains(family)) {
                seen.insert(family);
                out.append(family);
            }
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool FontCatalogue::hasFamily(const QString& family) const
{
    return byFamily_.contains(foldKey(family));
}

bool FontCatalogue::isBitmapOnly(const QString& family) const
{
    return bitmapOnly_.contains(foldKey(family));
}

const FontFileFace* FontCatalogue::find(const QString& family, bool bold, bool italic) const
{
    const auto it = byFamily_.constFind(foldKey(family));
    if (it == byFamily_.constEnd())
        return nullptr;
    const FontFileFace* best = nullptr;
    int bestScore = 0;
    for (int i : *it) {
        const FontFileFace& face = faces_[i];
        // Prefer the requested style; among faces that miss it, prefer the
        // plain one, so that synthesizing starts from a regular design.
        int score = 0;
        // For a bold, non-italic request, the scores are: bold roman 8 + 2 = 10, bold italic 8 + 0
        // = 8, regular 4 + 2 = 6, regular italic 4 + 0 = 4.
        score += face.bold() == bold ? 8 : (face.bold() ? 0 : 4);
        score += face.italic() == italic ? 2 : (face.italic() ? 0 : 1);
        // Equal scores go to the weight nearest 200 for bold or 80 otherwise, so 210 beats 180 for
        // a bold request. Remaining ties keep the earlier face.
        if (!best || score > bestScore
            || (score == bestScore && std::abs(face.weight - (bold ? 200 : 80))
                                          < std::abs(best->weight - (bold ? 200 : 80)))) {
            best = &face;
            bestScore = score;
        }
    }
    return best;
}

bool FontCatalogue::hasVerticalForms(const FontFileFace& face) const
{
    // The open face answers from its own tables and stays cached for the
    // layout that will want it.
    const std::shared_ptr<FontFace> open = FontFace::open(face);
    // A face that fails to open answers false.
    return open && open->hasVerticalForms();
}
