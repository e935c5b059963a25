/*
 * Keeps a most-recent-first list of colour specifications in one storage file. Every public call
 * first reads the whole file into a vector of entries. Each entry holds a key, the stored
 * specification bytes and PNG preview bytes. Changing calls then edit that vector and write all of
 * it back. Add derives an entry's key from a fold of its key bytes, and Load and LoadPreview
 * decode the stored bytes again.
 */
#include "graphics/UColorSpecHistory.h"

#include "core/ComponentStream.h"
#include "core/UAppFrame.h"
#include "core/UDocFile.h"
#include "graphics/UColorSpec.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

const QString kNameList = QStringLiteral("ColorSpec\\NameList");
const QString kEntries = QStringLiteral("ColorSpec\\");
const QString kPreviews = QStringLiteral("Preview\\");

QByteArray WrapperBytes(const TColorSpec& colourSpec)
{
    // The wrapper is a component, so the specification can be written as a component resource
    // under the wrapper's class name.
    TColorSpecWrapper wrapper;
    wrapper.ColorSpec() = colourSpec;
    return WriteComponentRes(wrapper.ClassName(), wrapper);
}

}  // namespace

QString TColorSpecHistory::DefaultFilename()
{
    return ExpandMacros(QStringLiteral("$(ColorSpecHistory)"));
}

QByteArray TColorSpecHistory::KeyBytes(const TColorSpec& colourSpec)
{
    // The copy's picture is cleared so the stored form holds no picture bytes. The picture's own
    // data is then appended raw after it.
    TColorSpec bare(colourSpec);
    bare.ImageData().Picture().Clear();
    QByteArray bytes = WrapperBytes(bare);
    bytes += colourSpec.ImageData().Picture().WriteData();
    bytes += QByteArray(4, '\0');
    return bytes;
}

QString TColorSpecHistory::FoldKey(const QByteArray& bytes)
{
    // Worked example: two words w0 and w1 give x = (w0 << 1) ^ w1. A word 0xFFFFFFFF reads as -1
    // and sets all 64 bits. Trailing bytes that do not fill a word are skipped.
    uint64_t x = 0;
    for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4) {
        const int64_t word = qFromLittleEndian<qint32>(bytes.constData() + i);
        x = (x << 1) ^ uint64_t(word);
    }
    // The unsigned fold is cast to signed, so a key can print with a minus sign.
    return QString::number(qint64(x));
}

QByteArray TColorSpecHistory::EntryBytes(const TColorSpec& colourSpec)
{
    return WrapperBytes(colourSpec);
}

QByteArray TColorSpecHistory::PreviewBytes(const TColorSpec& colourSpec)
{
    // The swatch is drawn at 96 dpi into a bitmap target, kPreviewSize pixels square.
    TMemoryCanvas canvas(QSize(kPreviewSize, kPreviewSize), 96, TRenderTarget::Bitmap);
    colourSpec.FillPreview(canvas.Context(), TRect(0, 0, kPreviewSize, kPreviewSize));
    const QImage image = canvas.Finish();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

std::vector<TColorSpecHistory::Entry> TColorSpecHistory::read() const
{
    std::vector<Entry> entries;
    if (Filename.isEmpty() || !QFileInfo(Filename).isFile())
        return entries;
    try {
        TFileStorage root(Filename, FileMode::fmOpenRead);
        if (!root.StreamExists(kNameList))
            return entries;
        // The name list fixes the order of the entries. Streams that are not listed are never
        // read.
        TDocStreamList list(&root, kNameList);
        for (const QString& key : list.Names()) {
            Entry entry{key, {}, {}};
            try {
                entry.colourSpec = ReadWholeStream(root, kEntries + key);
            } catch (const Exception&) {
                continue;  // a listed entry without its stream is no entry
            }
            try {
                // A missing or unreadable preview keeps the entry with empty preview bytes.
                entry.preview = ReadWholeStream(root, kPreviews + key);
            } catch (const Exception&) {
            }
            entries.push_back(std::move(entry));
        }
    } catch (const Exception&) {
        // An unreadable history counts as empty; the next change replaces it.
        entries.clear();
    }
    return entries;
}

void TColorSpecHistory::write(const std::vector<Entry>& entries) const
{
    // The folder of the file is created first, because creating the storage needs it.
    QDir().mkpath(QFileInfo(Filename).absolutePath());
    TFileStorage root(Filename, FileMode::fmCreate);
    {
        // The name list lives in its own block, so it is released before the entry streams are
        // written and the storage is committed.
        TDocStreamList list(&root, kNameList);
        QStringList keys;
        for (const Entry& e : entries)
            keys.append(e.key);
        list.Assign(keys);
    }
    for (const Entry& e : entries) {
        WriteWholeStream(root, kEntries + e.key, e.colourSpec);
        // Empty previews get no stream, which read then treats as a missing preview.
        if (!e.preview.isEmpty())
            WriteWholeStream(root, kPreviews + e.key, e.preview);
    }
    root.Commit();
}

void TColorSpecHistory::Add(const TColorSpec& colourSpec)
{
    std::vector<Entry> entries = read();
    const QByteArray stored = EntryBytes(colourSpec);
    // The fold keeps only the last 64 words of the key bytes, so different
    // specifications can share a key: a listed key counts as this entry only
    // when its stored bytes are the same, otherwise the next key is tried.
    qint64 key = FoldKey(KeyBytes(colourSpec)).toLongLong();
    // Keys are compared without regard to case.
    auto find = [&](const QString& k) {
        return std::find_if(entries.begin(), entries.end(),
                            [&](const Entry& e) { return e.key.compare(k, Qt::CaseInsensitive) == 0; });
    };
    for (;;) {
        const QString name = QString::number(key);
        const auto it = find(name);
        if (it == entries.end()) {
            // A new entry goes to the front, with a freshly drawn preview.
            entries.insert(entries.begin(), Entry{name, stored, PreviewBytes(colourSpec)});
            break;
        }
        // The same stored bytes under this key mean the same specification. The existing entry,
        // with its old preview, is moved to the front.
        if (it->colourSpec == stored) {
            Entry e = std::move(*it);
            entries.erase(it);
            entries.insert(entries.begin(), std::move(e));
            break;
        }
        // The key is probed upward through unsigned arithmetic, so the largest qint64 wraps to the
        // smallest rather than overflowing.
        key = qint64(uint64_t(key) + 1);
    }
    // A negative Limit counts as zero, which empties the list before writing.
    while (int(entries.size()) > std::max(Limit, 0))
        entries.pop_back();
    write(entries);
}

int TColorSpecHistory::Count() const
{
    // Count and Keys each read the file again, so they see any change written since the last call.
    return int(read().size());
}

QStringList TColorSpecHistory::Keys() const
{
    QStringList keys;
    for (const Entry& e : read())
        keys.append(e.key);
    return keys;
}

void TColorSpecHistory::Load(int index, TColorSpec& colourSpec) const
{
    const std::vector<Entry> entries = read();
    // Load raises on a bad index, while LoadPreview and Delete just return.
    if (index < 0 || index >= int(entries.size()))
        throw ERangeError();
    TColorSpecWrapper wrapper;
    ReadComponentRes(entries[size_t(index)].colourSpec, &wrapper);
    colourSpec = wrapper.ColorSpec();
}

void TColorSpecHistory::LoadPreview(int index, TPictureEx& picture) const
{
    // Clearing first means an index outside the list also yields an empty picture.
    picture.Clear();
    const std::vector<Entry> entries = read();
    if (index < 0 || index >= int(entries.size()))
        return;
    try {
        auto png = std::make_unique<TPNGImage>();
        png->LoadFromBytes(entries[size_t(index)].preview);
        picture.SetGraphic(std::move(png));
    } catch (const Exception&) {
        picture.Clear();
    }
}

void TColorSpecHistory::Delete(int index)
{
    std::vector<Entry> entries = read();
    if (index < 0 || index >= int(entries.size()))
        return;
    entries.erase(entries.begin() + index);
    write(entries);
}

void TColorSpecHistory::Clear()
{
    // An empty Filename removes nothing, and a missing file is no error.
    if (!Filename.isEmpty())
        QFile::remove(Filename);
}
