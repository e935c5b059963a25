/*
 * Turns binary component data into the indented text form by walking the stream once with a
 * TReader, without creating objects or looking up classes. Run checks the signature and hands the
 * root to object, which prints one component record and recurses into its children. properties
 * prints name = value lines up to an end byte, and value renders each typed value, recursing for
 * lists and collections. object and value share depth_, bounded like the reader's own. The
 * reader's final position gives the bytes consumed, to which the resource variant adds the header
 * length.
 */
#include "core/ComponentText.h"

#include "core/ComponentStream.h"

#include <cmath>

namespace {

class TextConverter {
public:
    // Only the code page is set; the creation and name callbacks stay empty because nothing is
    // created.
    TextConverter(QByteArrayView data, int codePage) : reader_(data, options(codePage)) {}

    QString Run()
    {
        reader_.ReadSignature();
        object(0);
        return out_;
    }
    qsizetype Position() const { return reader_.Position(); }

private:
    static TStreamOptions options(int codePage)
    {
        TStreamOptions o;
        o.codePage = codePage;
        return o;
    }

    void indent(int level) { out_ += QString(level * 2, u' '); }

    void enter()
    {
        // Same bound as the reader: a hostile stream cannot exhaust the stack.
        if (++depth_ > TReader::MaxDepth)
            throw EReadError(StreamMessages::InvalidFormat());
    }
    void leave() { --depth_; }

    void object(int level)
    {
        enter();
        QString keyword = QStringLiteral("object");
        QString position;
        // A first byte whose high four bits are all set is a flag prefix, not a class name. Flag 1
        // gives inherited, 4 gives inline (checked later, so it wins), and 2 reads a position. For
        // example, 0xF2 followed by an Int8 of 3 prints "object Name: TClass[3]".
        const uint8_t first = uint8_t(reader_.NextValue());
        if ((first & 0xF0) == 0xF0) {
            reader_.ReadValueType();
            const int flags = first & 0x0F;
            if (flags & 1)
                keyword = QStringLiteral("inherited");
            if (flags & 4)
                keyword = QStringLiteral("inline");
            if (flags & 2)
                position = QStringLiteral("[%1]").arg(reader_.ReadInteger());
        }
        const QByteArray className = reader_.ReadShortString();
        const QString name = CodePage::toUnicode(reader_.ReadShortString(), reader_.CodePage());
        indent(level);
        out_ += keyword + u' ';
        // An unnamed component prints as "object TClass" with no colon.
        if (!name.isEmpty())
            out_ += name + QStringLiteral(": ");
        out_ += QString::fromLatin1(className) + position + u'\n';
        properties(level + 1);
        // Child records follow the properties' end byte until a second end byte, which the next
        // line consumes.
        while (reader_.NextValue() != TValueType::Null)
            object(level + 1);
        reader_.ReadValueType();
        indent(level);
        out_ += QStringLiteral("end\n");
        leave();
    }

    void properties(int level)
    {
        // A Null byte where a name would start ends the properties; a Null as a value is handled
        // in value instead.
        while (reader_.NextValue() != TValueType::Null) {
            const QByteArray name = reader_.ReadShortString();
            indent(level);
            out_ += QString::fromLatin1(name) + QStringLiteral(" = ");
            value(level);
            out_ += u'\n';
        }
        reader_.ReadValueType();
    }

    // Printable runs share one pair of quotes, with quotes doubled, while control characters and
    // 0x7F break out as #n. For example, it's, CR, LF, x gives 'it''s'#13#10'x'. Empty text gives
    // ''.
    QString quoted(const QString& text)
    {
        QString out;
        bool open = false;
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (u < 0x20 || u == 0x7F) {
                if (open)
                    out += u'\'';
                open = false;
                out += u'#' + QString::number(u);
            } else {
                if (!open)
                    out += u'\'';
                open = true;
                if (c == u'\'')
                    out += u'\'';
                out += c;
            }
        }
        if (open)
            out += u'\'';
        if (out.isEmpty())
            out = QStringLiteral("''");
        return out;
    }

    // Prints 21 significant digits of the magnitude, pads the exponent to four digits and adds a
    // space or minus from signbit, so -0.0 keeps its minus. For example, 1.5 gives "
    // 1.50000000000000000000E+0000".
    static QString number(double v)
    {
        if (std::isnan(v))
            return QStringLiteral("Nan");
        if (std::isinf(v))
            return v < 0 ? QStringLiteral("-Inf") : QStringLiteral("+Inf");
        // d.dddddddddddddddddddd E+dddd, with a space where a minus would go.
        QString s = QString::asprintf("%.20E", std::fabs(v));
        const qsizetype e = s.indexOf(u'E');
        const QString mantissa = s.left(e);
        const QChar sign = s[e + 1];
        const QString digits = s.mid(e + 2).rightJustified(4, u'0');
        return (std::signbit(v) ? QStringLiteral("-") : QStringLiteral(" ")) + mantissa + u'E' + sign + digits;
    }

    void value(int level)
    {
        enter();
        const TValueType type = reader_.NextValue();
        switch (type) {
        case TValueType::List:
            reader_.ReadValueType();
            out_ += QStringLiteral("(\n");
            while (reader_.NextValue() != TValueType::Null) {
                indent(level + 1);
                value(level + 1);
                out_ += u'\n';
            }
            reader_.ReadValueType();
            indent(level);
            out_ += u')';
            break;
        case TValueType::Int8:
        case TValueType::Int16:
        case TValueType::Int32:
        // Every integer width is read wide, so Int64 values print as well.
        case TValueType::Int64: out_ += QString::number(reader_.ReadInteger(true)); break;
        case TValueType::Extended: out_ += number(reader_.ReadFloat()); break;
        // The suffixes s, c and d keep the stored type visible, since ReadFloat returns every form
        // as a double.
        case TValueType::Single: out_ += number(reader_.ReadFloat()) + u's'; break;
        case TValueType::Currency: out_ += number(reader_.ReadFloat()) + u'c'; break;
        case TValueType::Date: out_ += number(reader_.ReadFloat()) + u'd'; break;
        case TValueType::String:
        case TValueType::LString:
        case TValueType::WString: out_ += quoted(reader_.ReadString()); break;
        case TValueType::Ident:
        case TValueType::False:
        case TValueType::True:
        case TValueType::Nil:
        // ReadIdent returns False, True, nil and Null as words, so they print like identifiers.
        case TValueType::Null: out_ += QString::fromLatin1(reader_.ReadIdent()); break;
        case TValueType::Binary: {
            const QByteArray bytes = reader_.ReadBinary();
            out_ += QStringLiteral("{\n");
            // Each line holds 32 bytes as 64 upper-case hex digits.
            for (qsizetype i = 0; i < bytes.size(); i += 32) {
                indent(level + 1);
                out_ += QString::fromLatin1(bytes.mid(i, 32).toHex().toUpper()) + u'\n';
            }
            indent(level);
            out_ += u'}';
            break;
        }
        case TValueType::Set: {
            reader_.ReadValueType();
            out_ += u'[';
            bool first = true;
            // Set elements are short strings ended by an empty one; the set's type byte was
            // consumed just above.
            for (QByteArray e = reader_.ReadShortString(); !e.isEmpty(); e = reader_.ReadShortString()) {
                if (!first)
                    out_ += QStringLiteral(", ");
                first = false;
                out_ += QString::fromLatin1(e);
            }
            out_ += u']';
            break;
        }
        case TValueType::Collection: {
            reader_.ReadValueType();
            out_ += u'<';
            // An empty collection prints as <> on one line.
            if (reader_.NextValue() != TValueType::Null)
                out_ += u'\n';
            while (reader_.NextValue() != TValueType::Null) {
                indent(level + 1);
                const TValueType t = reader_.NextValue();
                // An item may begin with an integer index, printed as item [n], followed by a list
                // begin and its properties up to an end byte.
                if (t == TValueType::Int8 || t == TValueType::Int16 || t == TValueType::Int32)
                    out_ += QStringLiteral("item [%1]\n").arg(reader_.ReadInteger());
                else
                    out_ += QStringLiteral("item\n");
                reader_.ReadListBegin();
                properties(level + 2);
                indent(level + 1);
                out_ += QStringLiteral("end");
                // No newline follows the last item, so its end is followed directly by >.
                if (reader_.NextValue() != TValueType::Null)
                    out_ += u'\n';
            }
            reader_.ReadValueType();
            out_ += u'>';
            break;
        }
        // Any other type byte, including a flag byte, fails with the property value message.
        default: throw EReadError(StreamMessages::InvalidPropertyValue());
        }
        leave();
    }

    TReader reader_;
    int depth_ = 0;
    QString out_;
};

}  // namespace

// consumed is the reader position after the root's last end byte, so bytes after it are left
// unread.
QString ObjectBinaryToText(QByteArrayView data, int codePage, qsizetype* consumed)
{
    TextConverter converter(data, codePage);
    QString text = converter.Run();
    if (consumed)
        *consumed = converter.Position();
    return text;
}

// ReadComponentResHeader fails with the format message when no header is present; consumed then
// counts the header plus the component data.
QString ObjectResourceToText(QByteArrayView data, int codePage, qsizetype* consumed)
{
    const qsizetype header = ReadComponentResHeader(data);
    qsizetype used = 0;
    QString text = ObjectBinaryToText(data.sliced(header), codePage, &used);
    if (consumed)
        *consumed = header + used;
    return text;
}
