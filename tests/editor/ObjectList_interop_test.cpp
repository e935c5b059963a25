// Clipboard payloads of objects against independent peers: Free Pascal's
// classes unit reads every component image of ours and writes one we paste,
// and under a private X server xclip sees our type on the clipboard and
// hands us one it holds.
#include "editor/UDOClipboard.h"

#include "editor/UAction.h"
#include "editor/UStandardDSA.h"
#include "tests/editor/EditorObjects.h"
#include "tests/TestSupport.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>

using namespace TestSupport;

namespace {

// The same type names the mime data on the clipboard and the X target that xclip asks for.
const QString kType = QStringLiteral("application/x-velmora-objects");

// Two boxes in the order a copy lists them, the topmost first (the lower
// one sits in a lower layer band).
std::vector<std::unique_ptr<TEdBox>> ourBoxes()
{
    // Between them the boxes carry every field the peer prints, each set away from its default in
    // at least one box.
    std::vector<std::unique_ptr<TEdBox>> boxes;
    boxes.push_back(MakeBox(QStringLiteral("Upper"), TRect(300, 320, 500, 420), 0, Qt::blue));
    boxes.back()->SetAngle(45);
    boxes.back()->SetVertical(true);
    boxes.back()->SetHint(QStringLiteral("ours"));
    boxes.push_back(MakeBox(QStringLiteral("Lower"), TRect(100, 120, 500, 420), -50, Qt::red));
    TStringList lines;
    lines.SetLines({QStringLiteral("one"), QStringLiteral("two")});
    boxes.back()->SetAppendix(lines);
    boxes.back()->SetMovable(false);
    boxes.back()->SetDontPrint(true);
    return boxes;
}

// The pointers do not own the boxes, so the vector of unique pointers must outlive the list.
std::vector<TDrawObject*> raw(const std::vector<std::unique_ptr<TEdBox>>& boxes)
{
    std::vector<TDrawObject*> list;
    for (const auto& b : boxes)
        list.push_back(b.get());
    return list;
}

class ObjectListPeer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Without the compiler the suite setup stops here, and SetUp skips each test.
        if (!HaveProgram(QStringLiteral("fpc")))
            return;
        // The directory is named after the process id, so concurrent runs compile into different
        // places.
        dir_ = OutputDir(QStringLiteral("objects_peer/%1").arg(QCoreApplication::applicationPid()));
        QByteArray out, err;
        compiled_ = TestSupport::Run(QStringLiteral("fpc"),
                        {QStringLiteral("-O1"), QStringLiteral("-FE") + dir_, QStringLiteral("-FU") + dir_,
                         SourceDir() + QStringLiteral("/tests/editor/fixtures/objects_peer.pas")},
                        &out, &err) == 0;
        // The compiler's output is kept so the failing assertion in SetUp can show it.
        if (!compiled_)
            log_ = QString::fromUtf8(out + err);
    }
    void SetUp() override
    {
        RegisterEditorObjects();
        VELMORA_REQUIRE_PEER(HaveProgram(QStringLiteral("fpc")), "fpc (fp-compiler)");
        ASSERT_TRUE(compiled_) << log_.toStdString();
    }
    static QString peer() { return dir_ + QStringLiteral("/objects_peer"); }
    static QString file(const QString& name) { return dir_ + u'/' + name; }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        // A failed ASSERT here only returns from write; the test itself carries on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QStringList peerRead(const QString& path)
    {
        QByteArray out, err;
        // The peer's exit status must be 0; its output is split into lines with empty ones
        // dropped.
        EXPECT_EQ(TestSupport::Run(peer(), {QStringLiteral("read"), path}, &out, &err), 0) << err.toStdString();
        return QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    }
    static inline QString dir_;
    static inline bool compiled_ = false;
    static inline QString log_;
};

// The peer prints rect as left, top, width, height: Upper's 300..500 by 320..420 becomes 200,100;
// blue's 0x0000FF prints as 255 and red's 0xFF0000 as 16711680, and each appendix line is followed
// by a bar.
const QStringList kOursAsThePeerReadsThem = {
    QStringLiteral("count=2"),
    QStringLiteral("TEdBox Upper rect=300,320,200,100 angle=45 vertical=True color=255 movable=True layer=0 "
                   "dontprint=False hint=ours appendix="),
    QStringLiteral("TEdBox Lower rect=100,120,400,300 angle=0 vertical=False color=16711680 movable=False layer=-50 "
                   "dontprint=True hint= appendix=one|two|"),
};

TEST_F(ObjectListPeer, ThePeerReadsEveryObjectOfOurPayload)
{
    const auto boxes = ourBoxes();
    write(file(QStringLiteral("ours.bin")), DOClipboard::Payload(raw(boxes)));
    EXPECT_EQ(peerRead(file(QStringLiteral("ours.bin"))), kOursAsThePeerReadsThem);
}

TEST_F(ObjectListPeer, APayloadThePeerWroteIsPastedInItsOrder)
{
    QByteArray out, err;
    ASSERT_EQ(TestSupport::Run(peer(), {QStringLiteral("write"), file(QStringLiteral("peer.bin"))}, &out, &err), 0);
    // The clipboard takes ownership of the mime data.
    auto* data = new QMimeData;
    data->setData(kType, ReadFile(file(QStringLiteral("peer.bin"))));
    QGuiApplication::clipboard()->setMimeData(data);

    // Clearing the action list leaves the paste as the only undo step, so its caption is checked.
    TActionList::Instance().Clear();
    TDrawSite site;
    site.SetLogSize(1200, 1200);
    QObject owner;
    TStandardActions actions(&owner);
    // The paste runs against this site explicitly, without any focused widget.
    actions.actPaste->ExecuteTarget(TActionTarget{&site, nullptr});
    ASSERT_EQ(site.Objects().size(), 2u);
    // The payload lists the topmost first: the first object ends on top.
    const auto* top = static_cast<const TEdBox*>(site.Objects()[1]);
    const auto* bottom = static_cast<const TEdBox*>(site.Objects()[0]);
    EXPECT_EQ(top->Name(), QStringLiteral("PeerBack"));
    EXPECT_EQ(top->Appendix().Lines(), QStringList({"first", "second"}));
    EXPECT_EQ(top->ColorValue(), 0x0000FF);
    EXPECT_EQ(bottom->Name(), QStringLiteral("PeerFront"));
    EXPECT_EQ(bottom->GetAngle(), 45);
    EXPECT_TRUE(bottom->GetVertical());
    EXPECT_FALSE(bottom->Movable());
    EXPECT_EQ(bottom->Hint(), QStringLiteral("from the peer"));
    EXPECT_EQ(TActionList::Instance().UndoCaption(), QStringLiteral("貼り付け"));
}

// The helper process of the next test: a program of ours on the X server,
// holding objects on the clipboard (copy) or pasting what it finds (paste).
int serveClipboard()
{
    // The same test binary is started again as a helper; the mode and the path of the done file
    // come from the environment.
    RegisterEditorObjects();
    const QByteArray mode = qgetenv("VELMORA_CLIPBOARD_MODE");
    TDrawSite site;
    site.SetLogSize(1200, 1200);
    QObject owner;
    TStandardActions actions(&owner);
    // Triggered actions ask this resolver for their target, so copy and paste act on the local
    // site; it is reset before returning.
    TDrawSiteActionBase::SetTargetResolver([&] { return TActionTarget{&site, nullptr}; });
    if (mode == "copy") {
        for (auto& box : ourBoxes())
            site.AddObject(std::move(box));
        site.SetAllSelected(true);
        actions.actCopy->trigger();
        // The flush pushes "ready" through the pipe at once, so the test knows the clipboard is
        // held.
        std::printf("ready\n");
        std::fflush(stdout);
        const QString done = QString::fromLocal8Bit(qgetenv("VELMORA_CLIPBOARD_DONE"));
        QDeadlineTimer deadline(20000);
        // Events keep being processed so that Qt answers X requests for the clipboard until the
        // test writes the done file or 20 s pass; while the process lives, the clipboard stays
        // held.
        while (!QFileInfo::exists(done) && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(20);
        }
    } else {
        QDeadlineTimer deadline(10000);
        // The helper waits up to 10 s for objects on the clipboard, then pastes whatever is there
        // and prints the names bottom first.
        while (!DOClipboard::HasObjects() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(20);
        }
        actions.actPaste->trigger();
        QStringList names;
        for (const TDrawObject* o : site.Objects())
            names << o->Name();
        std::printf("pasted: %s\n", qPrintable(names.join(u' ')));
        std::fflush(stdout);
    }
    TDrawSiteActionBase::SetTargetResolver(nullptr);
    return 0;
}

// The name "clipboard" is what HelperArguments passes, which routes the restarted binary to
// serveClipboard.
const TestSupport::THelperRegistration clipboardHelper("clipboard", &serveClipboard);

class XClipboard : public ObjectListPeer {
protected:
    void SetUp() override
    {
        ObjectListPeer::SetUp();
        // A failed or skipped base setup ends this one before any X server is started.
        if (HasFatalFailure() || IsSkipped())
            return;
        VELMORA_REQUIRE_PEER(HaveProgram(QStringLiteral("Xvfb")), "Xvfb (xvfb)");
        VELMORA_REQUIRE_PEER(HaveProgram(QStringLiteral("xclip")), "xclip");
        // A private server: it tells the display it picked.
        xvfb_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                             QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                             QStringLiteral("640x480x24")});
        ASSERT_TRUE(xvfb_.waitForStarted(5000));
        QDeadlineTimer deadline(10000);
        while (!xvfb_.canReadLine() && !deadline.hasExpired())
            xvfb_.waitForReadyRead(200);
        // Xvfb writes the display number it picked to stdout; a colon is put in front to form the
        // DISPLAY value.
        display_ = QStringLiteral(":") + QString::fromLatin1(xvfb_.readLine()).trimmed();
        ASSERT_GT(display_.size(), 1);
    }
    void TearDown() override
    {
        // Each process still running is asked to stop, killed after 3 s if it does not, and then
        // waited for.
        for (QProcess* p : {&helper_, &xclip_, &xvfb_}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000))
                    p->kill();
                p->waitForFinished(3000);
            }
        }
    }
    QProcessEnvironment environment(const char* mode) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        // The xcb platform makes the helper's Qt use the private X server instead of a headless
        // platform.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("VELMORA_CLIPBOARD_MODE"), QString::fromLatin1(mode));
        env.insert(QStringLiteral("VELMORA_CLIPBOARD_DONE"), file(QStringLiteral("done")));
        return env;
    }
    void startHelper(const char* mode)
    {
        helper_.setProcessEnvironment(environment(mode));
        helper_.start(QCoreApplication::applicationFilePath(), TestSupport::HelperArguments(QStringLiteral("clipboard")));
        ASSERT_TRUE(helper_.waitForStarted(5000));
    }
    // Each call runs xclip once to completion and returns what it printed.
    QByteArray xclip(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xclip"), args);
        p.waitForFinished(10000);
        return p.readAllStandardOutput();
    }
    QProcess xvfb_, helper_, xclip_;
    QString display_;
};

TEST_F(XClipboard, OurTypeIsOfferedAndAPayloadFromAnotherProgramPastes)
{
    // A done file left from an earlier run would make the copy helper quit at once.
    QFile::remove(file(QStringLiteral("done")));
    startHelper("copy");
    QDeadlineTimer deadline(15000);
    QByteArray said;
    while (!said.contains("ready") && !deadline.hasExpired()) {
        helper_.waitForReadyRead(200);
        said += helper_.readAllStandardOutput();
    }
    ASSERT_TRUE(said.contains("ready")) << said.toStdString() << helper_.readAllStandardError().toStdString();
    // TARGETS lists the types the clipboard owner offers.
    const QByteArray targets = xclip({QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                      QStringLiteral("TARGETS"), QStringLiteral("-o")});
    EXPECT_TRUE(targets.contains(kType.toLatin1())) << targets.toStdString();
    const QByteArray payload = xclip({QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                      kType, QStringLiteral("-o")});
    write(file(QStringLiteral("from_x.bin")), payload);
    EXPECT_EQ(peerRead(file(QStringLiteral("from_x.bin"))), kOursAsThePeerReadsThem);
    // The done file lets the copy helper leave its loop and exit.
    write(file(QStringLiteral("done")), "1");
    helper_.waitForFinished(10000);

    // The other way: xclip holds the peer's payload, our program pastes it.
    QByteArray out, err;
    ASSERT_EQ(TestSupport::Run(peer(), {QStringLiteral("write"), file(QStringLiteral("peer.bin"))}, &out, &err), 0);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    xclip_.setProcessEnvironment(env);
    // With -quiet xclip stays in the foreground holding the selection until TearDown stops it.
    xclip_.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                           QStringLiteral("-t"), kType, QStringLiteral("-i"), file(QStringLiteral("peer.bin"))});
    ASSERT_TRUE(xclip_.waitForStarted(5000));
    // The pause gives xclip time to take the clipboard before the paste helper starts looking.
    QThread::msleep(300);
    startHelper("paste");
    ASSERT_TRUE(helper_.waitForFinished(20000));
    const QByteArray pasted = helper_.readAllStandardOutput();
    // Names come bottom first, so PeerFront before PeerBack matches the order the in-process paste
    // test found.
    EXPECT_TRUE(pasted.contains("pasted: PeerFront PeerBack")) << pasted.toStdString()
                                                              << helper_.readAllStandardError().toStdString();
}

}  // namespace
