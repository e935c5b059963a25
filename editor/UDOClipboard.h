#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <vector>

class TDrawObject;

// Label objects on the clipboard. The payload is an object list (a 32-bit
// count and that many component streams) of copies of the objects, each
// keeping its name.
namespace DOClipboard {

// The name commands register their format under, before macros.
inline constexpr const char* kDefaultFormat = "$(AppName)";

// The clipboard type a registered format name stands for: the program's
// own name gives "application/x-velmora-objects", its name followed by
// ".SheetLabel" "application/x-velmora-sheetlabel", any other name a type of
// its own.
QString MimeType(const QString& formatName);

// The payload of a list of objects (deep copies, names kept).
QByteArray Payload(const std::vector<TDrawObject*>& objects);
// Objects read from a payload of any origin; a payload that does not read
// raises with the reader's message and yields nothing.
std::vector<std::unique_ptr<TDrawObject>> ReadPayload(QByteArrayView payload);

// Puts the objects on the clipboard under the format; nothing happens for
// an empty list.
void CopyToClipboard(const std::vector<TDrawObject*>& objects, const QString& formatName = kDefaultFormat);
// Whether the clipboard holds objects in the format, text, or a picture.
// These look at the types offered only; nothing is read or created.
bool HasObjects(const QString& formatName = kDefaultFormat);
bool HasText();
bool HasPicture();
// The clipboard's objects in the format (none when it holds none).
std::vector<std::unique_ptr<TDrawObject>> PasteClipboard(const QString& formatName = kDefaultFormat);

// What else the clipboard offers, by its first type that is text or a
// picture.
enum class TOtherContent { None, Text, Picture };
TOtherContent FirstOtherContent();

}  // namespace DOClipboard
