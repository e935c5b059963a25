#pragma once

#include "core/Exception.h"

#include <QString>
#include <functional>

class QObject;
class TPictureEx;

// Raised with "イメージの読み込みに失敗しました" for any picture file that
// cannot be loaded.
VELMORA_DECLARE_EXCEPTION(ELoadPictureError, Exception);

// Fills the picture from a picture file the user picked: true when loaded,
// false when the user cancelled the Photo CD settings window (the picture is
// then empty). On failure the picture keeps its previous content.
bool LoadPictureFromFile(QObject* owner, TPictureEx& picture, const QString& fileName);

// True when it loaded the file itself; false when the caller is to load the
// file through the picture-class registry. This platform has no metafile
// reader of its own, so metafiles always take the registry's way.
bool LoadMetafilePicture(TPictureEx& picture, const QString& fileName);

// The largest width or height a loaded picture keeps. There is no limit on
// this platform; the value is process-wide and only changed by tests.
int ImageLimitSize();
void SetImageLimitSize(int limit);

// The Photo CD import installs its settings window here: it shows the window
// for the file and fills the picture, returning false when cancelled. Until
// one is installed, ".pcd" files cannot be loaded.
using TPhotoCDLoader = std::function<bool(QObject* owner, TPictureEx& picture, const QString& fileName)>;
void SetPhotoCDLoader(TPhotoCDLoader loader);
