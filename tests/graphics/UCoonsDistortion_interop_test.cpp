// Free Pascal's Extended is the same 80-bit type as the stored envelope
// points: a small peer program writes an envelope we read and reads ours.
#include "graphics/UCoonsDistortion.h"

#include "core/Extended80.h"
#include "tests/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

#include <cstring>

using namespace TestSupport;

namespace {

// The peer's envelope: counts 3, 2, 3, 2; point i of side s at
// (s + i / 3, s / 10 - i / 7); the middle points of top and bottom smooth.
double PX(int side, int i) { return side + i / 3.0; }
double PY(int side, int i) { return side * 0.1 - i / 7.0; }
bool Smooth(int side, int i) { return i == 1 && (side == 0 || side == 2); }
const QUuid kId(0x00112233, 0x4455, 0x6677, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF);

class CoonsPeer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!HaveProgram(QStringLiteral("fpc")))
            return;
        dir_ = OutputDir(QStringLiteral("coons_peer/%1").arg(QCoreApplication::applicationPid()));
        QByteArray out, err;
        compiled_ = TestSupport::Run(QStringLiteral("fpc"),
                                     {QStringLiteral("-O1"), QStringLiteral("-FE") + dir_, QStringLiteral("-FU") + dir_,
                                      SourceDir() + QStringLiteral("/tests/graphics/fixtures/coons_peer.pas")},
                                     &out, &err) == 0;
        log_ = QString::fromUtf8(out + err);
    }
    void SetUp() override
    {
        VELMORA_REQUIRE_PEER(HaveProgram(QStringLiteral("fpc")), "fpc (fp-compiler)");
        ASSERT_TRUE(compiled_) << log_.toStdString();
    }
    static QString peer() { return dir_ + QStringLiteral("/coons_peer"); }
    static inline QString dir_;
    static inline bool compiled_ = false;
    static inline QString log_;
};

TEST_F(CoonsPeer, WeReadWhatThePeerWrites)
{
    const QString file = dir_ + QStringLiteral("/theirs.bin");
    ASSERT_EQ(TestSupport::Run(peer(), {QStringLiteral("write"), file}), 0);
    TCoonsDistortion d;
    d.LoadData(TestSupport::ReadFile(file));
    EXPECT_EQ(d.ID, kId);
    for (int side = 0; side < 4; ++side) {
        ASSERT_EQ(d.Count(side), side % 2 ? 2 : 3);
        for (int i = 0; i < d.Count(side); ++i) {
            EXPECT_NEAR(d.GetPoint(side, i).x(), PX(side, i), 1e-15) << side << " " << i;
            EXPECT_NEAR(d.GetPoint(side, i).y(), PY(side, i), 1e-15) << side << " " << i;
            EXPECT_EQ(d.IsSmooth(side, i), Smooth(side, i)) << side << " " << i;
        }
    }
}

TEST_F(CoonsPeer, ThePeerReadsWhatWeWrite)
{
    TCoonsDistortion d;
    d.ID = kId;
    for (int side = 0; side < 4; ++side)
        d.SetCount(side, side % 2 ? 2 : 3);
    // Shared corners would move neighbours: write the raw points through a
    // stored form of our own making, then load it.
    QByteArray data = d.SaveData();
    int at = 32;
    for (int side = 0; side < 4; ++side)
        for (int i = 0; i < d.Count(side); ++i, at += 20) {
            const Extended80::Bytes x = Extended80::FromDouble(PX(side, i)), y = Extended80::FromDouble(PY(side, i));
            std::memcpy(data.data() + at, x.data(), 10);
            std::memcpy(data.data() + at + 10, y.data(), 10);
        }
    d.LoadData(data);
    for (int side = 0; side < 4; ++side)
        for (int i = 0; i < d.Count(side); ++i)
            d.SetSmooth(side, i, Smooth(side, i));
    const QString file = dir_ + QStringLiteral("/ours.bin");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(d.SaveData());
    f.close();
    QByteArray out;
    EXPECT_EQ(TestSupport::Run(peer(), {QStringLiteral("check"), file}, &out), 0) << out.toStdString();
}

}  // namespace
