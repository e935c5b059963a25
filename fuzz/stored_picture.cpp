// Picture data as stored in documents: a class name, then the graphic.
#include "graphics/UPictureEx.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        TPictureEx picture;
        picture.ReadData(bytes);
        if (picture.HasGraphic()) {
            picture.Graphic()->ToImage();
            TPictureEx back;
            back.ReadData(picture.WriteData());
        }
    } catch (const Exception&) {
    }
    return 0;
}
