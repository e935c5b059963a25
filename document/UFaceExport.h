#pragma once

#include "core/Exception.h"
#include "objects/UFacePreview.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class TDrawObject;
class TLabelData;
class TPaperInfo;

VELMORA_DECLARE_EXCEPTION(EFaceExport, Exception);

// Pictures of one face for other programs: the export command of the main
// window and the command line's render verb both go through here, so a face
// looks the same whichever way it was written.
namespace FaceExport {

// The screen resolution the export scales are measured against: "screen
// size" is the face at 96 dots per inch, whatever monitor is attached, so
// that an export does not depend on the machine it was made on.
inline constexpr int ScreenDpi = 96;

enum class TImageKind { Bitmap, Jpeg, Png, Pdf };

// One entry of the export dialog's filter list.
struct TExportEntry {
    QString caption;   // "ビットマップ 画面サイズ (*.bmp)"
    QString pattern;   // "*.bmp"
    TImageKind kind;
    int scale;         // per cent at ScreenDpi: 100, 187 or 375
};

// The six entries in order: bitmaps at 100, 187, 375, then JPEG the same.
const QList<TExportEntry>& Entries();
// "caption|pattern|caption|pattern..." as the dialog shows it.
QString Filter();
// The extension without a dot that an entry (0-based) gives new names.
QString DefaultExtension(int entry);

// The kind a file name asks for by its extension (".png", ".jpg", ".jpeg",
// ".bmp", ".pdf", any letter case); raises EFaceExport otherwise.
TImageKind KindOfFile(const QString& fileName);

// The face of a paper with the given objects (coordinates relative to the
// face), cut to the face's shape. Raises EFaceExport for a face the paper
// does not have.
QImage RenderObjects(const std::vector<TDrawObject*>& objects, const TPaperInfo& paper, int face, int dpi, int scale);

// The same with the face's content drawn by `paint` onto the picture
// (unmapped: device pixels with the face's top-left at the origin).
QImage RenderWith(const FacePreview::TFacePainter& paint, const TPaperInfo& paper, int face, int dpi, int scale);

// Draws the face's outline (its cut line and hole) in grey over a picture
// rendered at the same resolution and scale: a guide for the eye on screen
// and in proofs, never part of an export.
void DrawOutline(QImage& image, const TPaperInfo& paper, int face, int dpi, int scale);

// The current sheet's face of a document, with the effective paper.
// `objectCount`, when given, receives the number of objects drawn.
QImage RenderFace(TLabelData& document, int face, int dpi, int scale, int* objectCount = nullptr);

// The paper a document's face is drawn with; raises EFaceExport when the
// sheet has no paper or the paper no such face.
std::unique_ptr<TPaperInfo> FacePaper(const TLabelData& document, int face);

// The size of a face in label units (with its margin).
QSize FaceUnits(const TPaperInfo& paper, int face);

// Writes a rendered face: a 24-bit bitmap, a JPEG at the program's default
// quality, a PNG, or a PDF page of the face's true size. The file is written
// beside the target and renamed into place. Raises EFaceExport.
void WriteImage(const QImage& image, QSize faceUnits, const QString& fileName, TImageKind kind);

}  // namespace FaceExport
