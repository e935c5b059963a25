// Opens arbitrary bytes as a compound file and reads everything in it, then
// edits the copy the way documents are edited.

#include "core/UDocFile.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

void readAll(const cfb::Storage& storage, int depth)
{
    for (const cfb::ElementStat& e : storage.children()) {
        if (e.type == cfb::ElementType::Storage) {
            if (depth < 64)
                readAll(storage.openStorage(e.name, false), depth + 1);
        } else {
            storage.openStream(e.name, false).readAll();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const cfb::Storage root = cfb::CompoundFile::OpenBytes(bytes);
        readAll(root, 0);
        // A valid file must survive being copied and changed.
        const cfb::Storage copy = cfb::CompoundFile::CreateTemporary(QStringLiteral("fuzz"));
        root.copyTo(copy);
        for (const cfb::ElementStat& e : copy.children()) {
            if (e.type == cfb::ElementType::Stream) {
                cfb::Stream s = copy.openStream(e.name, true);
                s.setSize(e.size / 2 + 5000);
                s.write(e.size / 3, "edit", 4);
            }
        }
        copy.flush();
        readAll(copy, 0);
        // Every stream read as a name list.
        TRootStorage docRoot(copy, FileMode::fmOpenReadWrite);
        for (const cfb::ElementStat& e : copy.children()) {
            if (e.type == cfb::ElementType::Stream) {
                TDocNameList list(&docRoot, e.name);
                list.AddNew();
            }
        }
    } catch (const Exception&) {
        // Refusing bad input with a message is the expected outcome.
        // Anything else (a crash, a hang, a huge allocation) is a finding.
    }
    return 0;
}
