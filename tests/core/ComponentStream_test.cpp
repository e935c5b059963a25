/*
 * Unit tests for the binary component stream: golden bytes for each rule the writer follows, round
 * trips through writer and reader, the wider set of forms the reader accepts, the messages that
 * broken input raises, and cleanup after a failed read. It also covers bounded nesting, the 80-bit
 * extended conversion, the text form and macro expansion over component trees. The helpers B, S,
 * T, Le and ObjData build the expected streams byte by byte, so each case lists its records in the
 * order they are written. Cases that read components by class name use the Registered fixture,
 * which calls Register once per suite.
 */
#include "core/ComponentStream.h"

#include "core/ComponentMacros.h"
#include "core/ComponentText.h"
#include "core/Extended80.h"
#include "core/Format.h"
#include "core/Mcrstr.h"
#include "tests/core/ComponentSamples.h"
#include "tests/core/MacroFrameFixture.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>

using namespace Samples;

namespace {

// Each int is cut to its low byte, so 0xFF and -1 give the same byte.
QByteArray B(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(b));
    return out;
}

// A short string: length byte and bytes.
QByteArray S(const QByteArray& text)
{
    // The length byte is the size cut to 8 bits, so this only fits texts of up to 255 bytes.
    return char(text.size()) + text;
}

QByteArray T(TValueType type)
{
    // One byte holding the value type's numeric code.
    return QByteArray(1, char(type));
}

// The n low-order bytes of v, least significant first; Le(300, 4) gives 2C 01 00 00, and
// Le(uint64_t(-300), 2) gives D4 FE.
QByteArray Le(uint64_t v, int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out.append(char(v >> (8 * i)));
    return out;
}

// The component data of a TObj with the given property records (Flag,
// having no default, is always there).
QByteArray ObjData(const QByteArray& records, const QByteArray& name = {})
{
    // The signature, the class name and the component name, then the records, then two zero bytes:
    // the first ends the property list and the second ends the child list.
    return "TPF0" + S("TObj") + S(name) + records + B({0, 0});
}

// Flag has no default, so it is always written, and false is its value on a fresh TObj.
const QByteArray kFlag = S("Flag") + T(TValueType::False);

struct Registered : ::testing::Test {
    // Registration is done once for the suite, before any case reads a class by name.
    static void SetUpTestSuite() { Register(); }
};

// ---------------------------------------------------------------------------
// Writing: one case per rule of what is written, and how.

struct WriteCase {
    // Printed with a failing case to name it.
    const char* what;
    // Changes a fresh TObj away from its defaults.
    std::function<void(TObj&)> set;
    // The expected property records, without the header or the closing zero bytes.
    QByteArray records;
};

TEST(ComponentWrite, GoldenRecords)
{
    // Records follow the property order, so Tag comes before Flag. Integers take the smallest type
    // that holds them: -128 and 127 fit int8 (type 2), 128 and -129 need int16 (type 3, for
    // example 7F FF is -129). 1.5 as extended is significand C0 followed by exponent 3FFF. Hidden
    // is written only when Count makes its stored condition true, and a wide string counts UTF-16
    // units, so a and あ give 61 00 42 30.
    const WriteCase cases[] = {
        {"all defaults: only the property without default", [](TObj&) {}, kFlag},
        {"Tag 0 is not written, 5 is", [](TObj& o) { o.SetTag(5); }, S("Tag") + B({2, 5}) + kFlag},
        {"Boolean without default, true", [](TObj& o) { o.Flag = true; }, S("Flag") + T(TValueType::True)},
        {"Boolean differing from its default", [](TObj& o) { o.Enabled = false; },
         kFlag + S("Enabled") + T(TValueType::False)},
        {"enumeration as identifier", [](TObj& o) { o.Kind = TKind::skEllipse; },
         kFlag + S("Kind") + T(TValueType::Ident) + S("skEllipse")},
        {"set in ascending order", [](TObj& o) { o.Style = 8 | 1; },
         kFlag + S("Style") + T(TValueType::Set) + S("fsBold") + S("fsStrikeOut") + B({0})},
        {"127 is int8", [](TObj& o) { o.Count = 127; }, kFlag + S("Count") + B({2, 0x7F})},
        {"128 is int16", [](TObj& o) { o.Count = 128; }, kFlag + S("Count") + B({3, 0x80, 0})},
        {"-129 is int16", [](TObj& o) { o.Count = -129; }, kFlag + S("Count") + B({3, 0x7F, 0xFF})},
        {"-128 is int8", [](TObj& o) { o.Count = -128; }, kFlag + S("Count") + B({2, 0x80})},
        {"40000 is int32", [](TObj& o) { o.Count = 40000; }, kFlag + S("Count") + B({4, 0x40, 0x9C, 0, 0})},
        {"stored condition true", [](TObj& o) { o.Count = 1; o.Hidden = 2; },
         kFlag + S("Count") + B({2, 1}) + S("Hidden") + B({2, 2})},
        {"stored condition false", [](TObj& o) { o.Hidden = 2; o.Note = QStringLiteral("n"); }, kFlag},
        {"float as extended", [](TObj& o) { o.Ratio = 1.5; },
         kFlag + S("Ratio") + B({5, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F})},
        {"negative float", [](TObj& o) { o.Ratio = -2; },
         kFlag + S("Ratio") + B({5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0})},
        {"a date-time of 0 is not written", [](TObj& o) { o.When = 0; }, kFlag},
        {"a date-time of 1 is", [](TObj& o) { o.When = 1; },
         kFlag + S("When") + B({5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F})},
        {"short string", [](TObj& o) { o.Text = QStringLiteral("abc"); }, kFlag + S("Text") + B({6}) + S("abc")},
        {"text in code page 932", [](TObj& o) { o.Text = QStringLiteral("あ～"); },
         kFlag + S("Text") + B({6, 4, 0x82, 0xA0, 0x81, 0x60})},
        {"255 bytes is still a string", [](TObj& o) { o.Text = QString(255, u'x'); },
         kFlag + S("Text") + B({6, 255}) + QByteArray(255, 'x')},
        {"300 bytes is a long string", [](TObj& o) { o.Text = QString(300, u'x'); },
         kFlag + S("Text") + B({12}) + Le(300, 4) + QByteArray(300, 'x')},
        {"wide string in UTF-16 units", [](TObj& o) { o.Wide = QStringLiteral("aあ"); },
         kFlag + S("Wide") + B({18, 2, 0, 0, 0, 'a', 0, 0x42, 0x30})},
        {"64-bit integer that fits in 32 bits", [](TObj& o) { o.Big = -70000; },
         kFlag + S("Big") + B({4}) + Le(uint64_t(-70000), 4)},
        {"64-bit integer", [](TObj& o) { o.Big = 5000000000; }, kFlag + S("Big") + B({19}) + Le(5000000000, 8)},
        {"character", [](TObj& o) { o.Letter = 'z'; }, kFlag + S("Letter") + B({6, 1, 'z'})},
        {"colour with a name", [](TObj& o) { o.Color = 0x0000FF; }, kFlag + S("Color") + B({7}) + S("clRed")},
        {"system colour", [](TObj& o) { o.Color = 0x8000000F; },
         kFlag + S("Color") + B({7}) + S("clBtnFace")},
        {"colour without a name", [](TObj& o) { o.Color = 0x123456; },
         kFlag + S("Color") + B({4, 0x56, 0x34, 0x12, 0})},
        {"read-only property is never written", [](TObj& o) { o.Fixed = 9; }, kFlag},
        {"nested object as dotted names", [](TObj& o) { o.Grid.Size = 3; o.Grid.Visible = true; },
         kFlag + S("Grid.Size") + B({2, 3}) + S("Grid.Visible") + B({9})},
        {"event handler by name", [](TObj& o) { o.OnClick = QStringLiteral("Button1Click"); },
         kFlag + S("OnClick") + B({7}) + S("Button1Click")},
        {"binary defined property after the published ones",
         [](TObj& o) { o.Points = {1, 258}; o.Count = 2; },
         kFlag + S("Count") + B({2, 2}) + S("Points") + B({10, 8, 0, 0, 0, 1, 0, 0, 0, 2, 1, 0, 0})},
    };
    // Each case starts from a fresh TObj, and both sides are compared as hex so that a failure
    // shows the differing bytes.
    for (const WriteCase& c : cases) {
        TObj obj;
        c.set(obj);
        EXPECT_EQ(WriteComponentData(obj).toHex(' '), ObjData(c.records).toHex(' ')) << c.what;
    }
}

TEST(ComponentWrite, FontStringsPictureCollection)
{
    TRich rich;
    rich.Font.SetName(QStringLiteral("Arial"));
    // Height -12 fits int8 as F4, and a style set with no elements is type 11 followed at once by
    // the ending zero.
    QByteArray fontRecords = S("Font.Charset") + B({7}) + S("DEFAULT_CHARSET") + S("Font.Color") + B({7}) +
                             S("clWindowText") + S("Font.Height") + B({2, 0xF4}) + S("Font.Name") + B({6}) +
                             S("Arial") + S("Font.Style") + B({11, 0});
    // Defaults: the font is always there, an empty collection is 14 then 0,
    // an empty string list and an empty picture are left out.
    EXPECT_EQ(WriteComponentData(rich).toHex(' '),
              ("TPF0" + S("TRich") + S("") + fontRecords + S("Items") + B({14, 0}) + B({0, 0})).toHex(' '));

    // Each change moves a font property off its default: Pitch now appears, and Height -300 needs
    // int16.
    rich.Font.SetCharset(SHIFTJIS_CHARSET);
    rich.Font.SetPitch(TFontPitch::fpFixed);
    rich.Font.SetStyle(fsBold | fsItalic);
    rich.Font.SetHeight(-300);
    rich.Lines.SetLines({QStringLiteral("a"), QString()});
    rich.Picture.SetGraphic("TPNGImage", "\x89PNG");
    rich.Items.Add()->Value = 1;
    rich.Items.Add()->Caption = QStringLiteral("x");
    fontRecords = S("Font.Charset") + B({7}) + S("SHIFTJIS_CHARSET") + S("Font.Color") + B({7}) + S("clWindowText") +
                  S("Font.Height") + B({3}) + Le(uint64_t(-300), 2) + S("Font.Name") + B({6}) + S("Arial") +
                  S("Font.Pitch") + B({7}) + S("fpFixed") + S("Font.Style") + B({11}) + S("fsBold") + S("fsItalic") +
                  B({0});
    // Lines.Strings is a list (1) of two strings ending with 0. Picture.Data is 14 bytes: the
    // class name with its length byte (10) plus the 4 image bytes. Items is type 14; each item
    // opens with 1 and closes with 0, and a final 0 ends the collection.
    const QByteArray expected = "TPF0" + S("TRich") + S("") + fontRecords +                              //
                                S("Lines.Strings") + B({1, 6, 1, 'a', 6, 0, 0}) +                       //
                                S("Picture.Data") + B({10}) + Le(14, 4) + S("TPNGImage") + "\x89PNG" +  //
                                S("Items") + B({14, 1}) + S("Value") + B({2, 1, 0}) +                   //
                                B({1}) + S("Caption") + B({6}) + S("x") + B({0, 0}) +                   //
                                B({0, 0});
    EXPECT_EQ(WriteComponentData(rich).toHex(' '), expected.toHex(' '));
}

TEST(ComponentWrite, ResourceHeader)
{
    TObj obj;
    const QByteArray data = WriteComponentData(obj);
    const QByteArray res = WriteComponentRes(QStringLiteral("Info"), obj);
    // The resource header is FF, type 10 as 16 bits, the name in upper case ending with a zero
    // byte, the flags 30 10, then the data size as 4 bytes.
    EXPECT_EQ(res.toHex(' '), (B({0xFF, 10, 0}) + "INFO" + B({0, 0x30, 0x10}) + Le(uint64_t(data.size()), 4) + data)
                                  .toHex(' '));

    // A 70-character name is cut to 63; only ASCII letters change case.
    const QString longName = QString(60, u'a') + QStringLiteral("1b_cdefghij");
    // 63 name bytes plus the terminator fill 64 bytes after the first three.
    const QByteArray cut = WriteComponentRes(longName, obj);
    EXPECT_EQ(cut.mid(3, 64), QByteArray(60, 'A') + "1B_" + B({0}));
    // Returns the header length: 3 leading bytes, 64 for the name, 2 flag bytes and 4 size bytes.
    EXPECT_EQ(ReadComponentResHeader(cut), 3 + 64 + 6);

    // The sniff tools use: the name of a complete header, nothing otherwise.
    EXPECT_EQ(ComponentResName(res), QByteArrayLiteral("INFO"));
    // Keeps the name terminator plus 5 bytes, which is the flags and only 3 of the 4 size bytes.
    EXPECT_FALSE(ComponentResName(res.left(res.indexOf('\0') + 6)).has_value());  // flags and size cut short
    EXPECT_FALSE(ComponentResName(data).has_value());
    // Resource type 11 instead of 10 is not a component resource, so no name is given.
    EXPECT_FALSE(ComponentResName(B({0xFF, 11, 0}) + "INFO" + B({0, 0x30, 0x10, 0, 0, 0, 0})).has_value());
    // Accepts both a full resource and bare component data, but not other file contents.
    EXPECT_TRUE(StartsWithComponentData(res));
    EXPECT_TRUE(StartsWithComponentData(data));
    EXPECT_FALSE(StartsWithComponentData(QByteArrayLiteral("\x89PNG")));

    // Through a device: positioned after the data, both ways.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    buffer.write("xy");
    // Writing to a device appends at its position, after the two bytes already in the buffer.
    WriteComponentRes(buffer, QStringLiteral("A"), obj);
    WriteComponentRes(buffer, QStringLiteral("B"), obj);
    // Each resource with a one-character name has an 11-byte header: 3, then 2 for the name, 2 for
    // the flags and 4 for the size.
    EXPECT_EQ(buffer.pos(), 2 + 2 * (11 + data.size()));
    buffer.seek(2);
    TObj first;
    ReadComponentRes(buffer, &first);
    // Reading one resource from offset 2 stops at its end, which is where the second one begins.
    EXPECT_EQ(buffer.pos(), 2 + 11 + data.size());
}

TEST(ComponentWrite, UnwritableValuesFail)
{
    const std::function<void(TObj&)> cases[] = {
        [](TObj& o) { o.Kind = TKind(7); },  // no such element
        [](TObj& o) { o.Letter = 300; },     // not a byte
        [](TObj& o) { o.Style = 64; },       // no such element
    };
    // Each value is outside what the property can be written as.
    for (const auto& set : cases) {
        TObj obj;
        set(obj);
        try {
            (void)WriteComponentData(obj);
            ADD_FAILURE() << "written";
        } catch (const EWriteError& e) {
            // Every unwritable value raises EWriteError with the same message.
            EXPECT_EQ(e.message(), QStringLiteral("ストリームへの書き込みエラー"));
        }
    }
}

// ---------------------------------------------------------------------------
// Reading

TEST_F(Registered, RoundTripOfEveryKind)
{
    TObj obj;
    obj.SetName(QStringLiteral("Root"));
    obj.SetTag(-5);
    obj.Flag = true;
    obj.Enabled = false;
    obj.Kind = TKind::skRound;
    obj.Style = 2 | 4;
    obj.Count = 40001;
    obj.Hidden = 17;
    obj.Ratio = 1.0 / 3.0;
    obj.When = -1.25;
    obj.Text = QStringLiteral("日本語テキスト～－\\ and ASCII ①");
    obj.Wide = QStringLiteral("wide 𠮷 text");
    obj.Big = -5000000000;
    obj.Letter = 0xE0;
    obj.Color = 0x80000018;
    obj.Grid.Size = 40;
    obj.OnClick = QStringLiteral("Handler");
    obj.Points = {-1, 0, 1, 1 << 30};
    obj.Link = &obj;

    // Sets every property kind to a non-default value before writing.
    const QByteArray res = WriteComponentRes(QStringLiteral("DATA"), obj);
    std::unique_ptr<TComponent> read = ReadComponentRes(res, nullptr);
    auto* back = dynamic_cast<TObj*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Name(), QStringLiteral("Root"));
    EXPECT_EQ(back->Tag(), -5);
    EXPECT_TRUE(back->Flag);
    EXPECT_FALSE(back->Enabled);
    EXPECT_EQ(back->Kind, TKind::skRound);
    EXPECT_EQ(back->Style, 6);
    EXPECT_EQ(back->Count, 40001);
    EXPECT_EQ(back->Hidden, 17);
    EXPECT_EQ(back->Ratio, 1.0 / 3.0);
    EXPECT_EQ(back->When, -1.25);
    EXPECT_EQ(back->Text, obj.Text);
    EXPECT_EQ(back->Wide, obj.Wide);
    EXPECT_EQ(back->Big, -5000000000);
    EXPECT_EQ(back->Letter, 0xE0);
    EXPECT_EQ(back->Color, 0x80000018u);
    EXPECT_EQ(back->Grid.Size, 40);
    EXPECT_EQ(back->OnClick, QStringLiteral("Handler"));
    EXPECT_EQ(back->Points, obj.Points);
    // A reference to the root itself resolves to the newly created root, not to obj.
    EXPECT_EQ(back->Link, back);
    // The loaded notification reaches the new root exactly once per read.
    EXPECT_EQ(back->LoadedCalls, 1);
    // Writing what was read gives the same bytes, so nothing was lost or reordered.
    EXPECT_EQ(WriteComponentRes(QStringLiteral("DATA"), *back), res);

    TRich rich;
    rich.Font.SetCharset(SHIFTJIS_CHARSET);
    rich.Font.SetStyle(fsUnderline);
    rich.Font.SetColor(0x102030);
    rich.Lines.SetLines({QStringLiteral("一行目"), QString(), QStringLiteral("$(x)")});
    rich.Picture.SetGraphic("TBitmap", QByteArray(300, '\x01'));
    rich.Items.Add()->Value = 3;
    rich.Items.Add()->Caption = QStringLiteral("二");
    rich.Caption = QStringLiteral("見出し");
    TRich richBack;
    // This item must be dropped, because the collection read from the stream replaces the existing
    // items.
    richBack.Items.Add();  // replaced by what was read
    ReadComponentRes(WriteComponentRes(QStringLiteral("R"), rich), &richBack);
    EXPECT_EQ(richBack.Font, rich.Font);
    EXPECT_EQ(richBack.Lines, rich.Lines);
    EXPECT_EQ(richBack.Picture, rich.Picture);
    ASSERT_EQ(richBack.Items.Count(), 2);
    EXPECT_EQ(richBack.Items.At(0)->Value, 3);
    EXPECT_EQ(richBack.Items.At(1)->Caption, QStringLiteral("二"));
    EXPECT_EQ(richBack.Caption, rich.Caption);
}

TEST_F(Registered, AnOwnerMayPruneItsCollectionWhenItIsLoaded)
{
    TPruned pruned;
    for (int value : {1, -2, 3, -4})
        pruned.Items.Add()->Value = value;
    TItem::loadedCalls = 0;
    // All four items are read, then the owner drops those with negative values when it is loaded.
    const auto back = RootAs<TPruned>(ReadComponentRes(WriteComponentRes(QStringLiteral("P"), pruned), nullptr));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Items.Count(), 2);
    EXPECT_EQ(back->Items.At(0)->Value, 1);
    EXPECT_EQ(back->Items.At(1)->Value, 3);
    // Every item, including the two later removed, was notified before the owner pruned them.
    EXPECT_EQ(TItem::loadedCalls, 4);  // every item heard before its owner pruned
}

TEST_F(Registered, TextInTheCodePageOfItsFont)
{
    // Greek text under a Greek font is stored in code page 1253; the same
    // stream read as a whole brings it back.
    TRich rich;
    // A charset of 161 makes Caption be written in code page 1253.
    rich.Font.SetCharset(161);
    rich.Caption = QStringLiteral("αβγ");
    const QByteArray data = WriteComponentData(rich);
    // In that code page αβγ is the three bytes E1 E2 E3 after the string type and length.
    EXPECT_TRUE(data.contains(S("Caption") + B({6, 3, 0xE1, 0xE2, 0xE3})));
    TRich back;
    ReadComponentData(data, &back);
    EXPECT_EQ(back.Caption, QStringLiteral("αβγ"));
}

TEST_F(Registered, ChildrenReferencesAndAdoption)
{
    TObj root;
    root.SetName(QStringLiteral("Form"));
    auto* a = static_cast<TKid*>(root.InsertComponent(std::make_unique<TKid>()));
    auto* b = static_cast<TKid*>(root.InsertComponent(std::make_unique<TKid>()));
    auto* c = static_cast<TKid*>(root.InsertComponent(std::make_unique<TKid>()));
    a->SetName(QStringLiteral("A"));
    b->SetName(QStringLiteral("Helper"));
    c->SetName(QStringLiteral("C"));
    a->Value = 1;
    b->Value = 2;
    c->Value = 3;
    // c is listed among b's children, so it is written inside b's object, but root still owns it.
    b->Kids = {c};  // c is a grandchild in the stream
    root.Kids = {b, a};
    a->Buddy = c;     // a forward reference
    // This reference is written as Owner, not by the root's name.
    c->Buddy = &root;  // "Owner"
    root.Link = b;

    const QByteArray data = WriteComponentData(root);
    // References to components are written by name, and a forward reference is resolved once
    // everything is read.
    EXPECT_TRUE(data.contains(S("Buddy") + B({7}) + S("C")));
    EXPECT_TRUE(data.contains(S("Buddy") + B({7}) + S("Owner")));

    TObj back;
    ReadComponentData(data, &back);
    // All three read components, grandchild included, are owned by the root.
    ASSERT_EQ(back.ComponentCount(), 3);  // the root owns every component read
    // Adopted lists only the root's direct children from the stream, in stream order: b, then a.
    ASSERT_EQ(back.Adopted.size(), 2u);
    auto* b2 = static_cast<TKid*>(back.Adopted[0]);
    auto* a2 = static_cast<TKid*>(back.Adopted[1]);
    EXPECT_EQ(b2->Name(), QStringLiteral("Helper"));
    // A child whose name matches a field of the root is also stored in that field.
    EXPECT_EQ(back.Helper, b2);  // the root's field of that name
    EXPECT_EQ(a2->Value, 1);
    ASSERT_EQ(b2->Kids.size(), 1u);
    auto* c2 = static_cast<TKid*>(b2->Kids[0]);
    EXPECT_EQ(c2->Value, 3);
    EXPECT_EQ(c2->Owner(), &back);
    EXPECT_EQ(a2->Buddy, c2);
    EXPECT_EQ(c2->Buddy, &back);
    EXPECT_EQ(back.Link, b2);
    // Writing the read tree gives the same bytes, so children, order and references all survived.
    EXPECT_EQ(WriteComponentData(back), data);
}

TEST_F(Registered, ReaderAcceptsEveryWrittenForm)
{
    struct Case {
        const char* what;
        QByteArray records;
        std::function<bool(const TObj&)> check;
    };
    const Case cases[] = {
        {"int16 for a small integer", S("Count") + B({3, 5, 0}), [](const TObj& o) { return o.Count == 5; }},
        {"int32 for a small integer", S("Count") + B({4, 0xFF, 0xFF, 0xFF, 0xFF}),
         [](const TObj& o) { return o.Count == -1; }},
        {"colour name, any case", S("Color") + B({7}) + S("CLRED"), [](const TObj& o) { return o.Color == 0xFF; }},
        {"integer for a colour", S("Color") + B({2, 0}), [](const TObj& o) { return o.Color == 0; }},
        {"integer for a float", S("Ratio") + B({3, 0x10, 0x27}), [](const TObj& o) { return o.Ratio == 10000; }},
        {"single for a float", S("Ratio") + B({15, 0, 0, 0xC0, 0x3F}), [](const TObj& o) { return o.Ratio == 1.5; }},
        {"date for a float", S("When") + B({17}) + Le(std::bit_cast<uint64_t>(2.5), 8),
         [](const TObj& o) { return o.When == 2.5; }},
        {"currency for a float", S("Ratio") + B({16}) + Le(25000, 8), [](const TObj& o) { return o.Ratio == 2.5; }},
        {"long string for a string", S("Text") + B({12, 2, 0, 0, 0, 'h', 'i'}),
         [](const TObj& o) { return o.Text == QStringLiteral("hi"); }},
        {"wide string for a string", S("Text") + B({18, 1, 0, 0, 0, 0x42, 0x30}),
         [](const TObj& o) { return o.Text == QStringLiteral("あ"); }},
        {"string for a wide string", S("Wide") + B({6, 2, 0x82, 0xA0}),
         [](const TObj& o) { return o.Wide == QStringLiteral("あ"); }},
        {"int8 for a 64-bit integer", S("Big") + B({2, 0xFE}), [](const TObj& o) { return o.Big == -2; }},
        {"identifier for a Boolean", S("Flag") + B({7}) + S("True"), [](const TObj& o) { return o.Flag; }},
        {"property names in any case", S("cOUNT") + B({2, 9}), [](const TObj& o) { return o.Count == 9; }},
        {"nil for a reference", S("Link") + B({13}), [](const TObj& o) { return o.Link == nullptr; }},
        {"an unresolved reference stays nil", S("Link") + B({7}) + S("Elsewhere.Thing"),
         [](const TObj& o) { return o.Link == nullptr; }},
        {"nil for a nested object leaves it", S("Grid") + B({13}) + S("Grid.Size") + B({2, 4}),
         [](const TObj& o) { return o.Grid.Size == 4; }},
        {"empty set", S("Style") + B({11, 0}), [](const TObj& o) { return o.Style == 0; }},
        {"a nested object's records out of order, in any case, around the owner's",
         S("Grid.Visible") + B({9}) + S("Count") + B({2, 3}) + S("grid.SIZE") + B({2, 4}) + S("Grid.Visible") +
             B({8}) + S("Grid.Size") + B({2, 5}),
         [](const TObj& o) { return o.Count == 3 && o.Grid.Size == 5 && !o.Grid.Visible; }},
    };
    for (const Case& c : cases) {
        TObj obj;
        // Style starts as non-empty so that the empty-set case shows a set record clears it.
        obj.Style = 1;
        try {
            // Each record list is wrapped by ObjData; any exception fails the case with its
            // message instead of ending the loop.
            ReadComponentData(ObjData(c.records), &obj);
            EXPECT_TRUE(c.check(obj)) << c.what;
        } catch (const Exception& e) {
            ADD_FAILURE() << c.what << ": " << e.what();
        }
    }

    // A prefix byte before a child, with a position integer after it.
    const QByteArray data = "TPF0" + S("TObj") + S("") + B({0}) + B({0xF2, 2, 4}) + S("TKid") + S("K") + S("Value") +
                            B({2, 6, 0, 0, 0});
    // The F2 byte flags the child and the int8 4 after it is its position. The final zeros end the
    // child's properties, its children and the root's children.
    TObj root;
    ReadComponentData(data, &root);
    ASSERT_EQ(root.Adopted.size(), 1u);
    EXPECT_EQ(static_cast<TKid*>(root.Adopted[0])->Value, 6);

    // A collection item may carry an index in front.
    TRich rich;
    // The 2, 9 before the item is an int8 index of 9; the four trailing zeros end the item, the
    // collection, the root's properties and its children.
    ReadComponentData("TPF0" + S("TRich") + S("") + S("Items") + B({14, 2, 9, 1}) + S("Value") + B({2, 8, 0, 0, 0, 0}),
                      &rich);
    ASSERT_EQ(rich.Items.Count(), 1);
    EXPECT_EQ(rich.Items.At(0)->Value, 8);

    // A second record of the same collection replaces the first one's items;
    // only the items that stay are told that loading has finished.
    TItem::loadedCalls = 0;
    // Two empty items (1 then 0 for each) and the collection's closing 0.
    const QByteArray twoItems = B({14, 1, 0, 1, 0, 0});
    const QByteArray oneItem = B({14, 1}) + S("Value") + B({2, 5, 0, 0});
    ReadComponentData("TPF0" + S("TRich") + S("") + S("Items") + twoItems + S("Items") + oneItem + B({0, 0}), &rich);
    ASSERT_EQ(rich.Items.Count(), 1);
    EXPECT_EQ(rich.Items.At(0)->Value, 5);
    // Only the single item from the second record is notified, not the two it replaced.
    EXPECT_EQ(TItem::loadedCalls, 1);
}

TEST_F(Registered, RootNameAndRegistry)
{
    TStreamOptions options;
    options.nameInUse = [](const QString& name) {
        // Main and Main_1 count as taken, so reading a root named Main gives it Main_2.
        return name == QStringLiteral("Main") || name == QStringLiteral("Main_1");
    };
    TObj obj;
    ReadComponentData(ObjData(kFlag, "Main"), &obj, options);
    EXPECT_EQ(obj.Name(), QStringLiteral("Main_2"));

    // A class in another namespace may be stored under the same name.
    Other::TObj other;
    other.Count = 3;
    // Written under its bare class name, with Count as int8 3 and its own property set.
    EXPECT_EQ(WriteComponentData(other), "TPF0" + S("TObj") + S("") + S("Count") + B({2, 3, 0, 0}));

    // Registering a class registers its ancestors; names match in any case.
    EXPECT_EQ(FindClass("tobj"), &TObj::StaticClass());
    EXPECT_EQ(FindClass("TComponent"), &TComponent::StaticClass());
    EXPECT_EQ(FindClass("TNothing"), nullptr);

    // The label-object reader's hook creates children instead of the registry.
    QStringList asked;
    TStreamOptions hook;
    hook.createComponent = [&](const QString& className) -> std::unique_ptr<TComponent> {
        asked << className;
        // Returning null for other classes; here only TDesigned is asked for, and the result is a
        // TKid.
        return className == QStringLiteral("TDesigned") ? std::make_unique<TKid>() : nullptr;
    };
    TObj root;
    ReadComponentData("TPF0" + S("TObj") + S("") + B({0}) + S("TDesigned") + S("") + B({0, 0, 0}), &root, hook);
    EXPECT_EQ(asked, QStringList{QStringLiteral("TDesigned")});
    EXPECT_EQ(root.Adopted.size(), 1u);
}

// ---------------------------------------------------------------------------
// Failures

TEST_F(Registered, FailuresCarryTheirMessages)
{
    // The header gives the name X and a data size of zero.
    const QByteArray header = B({0xFF, 10, 0, 'X', 0, 0x30, 0x10, 0, 0, 0, 0});
    struct Case {
        const char* what;
        QByteArray stream;  // with resource header
        QString message;
    };
    const QString format = QStringLiteral("不正なストリーム フォーマット");
    const QString value = QStringLiteral("不正なプロパティの値です");
    const QString readError = QStringLiteral("ストリームからの読み込みエラー");
    // Header checks fail with the format message, unknown or non-component classes name the class,
    // and wrong types or values fail with the value message. Length fields that run past the end,
    // and streams cut short, fail with the read-error message. In the colour case, 0x13 differs
    // from '3' only in the 0x20 bit, so only letters may be matched without case.
    const Case cases[] = {
        {"first byte", B({0xFE, 10, 0, 0, 0x30, 0x10, 0, 0, 0, 0}) + ObjData(kFlag), format},
        {"resource type", B({0xFF, 11, 0, 0, 0x30, 0x10, 0, 0, 0, 0}) + ObjData(kFlag), format},
        {"signature", header + "TPF1" + ObjData(kFlag).mid(4), format},
        {"unknown class", header + "TPF0" + S("TNope") + S("") + B({0, 0}), QStringLiteral("クラス TNope が見つかりません")},
        {"unknown child class", header + "TPF0" + S("TObj") + S("") + B({0}) + S("TGone") + S("") + B({0, 0, 0}),
         QStringLiteral("クラス TGone が見つかりません")},
        {"non-component class", header + "TPF0" + S("TObj") + S("") + B({0}) + S("TFont") + S("") + B({0, 0, 0}),
         QStringLiteral("クラス TFont が見つかりません")},
        {"unknown property", header + ObjData(S("Missing") + B({2, 1})), QStringLiteral("プロパティが存在しません")},
        {"unknown nested property", header + ObjData(S("Grid.Missing") + B({2, 1})),
         QStringLiteral("プロパティが存在しません")},
        {"extended for an integer", header + ObjData(S("Count") + B({5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F})), value},
        {"int64 for an integer", header + ObjData(S("Count") + B({19}) + Le(1, 8)), value},
        {"unknown colour name", header + ObjData(S("Color") + B({7}) + S("clPink")), value},
        {"colour name off by a case bit outside the letters", header + ObjData(S("Color") + B({7}) + S("cl\x13" "DLight")),
         value},
        {"identifier for a plain integer", header + ObjData(S("Count") + B({7}) + S("clRed")), value},
        {"unknown enumeration element", header + ObjData(S("Kind") + B({7}) + S("skStar")), value},
        {"unknown set element", header + ObjData(S("Style") + B({11}) + S("fsShadow") + B({0})), value},
        {"string for a Boolean", header + ObjData(S("Flag") + B({6, 0})), value},
        {"two characters for a character", header + ObjData(S("Letter") + B({6, 2, 'a', 'b'})), value},
        {"integer for a string", header + ObjData(S("Text") + B({2, 1})), value},
        {"string for a binary property", header + ObjData(S("Points") + B({6, 0})), value},
        {"collection for a nested object", header + ObjData(S("Grid") + B({14, 0})), value},
        {"unknown value type", header + ObjData(S("Count") + B({40})), value},
        {"path through an integer", header + ObjData(S("Count.Size") + B({2, 1})),
         QStringLiteral("不正なプロパティのパスです")},
        {"read-only property", header + ObjData(S("Fixed") + B({2, 1})), QStringLiteral("プロパティは書き込み禁止です")},
        {"long string longer than the stream", header + ObjData(S("Text") + B({12, 0xFF, 0xFF, 0xFF, 0x7F})),
         readError},
        {"wide string longer than the stream", header + ObjData(S("Wide") + B({18, 0xFF, 0xFF, 0xFF, 0xFF})),
         readError},
        {"binary longer than the stream", header + ObjData(S("Points") + B({10, 0, 0, 0, 0x80})), readError},
        {"no end of children", header + "TPF0" + S("TObj") + S("") + kFlag + B({0}), readError},
        {"header without name terminator", B({0xFF, 10, 0, 'A', 'B'}), readError},
        {"empty", QByteArray(), readError},
    };
    // Only EReadError and EClassNotFound are caught; any other exception escapes and fails the
    // test.
    for (const Case& c : cases) {
        try {
            std::unique_ptr<TComponent> root = ReadComponentRes(c.stream, nullptr);
            ADD_FAILURE() << c.what << ": read without failure";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.message(), c.message) << c.what;
        } catch (const EClassNotFound& e) {
            EXPECT_EQ(e.message(), c.message) << c.what;
        }
    }
}

TEST_F(Registered, EveryTruncationFailsAsAReadError)
{
    TObj root;
    root.Text = QStringLiteral("text");
    root.Ratio = 2;
    root.Points = {1};
    auto* kid = static_cast<TKid*>(root.InsertComponent(std::make_unique<TKid>()));
    kid->Value = 1;
    root.Kids = {kid};
    // The stream includes a string, an extended value, binary data and a child, so the cuts land
    // inside each kind of value.
    const QByteArray full = WriteComponentRes(QStringLiteral("T"), root);
    // Every proper prefix, including the empty one, must fail with the read-error message.
    for (qsizetype n = 0; n < full.size(); ++n) {
        try {
            (void)ReadComponentRes(full.left(n), nullptr);
            ADD_FAILURE() << "prefix of " << n << " bytes was read";
        } catch (const EReadError& e) {
            ASSERT_EQ(e.message(), QStringLiteral("ストリームからの読み込みエラー")) << n;
        }
    }
    // alive counts the TKid objects that still exist: only root's own child is left, so every
    // failed read freed the children it had made.
    EXPECT_EQ(TKid::alive, 1);  // only the original's child
}

TEST_F(Registered, FailedReadFreesWhatItCreated)
{
    // Two good children, then a bad property in the third. The first one is
    // named like a field of the root, which must not keep pointing at it.
    const QByteArray data = "TPF0" + S("TObj") + S("") + B({0}) +             //
                            S("TKid") + S("Helper") + B({0}) + S("TKid") + S("") + B({0, 0}) + B({0}) +  //
                            S("TKid") + S("C") + S("Bogus") + B({2, 1, 0, 0}) + B({0});
    TObj instance;
    EXPECT_THROW(ReadComponentData(data, &instance), EReadError);
    // After the failure the instance is as it was before: no owned components, no Helper field, no
    // adopted children and no loaded call.
    EXPECT_EQ(instance.ComponentCount(), 0);
    EXPECT_EQ(instance.Helper, nullptr);
    EXPECT_TRUE(instance.Adopted.empty());
    EXPECT_EQ(instance.LoadedCalls, 0);
    EXPECT_EQ(TKid::alive, 0);

    // Reading with no instance also frees everything it created.
    EXPECT_THROW((void)ReadComponentData(data, nullptr), EReadError);
    EXPECT_EQ(TKid::alive, 0);
}

TEST_F(Registered, NestingIsBounded)
{
    // Children nested far deeper than any real file, and a deep list.
    QByteArray deep = "TPF0" + S("TKid") + S("") + B({0});
    // 5000 nested children with no closing bytes; the depth limit must reject this with the format
    // message before the data runs out.
    for (int i = 0; i < 5000; ++i)
        deep += S("TKid") + S("") + B({0});
    try {
        (void)ReadComponentData(deep, nullptr);
        ADD_FAILURE() << "read";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("不正なストリーム フォーマット"));
    }
    EXPECT_EQ(TKid::alive, 0);

    TRich rich;
    // 5000 list-begin bytes nest lists as deep; both the reader and the text converter must fail.
    const QByteArray lists = "TPF0" + S("TRich") + S("") + S("Lines.Strings") + QByteArray(5000, '\x01');
    EXPECT_THROW(ReadComponentData(lists, &rich), EReadError);
    EXPECT_THROW(ObjectBinaryToText(lists), EReadError);
}

// ---------------------------------------------------------------------------
// 80-bit extended

TEST(Extended80, EveryDoubleSurvives)
{
    const double cases[] = {0.0,
                            -0.0,
                            1.0,
                            -1.5,
                            1.0 / 3.0,
                            0.1,
                            1e300,
                            -1e-300,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::denorm_min(),
                            -std::numeric_limits<double>::denorm_min() * 12345,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
    for (double v : cases) {
        // The bits are compared, so the sign of zero, subnormals and infinities must come back
        // exactly.
        const double back = Extended80::ToDouble(Extended80::FromDouble(v));
        EXPECT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(v)) << v;
    }
    // Only NaN-ness is checked, not the payload.
    EXPECT_TRUE(std::isnan(Extended80::ToDouble(Extended80::FromDouble(std::nan("")))));

    // Known encodings.
    const Extended80::Bytes one{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
    EXPECT_EQ(Extended80::FromDouble(1.0), one);
    // 2^-1074 is stored normalised in extended form: exponent 3FFF minus 1074 is 3BCD.
    const Extended80::Bytes minSub{0, 0, 0, 0, 0, 0, 0, 0x80, 0xCD, 0x3B};  // 2^-1074
    EXPECT_EQ(Extended80::FromDouble(std::numeric_limits<double>::denorm_min()), minSub);
}

TEST(Extended80, RoundsToNearestEven)
{
    // Significand bits below the 53 a double keeps decide the rounding.
    auto ext = [](uint64_t significand, int exponent) {
        Extended80::Bytes b{};
        for (int i = 0; i < 8; ++i)
            b[size_t(i)] = uint8_t(significand >> (8 * i));
        b[8] = uint8_t(exponent);
        b[9] = uint8_t(exponent >> 8);
        return Extended80::ToDouble(b);
    };
    // The explicit integer bit, so one on its own means 1.0 at exponent 3FFF.
    const uint64_t one = uint64_t(1) << 63;
    const double ulp = std::ldexp(1.0, -52);
    struct Case {
        uint64_t significand;
        int exponent;
        double expected;
    };
    // A double keeps the top 53 of the 64 bits, so the low 11 are dropped and 0x400 is exactly
    // half an ulp. Adding 0x800 sets the last kept bit, which turns the tie into an upward
    // rounding. An all-ones significand rounds up to the next power of two, and at the top
    // exponent that power overflows to infinity. An exponent 1075 below 3FFF gives half of
    // denorm_min, which rounds to even zero.
    const Case cases[] = {
        {one | 0x400, 0x3FFF, 1.0},                      // tie, even stays
        {one | 0x800 | 0x400, 0x3FFF, 1.0 + 2 * ulp},    // tie, odd rounds up
        {one | 0x401, 0x3FFF, 1.0 + ulp},                // above half
        {one | 0x3FF, 0x3FFF, 1.0},                      // below half
        {~uint64_t(0), 0x3FFF, 2.0},                     // carry into the exponent
        {~uint64_t(0), 0x3FFF + 1023, std::numeric_limits<double>::infinity()},  // overflow by rounding
        {one, 0x3FFF + 1024, std::numeric_limits<double>::infinity()},
        {one, 0x3FFF - 1075, 0.0},                                               // half the smallest: even
        {one | 1, 0x3FFF - 1075, std::numeric_limits<double>::denorm_min()},     // just above half
        {one | (one >> 1), 0x3FFF - 1074, 2 * std::numeric_limits<double>::denorm_min()},  // 1.5 ulp ties up
        {one, 0x3FFF - 2000, 0.0},
        {one >> 1, 0x4000, 1.0},  // unnormal: taken at its value
        {0, 0x1234, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ext(c.significand, c.exponent), c.expected) << std::hex << c.significand << " " << c.exponent;
    // The sign bit with a zero significand gives negative zero, not positive.
    EXPECT_EQ(std::bit_cast<uint64_t>(ext(0, 0x8000)), std::bit_cast<uint64_t>(-0.0));
}

// ---------------------------------------------------------------------------
// Text form

TEST_F(Registered, TextForm)
{
    TObj root;
    root.SetName(QStringLiteral("Root"));
    root.Text = QStringLiteral("it's\r\n日本");
    root.Style = 3;
    root.Ratio = -0.5;
    root.Grid.Size = 2;
    root.Points = {1};
    auto* kid = static_cast<TKid*>(root.InsertComponent(std::make_unique<TKid>()));
    root.Kids = {kid};
    TRich rich;
    rich.Lines.SetLines({QStringLiteral("a")});
    rich.Items.Add()->Value = 1;
    rich.Items.Add();
    rich.Font.SetName(QStringLiteral("F"));

    // Extended values are printed with a 21-digit mantissa and a 4-digit exponent. A quote is
    // doubled, CR LF becomes #13#10 while 日本 stays as it is, binary data is hex in braces, and an
    // unnamed child prints only its class.
    EXPECT_EQ(ObjectResourceToText(WriteComponentRes(QStringLiteral("X"), root)),
              QStringLiteral("object Root: TObj\n"
                             "  Flag = False\n"
                             "  Style = [fsBold, fsItalic]\n"
                             "  Ratio = -5.00000000000000000000E-0001\n"
                             "  Text = 'it''s'#13#10'日本'\n"
                             "  Grid.Size = 2\n"
                             "  Points = {\n"
                             "    01000000\n"
                             "  }\n"
                             "  object TKid\n"
                             "  end\n"
                             "end\n"));
    // The font records always appear, an empty picture is left out, the string list is in
    // parentheses, and the collection is in angle brackets with item and end around each item.
    EXPECT_EQ(ObjectBinaryToText(WriteComponentData(rich)),
              QStringLiteral("object TRich\n"
                             "  Font.Charset = DEFAULT_CHARSET\n"
                             "  Font.Color = clWindowText\n"
                             "  Font.Height = -12\n"
                             "  Font.Name = 'F'\n"
                             "  Font.Style = []\n"
                             "  Lines.Strings = (\n"
                             "    'a'\n"
                             "  )\n"
                             "  Items = <\n"
                             "    item\n"
                             "      Value = 1\n"
                             "    end\n"
                             "    item\n"
                             "    end>\n"
                             "end\n"));
}

// ---------------------------------------------------------------------------
// Macros

TEST(ComponentMacros, ExpandsStoredTextThroughTheTree)
{
    TMacroString table;
    table.SetValue(QStringLiteral("Name"), QStringLiteral("Velmora"));
    // Expands through the local table; this overload takes the expander as a function.
    auto expand = [&](const QString& text) { return table.Expand(text); };

    TRich rich;
    rich.Caption = QStringLiteral("About $(Name)");
    rich.Font.SetName(QStringLiteral("$(Name) Sans"));
    rich.Lines.SetLines({QStringLiteral("$(Name)"), QStringLiteral("plain")});
    rich.Items.Add()->Caption = QStringLiteral("$(Name)");  // collection items are not properties of the collection
    auto* owned = static_cast<TObj*>(rich.InsertComponent(std::make_unique<TObj>()));
    owned->Text = QStringLiteral("$(Name) $(Broken");   // a macro error keeps the value
    owned->Wide = QStringLiteral("$(Name)!");
    owned->OnClick = QStringLiteral("$(Name)");         // not text
    owned->Count = 0;                                   // Hidden is not stored...
    auto* grand = static_cast<TObj*>(owned->InsertComponent(std::make_unique<TObj>()));
    grand->Text = QStringLiteral("$(Name)");

    // Walks the root's properties, nested objects, string lists and owned components recursively,
    // down to grand.
    ExpandComponentMacros(rich, expand);
    EXPECT_EQ(rich.Caption, QStringLiteral("About Velmora"));
    EXPECT_EQ(rich.Font.Name(), QStringLiteral("Velmora Sans"));
    EXPECT_EQ(rich.Lines.Lines(), (QStringList{QStringLiteral("Velmora"), QStringLiteral("plain")}));
    EXPECT_EQ(rich.Items.At(0)->Caption, QStringLiteral("$(Name)"));
    // A macro error keeps the whole value, including the part that would have expanded.
    EXPECT_EQ(owned->Text, QStringLiteral("$(Name) $(Broken"));
    EXPECT_EQ(owned->Wide, QStringLiteral("Velmora!"));
    // Event handler names are not expanded.
    EXPECT_EQ(owned->OnClick, QStringLiteral("$(Name)"));
    EXPECT_EQ(grand->Text, QStringLiteral("Velmora"));

    // Other failures are not swallowed.
    rich.Caption = QStringLiteral("$(x)");
    EXPECT_THROW(ExpandComponentMacros(rich, [](const QString&) -> QString { throw EReadError(QStringLiteral("x")); }),
                 EReadError);
}

TEST_F(MacroFrameTest, ComponentMacrosUseTheFramesTable)
{
    TRich rich;
    rich.Caption = QStringLiteral("$(AppName) $(Undefined)");  // an error: kept as it is
    rich.Lines.SetLines({QStringLiteral("$(AppName)")});
    // With no expander given, the table of the fixture's frame is used, and there AppName expands
    // to Velmora.
    ExpandComponentMacros(rich);
    // Undefined is an error, so the whole Caption is kept, AppName included.
    EXPECT_EQ(rich.Caption, QStringLiteral("$(AppName) $(Undefined)"));
    EXPECT_EQ(rich.Lines.Lines(), QStringList{QStringLiteral("Velmora")});
}

TEST(ComponentMacros, OnlyStoredTextIsExpanded)
{
    // Note is stored only while Count is odd.
    struct Case {
        int count;
        const char* expected;
    };
    // With Count 0 Note is not stored and keeps the macro; with Count 1 it is expanded to a.
    for (const Case c : {Case{0, "$(A)"}, Case{1, "a"}}) {
        TObj obj;
        obj.Count = c.count;
        obj.Note = QStringLiteral("$(A)");
        // The expander changes only the exact text $(A) and returns anything else unchanged.
        ExpandComponentMacros(obj, [](const QString& t) { return t == QStringLiteral("$(A)") ? QStringLiteral("a") : t; });
        EXPECT_EQ(obj.Note, QString::fromLatin1(c.expected)) << c.count;
    }
}

}  // namespace
