// Free Pascal's classes unit reads, writes and converts the same binary
// component form; a small peer program compiled here checks both directions.
#include "core/ComponentStream.h"

#include "core/ComponentText.h"
#include "tests/TestSupport.h"
#include "tests/core/ComponentSamples.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace Samples;
using namespace TestSupport;

namespace {

// Builds the Pascal peer once per test process in SetUpTestSuite and lets each case trade files
// with it through dir_. The static members carry the build result from the suite setup to every
// case's SetUp, so a failed build is reported by each case instead of being rebuilt.
class PascalPeer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Runs before the fpc check, so it happens whether or not the peer can be built.
        Register();
        // Without fpc the suite setup returns here, leaving dir_ empty and compiled_ false; SetUp
        // tests the same condition before it looks at compiled_.
        if (!HaveProgram(QStringLiteral("fpc")))
            return;
        // One folder per test process: CTest runs the cases of this suite in
        // parallel, and each compiles the peer.
        dir_ = OutputDir(QStringLiteral("component_peer/%1").arg(QCoreApplication::applicationPid()));
        QByteArray out;
        QByteArray err;
        // -FE and -FU send the executable and the compiled units into dir_, which is where peer()
        // looks for the program.
        const int rc = TestSupport::Run(QStringLiteral("fpc"),
                           {QStringLiteral("-O1"), QStringLiteral("-FE") + dir_, QStringLiteral("-FU") + dir_,
                            SourceDir() + QStringLiteral("/tests/core/fixtures/component_peer.pas")},
                           &out, &err);
        // Only a zero exit code counts as built; otherwise both output streams are kept so SetUp
        // can print them.
        compiled_ = rc == 0;
        if (!compiled_)
            compileLog_ = QString::fromUtf8(out + err);
    }

    void SetUp() override
    {
        // The peer requirement is checked first because compiled_ is also false when fpc is
        // missing, and that case must not be reported as a build failure.
        VELMORA_REQUIRE_PEER(HaveProgram(QStringLiteral("fpc")), "fpc (fp-compiler)");
        // A failed build fails every case and shows the compiler's log.
        ASSERT_TRUE(compiled_) << compileLog_.toStdString();
    }

    static QString peer() { return dir_ + QStringLiteral("/component_peer"); }

    static QString save(const QString& name, const QByteArray& bytes)
    {
        // Files go into the per-process folder, so parallel runs of the suite never share a file.
        const QString path = dir_ + u'/' + name;
        QFile f(path);
        // A failed open is only a non-fatal failure; the path is still returned, and the peer then
        // reports the missing file.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    static QByteArray runPeer(const QStringList& args)
    {
        QByteArray out;
        QByteArray err;
        // The peer's exit code and stderr are checked here, but stdout is returned either way so
        // the caller's comparison also shows what came back.
        const int rc = TestSupport::Run(peer(), args, &out, &err);
        EXPECT_EQ(rc, 0) << err.toStdString();
        return out;
    }

    // The peer pads a few lines with blanks; nothing else may differ.
    static QString normalised(const QString& text)
    {
        // Splits on '\n' only and chops trailing spaces from each line; trailing tabs or other
        // whitespace stay.
        QStringList lines = text.split(u'\n');
        for (QString& line : lines)
            while (line.endsWith(u' '))
                line.chop(1);
        return lines.join(u'\n');
    }

    // The peer shows every byte above 127 as #n; ours shows the decoded
    // character. Rewrites the peer's string expressions the way ours reads.
    static QString decodedStrings(const QString& text)
    {
        QString out;
        qsizetype i = 0;
        const qsizetype n = text.size();
        // Re-quotes one decoded string the way our converter does: control characters (below 0x20,
        // and 0x7F) become #n outside quotes, and everything else goes inside quotes with '
        // doubled. For example, "a", tab, "b" becomes 'a'#9'b', and an empty input becomes ''.
        auto quote = [](const QString& s) {
            QString q;
            bool open = false;
            for (QChar c : s) {
                if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
                    if (open)
                        q += u'\'';
                    open = false;
                    q += u'#' + QString::number(c.unicode());
                } else {
                    if (!open)
                        q += u'\'';
                    open = true;
                    q += c == u'\'' ? QStringLiteral("''") : QString(c);
                }
            }
            // A run left open is closed with a quote; a string made only of #n codes needs no
            // closing quote.
            return open ? q + u'\'' : (q.isEmpty() ? QStringLiteral("''") : q);
        };
        while (i < n) {
            // Text that is neither a quote nor a # followed by a digit is copied unchanged, so a
            // lone # stays literal.
            if (text[i] != u'\'' && !(text[i] == u'#' && i + 1 < n && text[i + 1].isDigit())) {
                out += text[i++];
                continue;
            }
            QByteArray bytes;
            // Collects one whole string expression, consecutive quoted runs and #n codes, into a
            // single byte array; for example, 'ab'#200'c' gives the bytes a, b, 200, c.
            while (i < n && (text[i] == u'\'' || text[i] == u'#')) {
                if (text[i] == u'#') {
                    qsizetype j = i + 1;
                    while (j < n && text[j].isDigit())
                        ++j;
                    // Each #n becomes one byte; char() keeps only the low 8 bits of n.
                    bytes.append(char(text.mid(i + 1, j - i - 1).toInt()));
                    i = j;
                } else {
                    ++i;
                    for (; i < n; ++i) {
                        // A doubled quote inside a run is one literal quote and does not end the
                        // run.
                        if (text[i] == u'\'' && i + 1 < n && text[i + 1] == u'\'') {
                            bytes.append('\'');
                            ++i;
                        } else if (text[i] == u'\'') {
                            ++i;
                            break;
                        } else {
                            // Characters inside quotes are taken as single bytes by their code
                            // unit.
                            bytes.append(char(text[i].unicode()));
                        }
                    }
                }
            }
            // Decoding the collected bytes together lets a multi-byte character that the peer
            // split into several #n codes come back as one character.
            out += quote(CodePage::toUnicode(bytes));
        }
        return out;
    }

    // One folder per process, holding the peer program and every file the cases exchange with it.
    static inline QString dir_;
    static inline bool compiled_ = false;
    static inline QString compileLog_;
};

TEST_F(PascalPeer, OurReaderReadsItsStreams)
{
    // In its write mode the peer puts obj.res and rich.res into dir_, and the reader below loads
    // them.
    runPeer({QStringLiteral("write"), dir_});

    // With a null instance the reader creates the root from the class name in the stream and hands
    // over ownership.
    std::unique_ptr<TComponent> root = ReadComponentRes(ReadFile(dir_ + QStringLiteral("/obj.res")), nullptr);
    auto* obj = dynamic_cast<TObj*>(root.get());
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->Name(), QStringLiteral("Root"));
    EXPECT_EQ(obj->Tag(), 77);
    EXPECT_TRUE(obj->Flag);
    EXPECT_FALSE(obj->Enabled);
    EXPECT_EQ(obj->Kind, TKind::skRound);
    // Style is a bit mask of set elements, here the first and third.
    EXPECT_EQ(obj->Style, 1 | 4);
    EXPECT_EQ(obj->Count, -300);
    EXPECT_EQ(obj->Ratio, 0.1);
    EXPECT_EQ(obj->When, 45000.5);
    EXPECT_EQ(obj->Text, QStringLiteral("it's here"));
    EXPECT_EQ(obj->Big, 5000000000);
    EXPECT_EQ(obj->Color, 0x123456u);
    EXPECT_EQ(obj->Grid.Size, 12);
    EXPECT_EQ(obj->Points, (std::vector<int>{3, -4}));
    ASSERT_EQ(obj->Adopted.size(), 1u);
    auto* kid = static_cast<TKid*>(obj->Adopted[0]);
    EXPECT_EQ(kid->Name(), QStringLiteral("K1"));
    EXPECT_EQ(kid->Value, 9);
    // The child's Buddy points at the root, and the root's Link points at the child, so references
    // written by name are resolved after both components exist.
    EXPECT_EQ(kid->Buddy, obj);
    EXPECT_EQ(obj->Link, kid);

    TRich rich;
    // With an instance given, the stream is read into it and nothing new is returned for the root.
    ReadComponentRes(ReadFile(dir_ + QStringLiteral("/rich.res")), &rich);
    // The peer's second line is empty and must come back as an empty string, not be dropped.
    EXPECT_EQ(rich.Lines.Lines(), (QStringList{QStringLiteral("one"), QString()}));
    ASSERT_EQ(rich.Items.Count(), 2);
    EXPECT_EQ(rich.Items.At(0)->Value, 5);
    EXPECT_EQ(rich.Items.At(1)->Caption, QStringLiteral("x"));
}

TEST_F(PascalPeer, ItReadsOurStreams)
{
    TObj obj;
    obj.SetName(QStringLiteral("Main"));
    obj.SetTag(-3);
    obj.Flag = true;
    obj.Kind = TKind::skEllipse;
    obj.Style = 2 | 8;
    obj.Count = 70000;
    obj.Ratio = -2.75;
    obj.When = 36526.25;
    // 300 characters is over 255 bytes, so the peer must read the long-string form.
    obj.Text = QString(300, u'z');
    obj.Big = -5000000000;
    obj.Color = 0x00FF01;  // a value without a colour name: the peer knows none
    obj.Grid.Size = -1;
    obj.Grid.Visible = true;
    obj.Points = {7, 8, 9};
    // InsertComponent takes ownership and returns the raw pointer, which stays valid while obj
    // lives.
    auto* kid = static_cast<TKid*>(obj.InsertComponent(std::make_unique<TKid>()));
    kid->SetName(QStringLiteral("Child"));
    kid->Value = 300;
    // A reference to itself: the peer prints it as the child's own name in the last field.
    kid->Buddy = kid;
    obj.Kids = {kid};
    obj.Link = &obj;

    const QString path = save(QStringLiteral("ours.res"), WriteComponentRes(QStringLiteral("Data"), obj));
    // The peer prints the Kind and Style ordinals, the colour as decimal (0x00FF01 is 65281) and
    // the child as name/Value/Buddy. Enabled is True because it was left at its default, and each
    // point is followed by a comma.
    EXPECT_EQ(QString::fromUtf8(runPeer({QStringLiteral("read"), path})).trimmed(),
              QStringLiteral("Name=Main Tag=-3 Flag=True Enabled=True Kind=1 Style=10 Count=70000 Ratio=-2.75 "
                             "When=36526.25 Text=%1 Big=-5000000000 Color=65281 Grid.Size=-1 Grid.Visible=True "
                             "Points=7,8,9, Link=Main Kid=Child/300/Child")
                  .arg(QString(300, u'z')));
}

TEST_F(PascalPeer, TextFormsAgree)
{
    TObj obj;
    obj.SetName(QStringLiteral("Root"));
    obj.SetTag(1000);
    obj.Enabled = false;
    obj.Style = 15;
    obj.Count = -1;
    obj.Ratio = 1.0 / 3.0;
    obj.When = 1e-300;
    // Mixes a tab, quotes, a control character and CJK text, so both converters must agree on
    // quoting, #n codes and the code page.
    obj.Text = QStringLiteral("tab\there 'q' \x01 日本語");
    obj.Big = 1;
    // A system colour, which both sides print by name.
    obj.Color = 0x8000000F;
    obj.Grid.Visible = true;
    obj.OnClick = QStringLiteral("Clicked");
    // Twenty 32-bit values give an 80-byte binary value to print as hex.
    obj.Points = std::vector<int>(20, 0x01020304);
    auto* kid = static_cast<TKid*>(obj.InsertComponent(std::make_unique<TKid>()));
    kid->SetName(QStringLiteral("Kid"));
    kid->Buddy = &obj;
    obj.Kids = {kid};

    TRich rich;
    rich.Font.SetName(QStringLiteral("Courier"));
    rich.Font.SetStyle(fsBold);
    rich.Lines.SetLines({QStringLiteral("a"), QString(), QString(300, u'l')});
    rich.Picture.SetGraphic("TBitmap", QByteArray(70, '\x7F'));
    rich.Items.Add()->Value = 100000;
    rich.Items.Add();
    rich.Caption = QStringLiteral("見出し '～'");

    // Left at its defaults, so the third stream holds only what is always written.
    TRich empty;

    int index = 0;
    for (const QByteArray& stream : {WriteComponentRes(QStringLiteral("A"), obj),
                                     WriteComponentRes(QStringLiteral("B"), rich),
                                     WriteComponentRes(QStringLiteral("C"), empty)}) {
        // Each stream gets its own numbered file, and a failing comparison names that file.
        const QString path = save(QStringLiteral("text%1.res").arg(index++), stream);
        // Our converter reads the stream from memory, while the peer's output is first re-quoted
        // by decodedStrings; both sides then lose their trailing blanks before the comparison.
        EXPECT_EQ(normalised(ObjectResourceToText(stream)),
                  normalised(decodedStrings(QString::fromUtf8(runPeer({QStringLiteral("totext"), path})))))
            << path.toStdString();
    }
}

}  // namespace
