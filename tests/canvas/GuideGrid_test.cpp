#include "canvas/UGrid.h"

#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

TEST(Grid, SnapsToTheNearestPointOnBothSidesOfZero)
{
    TGrid grid;
    grid.Enabled = true;
    grid.SetSize(50);
    struct Case { int v, offset; };
    const Case cases[] = {
        {74, -24}, {75, 25}, {0, 0}, {25, 25}, {24, -24}, {100, 0},
        {-74, 24},   // to -50, not to 0
        {-76, -24},  // to -100
        {-75, 25},   // ties go the same way as for positive values
        {-25, 25},
    };
    for (const auto& c : cases)
        EXPECT_EQ(grid.SnapOffset(QPoint(c.v, c.v)), QPoint(c.offset, c.offset)) << c.v;

    grid.SetSize(0);  // as read from a damaged file
    EXPECT_EQ(grid.Size(), 1);
    EXPECT_EQ(grid.SnapOffset(QPoint(7, -7)), QPoint(0, 0));
    grid.SetSize(-50);
    EXPECT_EQ(grid.Size(), 1);

    grid.Enabled = false;
    EXPECT_EQ(grid.SnapOffset(QPoint(74, 74)), QPoint(kNoSnap, kNoSnap));
}

TEST(Grid, DrawsTheLatticeOfTheVisiblePartOnly)
{
    // A 10-unit lattice on a page far larger than the 40 × 40 picture; the
    // visible part starts between lattice points, by scrolling or by a clip.
    const struct {
        const char* what;
        QPoint scroll;  // logical point at the picture's top-left
        QRect clip;     // in logical units; null for none
        QList<QPoint> dots, blank;  // picture pixels
    } cases[] = {
        {"scrolled", {35, 47}, {}, {{5, 3}, {15, 13}, {35, 33}}, {{0, 0}, {4, 3}, {5, 2}}},
        {"clipped", {0, 0}, {13, 17, 20, 10}, {{20, 20}, {30, 20}}, {{10, 20}, {20, 10}, {20, 30}}},
        {"scrolled to negative units", {-1000005, -7}, {}, {{5, 7}, {15, 17}}, {{0, 0}, {6, 7}}},
    };
    for (const auto& c : cases) {
        TGrid grid;
        grid.SetSize(10);
        grid.Visible = true;
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        painter.translate(-c.scroll.x(), -c.scroll.y());
        if (!c.clip.isNull())
            painter.setClipRect(c.clip);
        TRenderContext context{&painter};
        grid.Draw(context, TRect(-2000000000, -2000000000, 2000000000, 2000000000));
        painter.end();
        for (QPoint p : c.dots)
            EXPECT_EQ(image.pixel(p), qRgb(0, 0, 0)) << c.what << " " << p.x() << "," << p.y();
        for (QPoint p : c.blank)
            EXPECT_EQ(image.pixel(p), qRgb(255, 255, 255)) << c.what << " " << p.x() << "," << p.y();
    }
}

TEST(Guide, SnapHitAndSlots)
{
    TGuide guide;
    EXPECT_TRUE(guide.IsEmpty());
    EXPECT_EQ(guide.FirstFree(), 0);
    guide.Set(0, QPoint(100, 0));   // vertical at x = 100
    guide.Set(2, QPoint(0, 300));   // horizontal at y = 300
    guide.Set(3, QPoint(108, 0));
    EXPECT_EQ(guide.FirstFree(), 1);
    EXPECT_FALSE(guide.IsEmpty());

    EXPECT_EQ(guide.SnapOffset(QPoint(104, 296), 10), QPoint(kNoSnap, kNoSnap));  // disabled
    EXPECT_EQ(guide.HitTest(QPoint(100, 0), 5), -1);
    guide.Enabled = true;
    EXPECT_EQ(guide.SnapOffset(QPoint(105, 296), 10), QPoint(3, 4));   // 108 is nearer than 100
    EXPECT_EQ(guide.SnapOffset(QPoint(5, 5), 10), QPoint(kNoSnap, kNoSnap));  // empty slots never snap
    EXPECT_EQ(guide.SnapOffset(QPoint(0, 0), 10), QPoint(kNoSnap, kNoSnap));
    EXPECT_EQ(guide.HitTest(QPoint(104, 0), 5), 0);   // the lowest slot wins
    EXPECT_EQ(guide.HitTest(QPoint(50, 303), 5), 2);
    EXPECT_EQ(guide.HitTest(QPoint(50, 50), 5), -1);

    guide.RemoveOutside(TRect(0, 0, 105, 400));
    EXPECT_EQ(guide.Get(0), QPoint(100, 0));
    EXPECT_EQ(guide.Get(3), QPoint(0, 0));
    EXPECT_EQ(guide.Get(2), QPoint(0, 300));
}

TEST(Guide, PosBytes)
{
    TGuide guide;
    guide.Set(1, QPoint(-5, 7));
    const QByteArray pos = guide.SavePos();
    ASSERT_EQ(pos.size(), 84);
    EXPECT_EQ(qFromLittleEndian<qint32>(pos.constData()), 10);
    EXPECT_EQ(qFromLittleEndian<qint32>(pos.constData() + 12), -5);
    TGuide copy;
    copy.LoadPos(pos);
    EXPECT_EQ(copy.Get(1), QPoint(-5, 7));

    // Twelve pairs stored: the first ten are taken.
    QByteArray many(4 + 12 * 8, 0);
    qToLittleEndian<qint32>(12, many.data());
    for (int i = 0; i < 12; ++i)
        qToLittleEndian<qint32>(i + 1, many.data() + 4 + i * 8);
    copy.LoadPos(many);
    EXPECT_EQ(copy.Get(9), QPoint(10, 0));

    // A count larger than the bytes: only what is there.
    QByteArray cut = pos.left(4 + 8 + 4);
    qToLittleEndian<qint32>(1000000, cut.data());
    copy.LoadPos(cut);
    EXPECT_TRUE(copy.IsEmpty());  // the first pair is (0, 0) and the second is incomplete
}

}  // namespace
