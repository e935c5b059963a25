#pragma once

#include "document/UFaceExport.h"

#include <QImage>
#include <QString>

class TDrawSite;
class TLabelData;

// A face of a document on a draw site: loading its objects onto the site,
// storing them back, and pictures of it drawn by the site. The editor's
// view and export and the command line's render all go through here.
namespace FaceSite {

// Puts copies of the face's objects on the site in their stacking order and
// sizes the site's page to the face; the site's objects are replaced and it
// is left unmodified.
void LoadFace(TDrawSite& site, TLabelData& document, int face);
// Writes the site's objects as the face's objects. The face stream keeps
// them from the topmost down and gives them back bottom first, so a face
// read, stored and read again keeps its stacking order.
void StoreFace(const TDrawSite& site, TLabelData& document, int face);

// The face drawn by a site holding its objects, at a resolution and zoom,
// cut to the face's shape. `objectCount`, when given, receives the number
// of objects drawn.
QImage RenderFace(TLabelData& document, int face, int dpi, int scale, int* objectCount = nullptr);
// RenderFace written to a file; `outline` adds the face's cut line as a
// guide, which only proofs want.
void ExportFace(TLabelData& document, int face, int dpi, int scale, const QString& fileName,
                FaceExport::TImageKind kind, bool outline = false);

}  // namespace FaceSite
