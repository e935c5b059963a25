/*
 * Converts text between QString and byte strings in Windows code pages. The Japanese page is
 * served by Cp932Tables, lookup tables filled once from iconv's CP932 mapping. Every other page
 * goes through an iconv converter to or from UTF-32LE, cached per thread and direction, with
 * CP1252 used instead when iconv does not know the page. Unmappable characters become "?" when
 * encoding, and bad input bytes become U+FFFD when decoding. forCharset maps Windows charset
 * numbers to code pages, and isDoubleByte932 tells whether a character needs two bytes in 932.
 */
#include "core/CodePage.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <vector>
#include <map>
#include <memory>
#include <string>

namespace CodePage {
namespace {

// glibc's "CP932" is the Windows table (～ U+FF5E, － U+FF0D, 0x5C as "\");
// "SHIFT_JIS" differs on exactly those characters and must not be used.
std::string iconvName(int codePage)
{
    // For example, 1252 becomes "CP1252".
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

    // iconv_open reports failure as (iconv_t)-1, which must never reach iconv_close.
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }
    // Calling iconv with null buffers returns the descriptor to its initial shift state, which is
    // needed before a new string and after an error.
    void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t cd_;
};

Converter& converter(int codePage, bool encode)
{
    // Because the cache is thread_local, no locking is needed; each converter is owned by its
    // entry and lives until its thread exits.
    thread_local std::map<std::pair<int, bool>, std::unique_ptr<Converter>> cache;
    auto& slot = cache[{codePage, encode}];
    if (!slot) {
        const std::string cp = iconvName(codePage);
        slot = encode ? std::make_unique<Converter>(cp, "UTF-32LE") : std::make_unique<Converter>("UTF-32LE", cp);
        // The fallback is stored under the requested key, so later calls for that page do not
        // retry the failing iconv_open.
        if (!slot->valid())  // unknown code page: fall back to Western
            slot = encode ? std::make_unique<Converter>("CP1252", "UTF-32LE")
                          : std::make_unique<Converter>("UTF-32LE", "CP1252");
    }
    return *slot;
}

// Code page 932 carries almost every stored string, so its conversions run
// from tables filled once through iconv: exactly iconv's mapping, at the
// speed of a lookup.
class Cp932Tables {
public:
    // Marks a byte or pair with no mapping, or one that maps outside the BMP and so does not fit
    // in a char16_t.
    static constexpr char16_t kNone = 0xFFFF;

    Cp932Tables()
    {
        single_.fill(kNone);
        isLead_.fill(false);
        double_.assign(256 * 256, kNone);
        encode_.assign(0x10000, 0);
        Converter dec("UTF-32LE", "CP932");
        Converter enc("CP932", "UTF-32LE");
        for (int b = 0; b < 256; ++b) {
            const char in[1] = {static_cast<char>(b)};
            const char32_t ch = decodeOne(dec, in, 1);
            if (ch != 0xFFFFFFFF && ch < 0x10000)
                single_[b] = static_cast<char16_t>(ch);
        }
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            // Bytes 0xA0–0xDF are never leads, so the lead bytes are 0x81–0x9F and 0xE0–0xFC, each
            // tried with trail bytes 0x40–0xFC.
            if (lead > 0x9F && lead < 0xE0)
                continue;
            isLead_[lead] = true;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                const char32_t ch = decodeOne(dec, in, 2);
                if (ch != 0xFFFFFFFF && ch < 0x10000)
                    double_[lead * 256 + trail] = static_cast<char16_t>(ch);
            }
        }
        // Every BMP character except NUL and the surrogates is encoded once, with a reset each
        // time so no state carries over. A two-byte result is packed as lead<<8|trail; for
        // example, bytes 0x82 0xA0 are stored as 0x82A0.
        for (char32_t ch = 1; ch < 0x10000; ++ch) {
            if (ch >= 0xD800 && ch <= 0xDFFF)
                continue;
            char32_t in = ch;
            char* inPtr = reinterpret_cast<char*>(&in);
            size_t inLeft = sizeof in;
            unsigned char out[4];
            char* outPtr = reinterpret_cast<char*>(out);
            size_t outLeft = sizeof out;
            enc.reset();
            if (iconv(enc.get(), &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
                continue;
            const size_t len = sizeof out - outLeft;
            if (len == 1)
                encode_[ch] = out[0];
            else if (len == 2)
                encode_[ch] = static_cast<uint16_t>(out[0] << 8 | out[1]);
        }
    }

    // 0 when unmappable (NUL itself is handled by the callers); a value
    // above 0xFF is a lead and trail byte pair.
    uint16_t encode(char32_t ch) const { return ch < 0x10000 ? encode_[ch] : 0; }
    bool isLead(unsigned char b) const { return isLead_[b]; }
    char16_t single(unsigned char b) const { return single_[b]; }
    char16_t pair(unsigned char lead, unsigned char trail) const { return double_[lead * 256 + trail]; }

private:
    static char32_t decodeOne(Converter& conv, const char* bytes, size_t n)
    {
        conv.reset();
        char* in = const_cast<char*>(bytes);
        size_t inLeft = n;
        char32_t out = 0;
        char* outPtr = reinterpret_cast<char*>(&out);
        size_t outLeft = sizeof out;
        // A result counts only when all the input was consumed and exactly one char32_t was
        // produced; anything else returns 0xFFFFFFFF.
        if (iconv(conv.get(), &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
            outLeft != 0)
            return 0xFFFFFFFF;
        return out;
    }

    std::array<char16_t, 256> single_;
    std::array<bool, 256> isLead_;
    std::vector<char16_t> double_;
    std::vector<uint16_t> encode_;
};

const Cp932Tables& cp932()
{
    // Built on first use under C++'s thread-safe static initialization. That first use pays for
    // about 65,000 iconv calls.
    static const Cp932Tables tables;
    return tables;
}

QByteArray fromCp932(const QString& text)
{
    const Cp932Tables& t = cp932();
    // Each UTF-16 unit gives at most two bytes, so twice the length is enough; the unused tail is
    // cut off at the end.
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    char* w = out.data();
    char16_t previous = 0;
    for (const QChar qc : text) {
        const char16_t ch = qc.unicode();
        // A high surrogate is unmappable and writes "?", and the low half that follows is then a
        // pair end that writes nothing, so a pair yields one "?". Resetting previous after a pair
        // stops a following low surrogate from counting as a pair end as well.
        const bool pairEnd = QChar::isLowSurrogate(ch) && QChar::isHighSurrogate(previous);
        previous = pairEnd ? 0 : ch;
        if (ch < 0x80) {
            *w++ = static_cast<char>(ch);
            continue;
        }
        const uint16_t code = t.encode(ch);  // surrogates are never mapped
        if (code == 0) {
            if (!pairEnd)  // one "?" for a pair, one for each lone half
                *w++ = '?';
        } else if (code > 0xFF) {
            *w++ = static_cast<char>(code >> 8);
            *w++ = static_cast<char>(code & 0xFF);
        } else {
            *w++ = static_cast<char>(code);
        }
    }
    out.truncate(w - out.data());
    return out;
}

QString toCp932(const QByteArray& bytes)
{
    const Cp932Tables& t = cp932();
    // Each byte gives at most one UTF-16 unit, so the byte count is enough.
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t* w = reinterpret_cast<char16_t*>(out.data());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char b = p[i];
        // A lead byte whose pair is unmapped, or that ends the data, falls to the last branch and
        // becomes U+FFFD. Only that byte is consumed, so the byte after it is decoded on its own.
        if (b < 0x80) {
            *w++ = b;
        } else if (t.isLead(b) && i + 1 < n && t.pair(b, p[i + 1]) != Cp932Tables::kNone) {
            *w++ = t.pair(b, p[i + 1]);
            ++i;
        } else if (!t.isLead(b) && t.single(b) != Cp932Tables::kNone) {
            *w++ = t.single(b);
        } else {
            *w++ = 0xFFFD;
        }
    }
    out.truncate(w - reinterpret_cast<char16_t*>(out.data()));
    return out;
}

}  // namespace

QByteArray fromUnicode(const QString& text, int codePage)
{
    if (text.isEmpty())
        return {};
    if (codePage == Japanese)
        return fromCp932(text);
    Converter& conv = converter(codePage, true);
    conv.reset();
    QByteArray out;
    out.reserve(text.size() * 2);
    char buffer[8];
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t ch = text[i].unicode();
        // A valid surrogate pair is combined into one code point. A lone surrogate is passed to
        // iconv by itself.
        if (QChar::isHighSurrogate(ch) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            ch = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        char* in = reinterpret_cast<char*>(&ch);
        size_t inLeft = sizeof ch;
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        // After a failure the converter is reset and one "?" stands for the whole code point.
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
    if (codePage == Japanese)
        return toCp932(bytes);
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
        // E2BIG only means the 256-unit buffer is full, so the loop just continues. Any other
        // error, such as an invalid sequence or a lead byte cut off at the end, puts U+FFFD in
        // place of one byte, skips that byte and resets the converter.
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

// Any charset not listed, 0 included, maps to 1252.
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

// ASCII is never double-byte. Unmappable characters and characters above the BMP encode as 0, so
// they count as single.
bool isDoubleByte932(char32_t ch)
{
    if (ch < 0x80)
        return false;
    return cp932().encode(ch) > 0xFF;
}

}  // namespace CodePage
