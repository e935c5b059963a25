#pragma once

#include "core/Persistent.h"

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <vector>

class TDrawObject;

// The root of a face stream: its children are the face's objects. Written
// from the last object to the first, without blank background images; read
// back in stream order.
class TLDObjects : public TComponent {
    VELMORA_PERSISTENT(TLDObjects)
public:
    // The objects to write (not owned).
    std::vector<TDrawObject*> List;

    // The objects read, in stream order; ownership passes to the caller.
    std::vector<std::unique_ptr<TDrawObject>> TakeObjects();

private:
    std::vector<TComponent*> read_;
};

// Face streams: the objects of one face as a component stream named
// "LABELDATA", uncompressed or in the compressed container.
namespace FaceStream {

// Empty bytes when there is nothing to keep (no objects, or only one blank
// background image).
QByteArray Write(const std::vector<TDrawObject*>& objects);
// Reads a face stream, compressed or not; an empty stream holds no objects.
// The root must be a TLDObjects (another class raises EInvalidCast);
// damage fails with the reader's messages, and nothing partly read is kept.
std::vector<std::unique_ptr<TDrawObject>> Read(const QByteArray& bytes);

}  // namespace FaceStream
