#pragma once

// Cover art of music files as pictures: a music file picked as a picture
// shows the first picture it carries. Kept and stored as a bitmap.

#include "graphics/USafetyBitmap.h"

#include <functional>

class TMusicFileImage : public TSafetyBitmap {
public:
    QString ClassName() const override { return QStringLiteral("TMusicFileImage"); }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TMusicFileImage>(*this); }

    // A bitmap (as the picture is stored), or else a music file whose first
    // picture is decoded under the program's picture limits. Anything that
    // fails leaves an empty (0 x 0) bitmap; nothing is raised.
    void LoadFromBytes(const QByteArray& bytes) override;
};

class TMp3Image : public TMusicFileImage {
public:
    QString ClassName() const override { return QStringLiteral("TMp3Image"); }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TMp3Image>(*this); }
};

class TM4aImage : public TMusicFileImage {
public:
    QString ClassName() const override { return QStringLiteral("TM4aImage"); }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TM4aImage>(*this); }
};

namespace UMusicFileImage {

// Gives the bytes of the first picture (JPEG or PNG) that a music file's
// bytes carry, or an empty array. The tag reader sits beside this layer, so
// the program installs it when it registers the formats.
using TCoverReader = std::function<QByteArray(const QByteArray& musicFile)>;

// Registers the file extensions "mp3" (TMp3Image), "m4a" and "m4p"
// (TM4aImage) with the picture registry and installs the cover reader.
void Register(TCoverReader reader);
// Removes the extensions and the reader.
void Unregister();

}  // namespace UMusicFileImage
