// velmora-cli info FILE: what a stored file holds. A label document is shown
// sheet by sheet with its papers, faces and metadata; face streams (bare, or
// every face inside any other compound file) are listed with their objects.
#include "cli/Verb.h"
#include "core/cfb/CompoundFile.h"
#include "core/cfb/StorageWalk.h"
#include "core/ComponentStream.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "core/Messages.h"
#include "core/UDocFile.h"
#include "document/ULabelData.h"
#include "graphics/UZLIB.h"
#include "objects/UDrawObject.h"
#include "objects/ULDObjects.h"
#include "paper/UPaperInfo.h"
#include "paper/UProductInfo.h"
#include "paper/UVelmoraCDPapers.h"

#include <QFile>
#include <QFileInfo>
#include <map>

namespace {

// Component data whose resource is named exactly "LABELDATA".
bool isFaceData(const QByteArray& data)
{
    // This is checked after decompression, so compressed and plain face streams are matched alike.
    return ComponentResName(data) == QByteArrayLiteral("LABELDATA");
}

// Counts objects by class name. std::map sorts the lines by name, so three TText and one TLine
// print "TLine 1" before "TText 3".
QString describeObjects(const std::vector<std::unique_ptr<TDrawObject>>& objects, const QString& indent)
{
    std::map<QString, int> kinds;
    for (const auto& object : objects)
        ++kinds[object->ClassName()];
    QString text;
    for (const auto& [kind, count] : kinds)
        text += QStringLiteral("%1%2 %3\n").arg(indent, kind).arg(count);
    return text;
}

// FaceStream::Read parses the whole payload; the compressed flag only changes the heading line.
QString describeFace(const QString& where, const QByteArray& data, bool compressed)
{
    const auto objects = FaceStream::Read(data);
    QString text = QStringLiteral("%1: %2 objects%3\n")
                       .arg(where)
                       .arg(objects.size())
                       .arg(compressed ? QStringLiteral(" (compressed)") : QString());
    return text + describeObjects(objects, QStringLiteral("  "));
}

QString dateText(double value)
{
    // A zero value prints as never; any other value goes through DateTime::ToQDateTime.
    return value == 0 ? QStringLiteral("never")
                      : DateTime::ToQDateTime(value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A label document, as the editor sees it. Returns false when a face could
// not be read (it is reported in its place).
bool describeDocument(const QString& file, QString& out)
{
    TLabelData doc;
    doc.LoadFromFile(file);
    out += QStringLiteral("document: %1\n").arg(doc.DataName.isEmpty() ? QStringLiteral("(no name)") : doc.DataName);
    out += QStringLiteral("last saved: %1\nlast printed: %2\n").arg(dateText(doc.LastSave), dateText(doc.LastPrint));
    out += QStringLiteral("sheet mode: %1\n").arg(doc.SheetMode ? QStringLiteral("on") : QStringLiteral("off"));
    // Only the standard product fields that hold a value are listed.
    for (int i = 0; i < TProductInfo::StandardItemCount; ++i) {
        const QString value = doc.ProductInfo().Value(i);
        if (!value.isEmpty())
            out += QStringLiteral("product %1: %2\n").arg(TProductInfo::StandardFieldName(i), value);
    }
    bool allRead = true;
    // The current sheet is read before the loop, which then selects each sheet in turn.
    const int current = doc.CurrentSheet();
    const QStringList names = doc.GetSheetNames();
    for (int sheet = 0; sheet < doc.SheetCount(); ++sheet) {
        doc.SelectSheet(sheet);
        const TPaperInfo* paper = doc.PaperInfo();
        out += QStringLiteral("sheet %1%2: %3\n").arg(sheet + 1).arg(sheet == current ? QStringLiteral(" (current)") : QString(), names.value(sheet));
        // A sheet without paper info is reported and skipped, since there is no face count to
        // walk.
        if (!paper) {
            out += QStringLiteral("  paper: none\n");
            continue;
        }
        out += QStringLiteral("  paper: %1 [%2] %3 x %4, %5 faces%6\n")
                   .arg(paper->PaperName, paper->GroupName)
                   .arg(paper->Width())
                   .arg(paper->Height())
                   .arg(paper->GetFaceCount())
                   .arg(doc.SeparatelyDesign ? QString() : QStringLiteral(", one design for all"));
        if (!doc.ExPaperInfo().IsEmpty())
            out += QStringLiteral("  maker: %1, use: %2\n").arg(doc.ExPaperInfo().Company, doc.ExPaperInfo().Purpose);
        if (!doc.ImagePaperInfo().IsEmpty())
            out += QStringLiteral("  printed design on the paper: %1 faces\n").arg(doc.ImagePaperInfo().FaceListCount());
        // With one design for all faces, only the first face is read; min keeps the count at 0
        // when the paper has no faces.
        const int faces = doc.SeparatelyDesign ? paper->GetFaceCount() : std::min(1, paper->GetFaceCount());
        for (int face = 0; face < faces; ++face) {
            // Faces with no stored data are left out of the listing.
            if (!doc.HasFaceData(face))
                continue;
            // A face that fails to load is reported in its place and clears allRead. The other
            // faces are still listed, and the verb exits with 1.
            try {
                std::vector<std::unique_ptr<TDrawObject>> objects;
                doc.LoadFaceObjects(face, objects);
                out += QStringLiteral("  face %1: %2 objects\n").arg(face + 1).arg(objects.size());
                out += describeObjects(objects, QStringLiteral("    "));
            } catch (const Exception& e) {
                out += QStringLiteral("  face %1: %2\n").arg(face + 1).arg(e.message());
                allRead = false;
            }
        }
    }
    return allRead;
}

bool isLabelDocument(const QString& file)
{
    TFileStorage root(file, FileMode::fmOpenRead);
    // A DataInfo stream and a Sheets storage at the root mark a label document. Any other compound
    // file is scanned for face streams instead.
    return root.StreamExists(QStringLiteral("DataInfo")) && root.StorageExists(QStringLiteral("Sheets"));
}

// The face streams anywhere in a compound file.
QString describeFaces(const cfb::Storage& root)
{
    QString out;
    cfb::ForEachElement(root, [&](const QString& path, const cfb::ElementStat& s, const cfb::Storage& parent) {
        if (s.type != cfb::ElementType::Stream)
            return;
        // Every stream is read in full and unpacked before its resource name is checked.
        const QByteArray bytes = parent.openStream(s.name, false).readAll();
        const QByteArray data = UZLIB::PayloadOf(bytes);
        if (isFaceData(data))
            out += describeFace(path, data, UZLIB::IsCompressed(bytes));
    });
    return out;
}

int runInfo(const QStringList& args)
{
    if (args.size() != 1)
        throw CliUsageError(QStringLiteral("one file expected"));
    const QString file = args[0];
    // Existence and openability are checked separately so that each failure gets its own message.
    if (!QFileInfo(file).isFile())
        throw Exception(Format(Messages::FileNotFound(), {file}));
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(Format(Messages::FileNotOpened(), {file}));
    // Only 8 bytes are peeked to test for the compound-file signature. The file is closed before
    // TFileStorage opens it again.
    const QByteArray head = f.peek(8);
    QString out;
    if (cfb::CompoundFile::HasSignature(head)) {
        f.close();
        if (isLabelDocument(file)) {
            const bool allRead = describeDocument(file, out);
            CliOut(out);
            return allRead ? 0 : 1;
        }
        TFileStorage root(file, FileMode::fmOpenRead);
        out = describeFaces(root.Storage());
        // A compound file with no face streams prints "no faces" and still exits with 0.
        if (out.isEmpty())
            out = QStringLiteral("no faces\n");
    } else {
        const QByteArray bytes = f.readAll();
        // Anything that is not a compound file is read as a single face stream, headed by its bare
        // file name.
        out = describeFace(QFileInfo(file).fileName(), UZLIB::PayloadOf(bytes), UZLIB::IsCompressed(bytes));
    }
    CliOut(out);
    return 0;
}

}  // namespace

static CliVerb verb{"info", "info FILE", "sheets, papers, faces with their objects and metadata of a document", &runInfo};
