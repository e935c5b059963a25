#include "core/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <memory>
#include <string>

namespace CodePage {
namespace {

// glibc's "CP932" is the Windows table (～ U+FF5E, － U+FF0D, 0x5C as "\");
// "SHIFT_JIS" differs on exactly those characters and must not be used.
std::string iconvName(int codePage)
{
    return "CP" + std::to_string(codePage);
}

// An iconv descriptor is stateful, so each thread keeps its own per direction.
class Converter {
public:
    Converter(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter()
    {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }
    void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t cd_;
};

Converter& converter(int codePage, bool encode)
{
    thread_local std::map<std::pair<int, bool>, std::unique_ptr<Converter>> cache;
    auto& slot = cache[{codePage, encode}];
    if (!slot) {
        const std::string cp = iconvName(codePage);
        slot = encode ? std::make_unique<Converter>(cp, "UTF-32LE") : std::make_unique<Converter>("UTF-32LE", cp);
        if (!slot->valid())  // unknown code page: fall back to Western
            slot = encode ? std::make_unique<Converter>("CP1252", "UTF-32LE")
                          : std::make_unique<Converter>("UTF-32LE", "CP1252");
    }
    return *slot;
}

}  // namespace

QByteArray fromUnicode(const QString& text, int codePage)
{
    if (text.isEmpty())
        return {};
    Converter& conv = converter(codePage, true);
    conv.reset();
    QByteArray out;
    out.reserve(text.size() * 2);
    char buffer[8];
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t ch = text[i].unicode();
        if (QChar::isHighSurrogate(ch) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            ch = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        char* in = reinterpret_cast<char*>(&ch);
        size_t inLeft = sizeof ch;
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        if (iconv(conv.get(), &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
            conv.reset();
            out.append('?');
            continue;
        }
        out.append(buffer, outPtr - buffer);
    }
    return out;
}

QString toUnicode(const QByteArray& bytes, int codePage)
{
    if (bytes.isEmpty())
        return {};
    Converter& conv = converter(codePage, false);
    conv.reset();
    std::u32string out;
    out.reserve(bytes.size());
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = bytes.size();
    char32_t buffer[256];
    while (inLeft > 0) {
        char* outPtr = reinterpret_cast<char*>(buffer);
        size_t outLeft = sizeof buffer;
        size_t rc = iconv(conv.get(), &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, reinterpret_cast<char32_t*>(outPtr) - buffer);
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            // Invalid or truncated sequence: replace one byte and go on.
            out.push_back(U'\uFFFD');
            ++in;
            --inLeft;
            conv.reset();
        }
    }
    return QString::fromUcs4(out.data(), static_cast<qsizetype>(out.size()));
}

int forCharset(int charset)
{
    switch (charset) {
    case 128: return 932;   // SHIFTJIS_CHARSET
    case 129: return 949;   // HANGEUL_CHARSET
    case 134: return 936;   // GB2312_CHARSET
    case 136: return 950;   // CHINESEBIG5_CHARSET
    case 161: return 1253;  // GREEK_CHARSET
    case 162: return 1254;  // TURKISH_CHARSET
    case 163: return 1258;  // VIETNAMESE_CHARSET
    case 177: return 1255;  // HEBREW_CHARSET
    case 178: return 1256;  // ARABIC_CHARSET
    case 186: return 1257;  // BALTIC_CHARSET
    case 204: return 1251;  // RUSSIAN_CHARSET
    case 222: return 874;   // THAI_CHARSET
    case 238: return 1250;  // EASTEUROPE_CHARSET
    default: return 1252;
    }
}

bool isDoubleByte932(char32_t ch)
{
    if (ch < 0x80)
        return false;
    if (ch >= 0xFF61 && ch <= 0xFF9F)  // half-width katakana: one byte
        return false;
    const QByteArray bytes = fromUnicode(QString::fromUcs4(&ch, 1), Japanese);
    return bytes.size() == 2;
}

}  // namespace CodePage
