#include "graphics/UAALine.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Collects the largest coverage reported for each pixel.
struct Recorder {
    std::map<std::pair<int, int>, int> pixels;
    int calls = 0;

    static void Plot(void* param, int x, int y, int alpha)
    {
        auto* self = static_cast<Recorder*>(param);
        ++self->calls;
        int& v = self->pixels[{x, y}];
        v = std::max(v, alpha);
    }
    int at(int x, int y) const
    {
        const auto it = pixels.find({x, y});
        return it == pixels.end() ? -1 : it->second;
    }
};

TEST(TAALineRec, DefaultTables)
{
    TAALineRec line;
    EXPECT_EQ(line.Shift(), 10);
    EXPECT_EQ(line.Extent(), 65536);
    EXPECT_EQ(line.Profile().size(), 66u);
    EXPECT_EQ(line.Profile()[0], 255);
    EXPECT_EQ(line.Profile()[65], 0);
    EXPECT_EQ(line.DotRadius(), 1);
    EXPECT_EQ(TAALineRec::SlopeDistance(0), 65536);
    EXPECT_EQ(TAALineRec::SlopeDistance(65536), 46341);
}

TEST(TAALineRec, LinesOfTheDefaultWidth)
{
    struct Case {
        const char* name;
        int x1, y1, x2, y2;
        std::vector<std::tuple<int, int, int>> expected;  // x, y, coverage (-1: not touched)
        int touched;
    };
    const int diagonalNeighbour = TAALineRec().Profile()[46341 >> 10];
    const Case cases[] = {
        {"zero length", 3, 4, 3, 4, {{3, 4, 255}}, 1},
        {"horizontal", 0, 0, 4, 0, {{0, 0, 255}, {4, 0, 255}, {2, 1, -1}, {2, -1, -1}}, 5},
        {"horizontal drawn right to left", 4, 0, 0, 0, {{0, 0, 255}, {4, 0, 255}}, 5},
        {"vertical upwards", 0, 3, 0, 0, {{0, 0, 255}, {0, 3, 255}, {1, 1, -1}}, 4},
        {"45 degrees", 0, 0, 3, 3,
         {{0, 0, 255}, {3, 3, 255}, {1, 0, diagonalNeighbour}, {0, 1, diagonalNeighbour}, {2, 0, -1}}, 12},
    };
    ASSERT_GT(diagonalNeighbour, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder r;
        TAALineRec line;
        line.SetPlot(&Recorder::Plot, &r);
        line.DrawLine(c.x1, c.y1, c.x2, c.y2);
        for (const auto& [x, y, v] : c.expected)
            EXPECT_EQ(r.at(x, y), v) << x << "," << y;
        EXPECT_EQ(static_cast<int>(r.pixels.size()), c.touched);
        EXPECT_EQ(line.Current(), QPoint(c.x2, c.y2));
    }
}

TEST(TAALineRec, WideLinesAndDots)
{
    TAALineRec line;
    Recorder r;
    line.SetPlot(&Recorder::Plot, &r);
    line.DrawDot(0, 0);
    EXPECT_EQ(r.calls, 0) << "no dot at the default width";

    line.SetHalfWidth(2.2);
    line.SetFilterRadius(0.5);
    EXPECT_EQ(line.DotRadius(), 3);
    line.DrawDot(10, 10);
    // The stamp covers offsets -b .. b-1 and is round: the centre is full,
    // the corners of the square are empty.
    EXPECT_EQ(r.at(10, 10), 255);
    EXPECT_EQ(r.at(7, 7), 0);
    EXPECT_EQ(r.at(10, 13), -1);
    EXPECT_EQ(r.at(9, 10), r.at(10, 9));

    Recorder wide;
    line.SetPlot(&Recorder::Plot, &wide);
    line.DrawLine(0, 0, 10, 0);
    // Fully inside up to W - R = 1.7, partly covered up to W + R = 2.7.
    EXPECT_EQ(wide.at(5, 1), 255);
    EXPECT_EQ(wide.at(5, -1), 255);
    // Distance 2 falls on profile step 64 of 86 (2.009 px): about 3/4 covered.
    EXPECT_EQ(wide.at(5, 2), line.Profile()[(2 * 65536) >> line.Shift()]);
    EXPECT_EQ(wide.at(5, 2), 188);
    EXPECT_EQ(wide.at(5, -2), 188);
    EXPECT_EQ(wide.at(5, 3), -1);

    line.SetIntensity(0.5);
    EXPECT_EQ(line.Profile()[0], 128);  // 127.5 to even
}

TEST(TAALineAlphaMap, KeepsTheLargestCoverageInsideTheBitmap)
{
    QImage map(4, 3, QImage::Format_Grayscale8);
    map.fill(0);
    map.scanLine(0)[1] = 200;
    TAALineAlphaMap line;
    line.AttachBitmap(&map);
    line.SetIntensity(0.5);
    line.MoveTo(-5, 0);
    line.LineTo(10, 0);  // runs out of the bitmap on both sides
    EXPECT_EQ(map.scanLine(0)[0], 128);
    EXPECT_EQ(map.scanLine(0)[1], 200) << "never lowered";
    EXPECT_EQ(map.scanLine(1)[0], 0);
    line.DrawLine(0, -1, 0, -1);  // entirely outside
    EXPECT_EQ(map.scanLine(2)[3], 0);
}

TEST(TAALineAlphaMap, LongLinesCostOnlyWhatTheyCross)
{
    // Lines reaching far beyond the bitmap give exactly what the full walk
    // gives inside it (the full walk recorded for the shorter ones).
    struct Case {
        int x1, y1, x2, y2;
    };
    const Case cases[] = {{-300, -37, 250, 90}, {4, -500, 9, 400}, {-200, 300, 300, -280}, {30, 15, -450, -2},
                          {-1000, 3, 1000, 3}, {7, 40, 7, -40}, {-60, -61, 60, 59}, {-300, 50, 300, -20}};
    for (const Case& c : cases) {
        QImage map(16, 12, QImage::Format_Grayscale8);
        map.fill(0);
        TAALineAlphaMap clipped;
        clipped.AttachBitmap(&map);
        clipped.SetHalfWidth(1.3);
        clipped.DrawLine(c.x1, c.y1, c.x2, c.y2);

        Recorder r;
        TAALineRec full;
        full.SetHalfWidth(1.3);
        full.SetPlot(&Recorder::Plot, &r);
        full.DrawLine(c.x1, c.y1, c.x2, c.y2);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(map.scanLine(y)[x], std::max(0, r.at(x, y))) << c.x1 << "," << c.y1 << " " << x << "," << y;
    }
    // Two billion pixels long: only the crossing is walked.
    QImage map(8, 8, QImage::Format_Grayscale8);
    map.fill(0);
    TAALineAlphaMap line;
    line.AttachBitmap(&map);
    line.DrawLine(-1000000000, 4, 1000000000, 4);
    EXPECT_EQ(map.scanLine(4)[0], 255);
    EXPECT_EQ(map.scanLine(4)[7], 255);
    line.DrawLine(-2000000000, -2000000000, 2000000000, 2000000000);
    EXPECT_EQ(map.scanLine(6)[6], 255);
}

}  // namespace
