// Documents come from anywhere: opening any bytes, walking every sheet and
// face and saving again must either work or fail with a message, and never
// change the file that was opened.
#include "document/ULabelData.h"
#include "objects/UDrawObject.h"
#include "paper/UPaperInfo.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

// A plain box, stored under the name the seed documents use.
class TFuzzBox : public TLORectBase {
    VELMORA_PERSISTENT(TFuzzBox)
public:
    bool HitTest(QPoint) const override { return false; }
    void SetBoundsSize(int w, int h) override { SetObjectRect(TRect::FromSize(ObjectRect().Left, ObjectRect().Top, w, h)); }
    void DrawOutline(TRenderContext&) override {}
    void Paint(TRenderContext&) override {}
};

}  // namespace

VELMORA_PROPERTIES_NAMED(TFuzzBox, TLORectBase, "TDocBox") {}

namespace {

QString scratch(const char* name)
{
    return QDir::tempPath() + QStringLiteral("/velmora-fuzz-%1-%2").arg(getpid()).arg(QLatin1String(name));
}

void walk(TLabelData& doc)
{
    for (int sheet = 0; sheet < doc.SheetCount(); ++sheet) {
        doc.SelectSheet(sheet);
        const std::unique_ptr<TPaperInfo> paper = doc.EffectivePaper();
        const int faces = paper ? std::min(paper->GetFaceCount(), 8) : 1;
        for (int face = 0; face < faces; ++face) {
            std::vector<std::unique_ptr<TDrawObject>> objects;
            try {
                doc.LoadFaceObjects(face, objects);
                QImage preview;
                doc.GetPreview(face, preview);
            } catch (const Exception&) {
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        RegisterClass(TFuzzBox::StaticClass());
        return true;
    }();
    (void)registered;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString source = scratch("in.vmd");
    const QString target = scratch("out.vmd");
    {
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(input);
    }
    try {
        TLabelData doc;
        doc.LoadFromFile(source);
        walk(doc);
        doc.SaveToFile(target);
        TLabelData again;
        again.LoadFromFile(target);
    } catch (const Exception&) {
    }
    try {
        QImage preview;
        TLabelData::ReadPreviewFromFile(source, 0, 0, preview);
    } catch (const Exception&) {
    }
    QFile f(source);
    if (!f.open(QIODevice::ReadOnly) || f.readAll() != input)
        std::abort();  // the opened file must never be touched
    return 0;
}
