/*
 * Moves a face's objects between the document and a draw site, and renders or exports a face by
 * loading it onto a temporary borderless site. RenderFace and ExportFace both go through LoadFace,
 * so the picture holds the same objects the editor shows. ExportFace can then draw the cut line
 * over the picture before writing it at the face's unit size.
 */
#include "editor/FaceSite.h"

#include "document/ULabelData.h"
#include "editor/UDrawSite.h"
#include "objects/UDrawObject.h"
#include "paper/UPaperInfo.h"

namespace FaceSite {

void LoadFace(TDrawSite& site, TLabelData& document, int face)
{
    std::vector<std::unique_ptr<TDrawObject>> objects;
    // Objects are read before the site is cleared.
    document.LoadFaceObjects(face, objects);
    site.ClearObjects();
    // The page is resized only for an existing paper and a face index within its face count;
    // otherwise the site keeps its previous logical size.
    if (const std::unique_ptr<TPaperInfo> paper = document.EffectivePaper();
        paper && face >= 0 && face < paper->GetFaceCount()) {
        const QSize units = FaceExport::FaceUnits(*paper, face);
        site.SetLogSize(units.width(), units.height());
    }
    // Read bottom first: each goes on top of what came before.
    for (auto& object : objects)
        site.AddObject(std::move(object));
    // Loading is not an edit.
    site.SetModified(false);
}

void StoreFace(const TDrawSite& site, TLabelData& document, int face)
{
    // false collects every object on the site, not only the selected ones.
    document.SaveFaceObjects(face, site.CollectObjects(false));
}

QImage RenderFace(TLabelData& document, int face, int dpi, int scale, int* objectCount)
{
    const std::unique_ptr<TPaperInfo> paper = FaceExport::FacePaper(document, face);
    TDrawSite site;
    site.Border = false;
    LoadFace(site, document, face);
    if (objectCount)
        *objectCount = int(site.Objects().size());
    return FaceExport::RenderWith([&](TRenderContext& context) { site.DrawTo(context, QPoint(0, 0), scale); },
                                  *paper, face, dpi, scale);
}

void ExportFace(TLabelData& document, int face, int dpi, int scale, const QString& fileName,
                FaceExport::TImageKind kind, bool outline)
{
    const std::unique_ptr<TPaperInfo> paper = FaceExport::FacePaper(document, face);
    // RenderFace fetches its own paper; this copy serves the outline and the output size.
    QImage image = RenderFace(document, face, dpi, scale);
    if (outline)
        FaceExport::DrawOutline(image, *paper, face, dpi, scale);
    FaceExport::WriteImage(image, FaceExport::FaceUnits(*paper, face), fileName, kind);
}

}  // namespace FaceSite
