/*
 * Prints two tab-separated tables and a closing line. The first table lists each face the font
 * catalogue holds, with its file and whether it has vertical forms. The second lists each current
 * substitution entry with the installed family it resolves to. The closing line gives the fallback
 * name for fonts that are not installed. Everything is built in one string and written out once.
 */
#include "cli/Verb.h"
#include "graphics/font/FontCatalogue.h"
#include "graphics/font/FontSubstitutes.h"

// Lists the installed fonts and the substitutions in force, so that a user
// can see why a document's font looks different here.
static int runFonts(const QStringList& args)
{
    if (!args.isEmpty())
        throw CliUsageError(QStringLiteral("'fonts' takes no arguments"));
    const FontCatalogue& catalogue = FontCatalogue::instance();
    QString out = QStringLiteral("fonts (family\tfile\tvertical form):\n");
    for (const FontFileFace& face : catalogue.faces()) {
        // A face inside a collection file shows as file#index, e.g. index 2 of a.ttc prints
        // a.ttc#2; index 0 prints the bare file name.
        const QString file = face.index ? QStringLiteral("%1#%2").arg(face.file).arg(face.index) : face.file;
        const QString vertical =
            catalogue.hasVerticalForms(face) ? QStringLiteral("yes") : QStringLiteral("no");
        // Each family name the face carries gets its own line, so a face with two names appears
        // twice.
        for (const QString& family : face.families) {
            QString name = family;
            if (!face.style.isEmpty())
                name += QStringLiteral(" [%1]").arg(face.style);
            out += QStringLiteral("%1\t%2\t%3\n").arg(name, file, vertical);
        }
    }
    out += QStringLiteral("\nsubstitutions (document font -> installed font):\n");
    for (const FontSubstitutes::Entry& e : FontSubstitutes::Current()) {
        QString used = FontSubstitutes::InstalledFamily(e.name, catalogue);
        // When no candidate is installed, the line shows what UsableName gives for the entry
        // instead.
        if (used.isEmpty())
            used = QStringLiteral("(none installed: %1)").arg(FontSubstitutes::UsableName(e.name, catalogue));
        out += QStringLiteral("%1 -> %2\t(candidates: %3)\n").arg(e.name, used, e.candidates.join(QStringLiteral(", ")));
    }
    // The fallback line passes an empty name to UsableName.
    out += QStringLiteral("\nfallback for fonts not installed: %1\n")
               .arg(FontSubstitutes::UsableName(QString(), catalogue));
    CliOut(out);
    return 0;
}

static CliVerb verb{"fonts", "fonts", "installed fonts, their vertical forms and the font substitutions in force",
                    &runFonts};
