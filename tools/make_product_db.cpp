// Writes the product database the program ships from its readable source:
//   make_product_db SOURCE.json OUTPUT.cdb
#include "paper/UProductInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUuid>

#include <cstdio>

namespace {

// Every error is thrown as an Exception; main catches it, prints it and exits with 1.
[[noreturn]] void fail(const QString& what)
{
    throw Exception(what);
}

QByteArray guidBytes(const QString& text)
{
    const QUuid uuid(text);
    // Text that QUuid cannot parse gives a null uuid and is refused here.
    if (uuid.isNull())
        fail(QStringLiteral("not a GUID: \"%1\"").arg(text));
    return GuidBytes(uuid);
}

// One record: a fresh record of the kind, its identity and its values.
void fill(TProductInfo& info, const QJsonObject& source, const QString& where)
{
    // The set is static, so it lasts across every call in the process and catches an identity that
    // repeats between the creators, the reserved entries and the products.
    static QSet<QByteArray> used;
    const QByteArray guid = guidBytes(source.value(QStringLiteral("guid")).toString());
    if (used.contains(guid))
        fail(QStringLiteral("%1: identity used twice").arg(where));
    used.insert(guid);
    info.SetGUID(guid);
    const QJsonObject values = source.value(QStringLiteral("values")).toObject();
    // Each key is a decimal item index from 0 to Count minus 1, and each value is an array of
    // lines; for example "3": ["a","b"] sets item 3 to two lines. A non-string element becomes an
    // empty line.
    for (auto it = values.begin(); it != values.end(); ++it) {
        bool ok = false;
        const int index = it.key().toInt(&ok);
        if (!ok || index < 0 || index >= info.Items().Count())
            fail(QStringLiteral("%1: no item %2").arg(where, it.key()));
        QStringList lines;
        for (const QJsonValue& line : it.value().toArray())
            lines.append(line.toString());
        info.Items().At(index)->Info.SetLines(lines);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: make_product_db SOURCE.json OUTPUT.cdb\n");
        return 2;
    }
    try {
        QFile source(args[1]);
        if (!source.open(QIODevice::ReadOnly))
            fail(QStringLiteral("cannot read %1").arg(args[1]));
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(source.readAll(), &error);
        // A parse error gives a null document and fails here; a well-formed document whose root is
        // an array also fails.
        if (!doc.isObject())
            fail(QStringLiteral("%1: %2").arg(args[1], error.errorString()));
        const QJsonObject root = doc.object();

        const QJsonArray reserved = root.value(QStringLiteral("reserved")).toArray();
        // Along with the two creator records stored first, this list makes up ReservedCount
        // records in all.
        if (reserved.size() != TProductDB::ReservedCount - 2)
            fail(QStringLiteral("\"reserved\" must list %1 identities").arg(TProductDB::ReservedCount - 2));

        // Any file already at the output path is deleted before the database is created there.
        QFile::remove(args[2]);
        TProductDB db(args[2]);
        db.LoadEmpty();
        // The order of storing is fixed: the J creator, then the E creator, then the reserved
        // entries, then the products.
        for (const char* key : {"creatorJ", "creatorE"}) {
            const auto creator = TProductInfo::NewCreator();
            fill(*creator, root.value(QLatin1String(key)).toObject(), QLatin1String(key));
            db.StoreInfo(*creator);
        }
        for (const QJsonValue& guid : reserved) {
            TProductInfo empty;
            // A reserved entry carries only its identity and no values.
            fill(empty, QJsonObject{{QStringLiteral("guid"), guid}}, QStringLiteral("reserved"));
            db.StoreInfo(empty);
        }
        for (const QJsonValue& product : root.value(QStringLiteral("products")).toArray()) {
            TProductInfo info;
            fill(info, product.toObject(), QStringLiteral("products"));
            db.StoreInfo(info);
        }
        // Save is reached only after every record has been filled and stored without error.
        db.Save();
    } catch (const Exception& e) {
        std::fprintf(stderr, "make_product_db: %s\n", e.what());
        return 1;
    }
    return 0;
}
