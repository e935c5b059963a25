/*
 * Puts copies of draw objects on the system clipboard as a serialized list, under a MIME type
 * derived from a format name, and reads them back. It also reports whether the clipboard holds
 * objects, text or pictures. Without a running GUI application clipboard() gives null, and every
 * function then returns empty, false or None, or does nothing.
 */
#include "editor/UDOClipboard.h"

#include "core/UAppFrame.h"
#include "editor/UDOAction.h"
#include "objects/UDOReader.h"
#include "objects/UDrawObject.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>

#include <algorithm>

namespace DOClipboard {

namespace {

QClipboard* clipboard()
{
    // A plain core application, such as a command-line run, has no clipboard.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

bool isPictureType(const QString& type)
{
    if (type == QLatin1String("application/x-qt-image"))
        return true;
    if (!type.startsWith(QLatin1String("image/")))
        return false;
    // An image/ type counts only when QImageReader can read it.
    return QImageReader::supportedMimeTypes().contains(type.toLatin1());
}

}  // namespace

QString MimeType(const QString& formatName)
{
    const QString expanded = ExpandMacros(formatName);
    const QString app = ExpandMacros(QString::fromLatin1(kDefaultFormat));
    // The application's default format always maps to the same type.
    if (expanded == app)
        return QStringLiteral("application/x-velmora-objects");
    // Strips the default prefix, then keeps lowercase letters, digits and hyphens: a remainder
    // "Face 2" gives the suffix "face2".
    QString rest = expanded.startsWith(app) ? expanded.mid(app.size()) : expanded;
    QString type;
    for (QChar c : rest.toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-')
            type += c;
    }
    // A remainder with nothing left falls back to the default type's suffix.
    return QStringLiteral("application/x-velmora-") + (type.isEmpty() ? QStringLiteral("objects") : type);
}

QByteArray Payload(const std::vector<TDrawObject*>& objects)
{
    TDOList list;
    for (const TDrawObject* object : objects)
        list.Items.push_back(CopyObject(*object));
    return list.Save();
}

std::vector<std::unique_ptr<TDrawObject>> ReadPayload(QByteArrayView payload)
{
    TDOList list;
    list.Load(payload);
    return std::move(list.Items);
}

void CopyToClipboard(const std::vector<TDrawObject*>& objects, const QString& formatName)
{
    QClipboard* board = clipboard();
    if (objects.empty() || !board)
        return;
    auto* data = new QMimeData;
    data->setData(MimeType(formatName), Payload(objects));
    // The clipboard takes ownership of the mime data.
    board->setMimeData(data);
}

bool HasObjects(const QString& formatName)
{
    const QClipboard* board = clipboard();
    const QMimeData* data = board ? board->mimeData() : nullptr;
    return data && data->hasFormat(MimeType(formatName));
}

bool HasText()
{
    const QClipboard* board = clipboard();
    const QMimeData* data = board ? board->mimeData() : nullptr;
    return data && data->hasText();
}

bool HasPicture()
{
    const QClipboard* board = clipboard();
    const QMimeData* data = board ? board->mimeData() : nullptr;
    if (!data)
        return false;
    const QStringList types = data->formats();
    return data->hasImage() || std::any_of(types.cbegin(), types.cend(), isPictureType);
}

std::vector<std::unique_ptr<TDrawObject>> PasteClipboard(const QString& formatName)
{
    const QClipboard* board = clipboard();
    const QMimeData* data = board ? board->mimeData() : nullptr;
    const QString type = MimeType(formatName);
    if (!data || !data->hasFormat(type))
        return {};
    return ReadPayload(data->data(type));
}

TOtherContent FirstOtherContent()
{
    const QClipboard* board = clipboard();
    const QMimeData* data = board ? board->mimeData() : nullptr;
    if (!data)
        return TOtherContent::None;
    // Formats are checked in the order the data lists them, and the first text or picture type
    // decides; the prefix match also accepts text/plain types with a charset.
    for (const QString& type : data->formats()) {
        if (type.startsWith(QLatin1String("text/plain")))
            return TOtherContent::Text;
        if (isPictureType(type))
            return TOtherContent::Picture;
    }
    return TOtherContent::None;
}

}  // namespace DOClipboard
