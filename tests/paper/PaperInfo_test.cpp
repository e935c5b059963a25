/*
 * Unit tests of paper and face geometry and of how papers are stored. They cover matrix layout,
 * landscape rotation, the compact stored form of the centre hole, decoding of legacy records,
 * purpose validation, hole and outline rectangles, and shape areas measured by rasterising. They
 * also cover the outside/overlap checks, sanity limits, class checks when a stored paper is read,
 * and identifier allocation in a TPapers catalogue. The sample sheet from twoDiscs is shared
 * across tests, and each test changes only the fields it needs.
 */
#include "core/ComponentStream.h"
#include "core/ComponentText.h"
#include "paper/UPaperInfo.h"
#include "paper/UPapers.h"
#include "paper/UPurposeInfo.h"

#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Builds an A4 portrait sheet (2100 x 2970) with one column of two 1170-square doughnut faces. The
// faces start at (465, 215) with a 190 gap between them. The lower face ends at 215 + 1170 + 190 +
// 1170 = 2745, inside 2970, and the right edge is 465 + 1170 = 1635, inside 2100.
std::unique_ptr<TMatrixPaperInfo> twoDiscs()
{
    auto p = std::make_unique<TMatrixPaperInfo>();
    p->PaperName = "A4 CD 2面";
    p->GroupName = "CD";
    p->SetPortraitSize(2100, 2970);
    p->LeftOffset = 465;
    p->TopOffset = 215;
    p->FaceWidth = 1170;
    p->FaceHeight = 1170;
    p->BottomMargin = 190;
    p->FaceCountX = 1;
    p->FaceCountY = 2;
    p->FaceShape = TFaceShape::fsDoughnut;
    p->FacePurpose = "CD";
    return p;
}

TEST(PaperInfo, MatrixGeometryAndLandscape)
{
    TMatrixPaperInfo m;
    m.FaceCountX = 3;
    m.FaceCountY = 2;
    m.FaceWidth = 500;
    m.FaceHeight = 300;
    m.RightMargin = 20;
    m.BottomMargin = 10;
    m.LeftOffset = 100;
    m.TopOffset = 200;
    EXPECT_EQ(m.GetFaceCount(), 6);
    // With three columns, face 4 is row 1, column 1. The horizontal pitch is 500 + 20 = 520 and
    // the vertical pitch is 300 + 10 = 310, added to the offsets.
    EXPECT_EQ(m.GetFaceBounds(4), TRect(100 + 520, 200 + 310, 100 + 520 + 500, 200 + 310 + 300));  // row 1, column 1

    TFreePaperInfo f;
    f.SetPortraitSize(2100, 2970);
    f.Landscape = true;
    EXPECT_EQ(f.Width(), 2970);
    EXPECT_EQ(f.Height(), 2100);
    TFaceItem* face = f.Faces.Add();
    face->Bounds = TRect(100, 200, 600, 500);
    // The face is stored upright, and landscape turns it. The new left and right are the old top
    // and bottom (200, 500). The new top and bottom are 2100 minus the old right and left: 2100 -
    // 600 = 1500 and 2100 - 100 = 2000.
    EXPECT_EQ(f.GetFaceRect(0), TRect(200, 1500, 500, 2000));
}

TEST(PaperInfo, HoleIsStoredInItsShortestForm)
{
    struct Case { int w, h; const char* expected; };
    // A 410 x 410 hole writes nothing. Equal sides write one CutCenter. Unequal sides write only
    // the side that differs from 410. Each row also round-trips, so both sides must read back as
    // set.
    const Case cases[] = {
        {410, 410, ""},
        {400, 400, "  CutCenter = 400\n"},
        {400, 410, "  CutCenterWidth = 400\n"},
        {410, 170, "  CutCenterHeight = 170\n"},
    };
    for (const auto& c : cases) {
        auto p = twoDiscs();
        p->CutCenterWidth = c.w;
        p->CutCenterHeight = c.h;
        const QString text = ObjectBinaryToText(WriteComponentData(*p));
        // Keeps only the text-form lines that mention CutCenter, in order, so the rows can give
        // the exact lines expected.
        const QString holeLines = [&] {
            QString lines;
            for (const QString& l : text.split('\n'))
                if (l.contains("CutCenter"))
                    lines += l + '\n';
            return lines;
        }();
        EXPECT_EQ(holeLines, QString::fromUtf8(c.expected)) << c.w << "x" << c.h;
        TMatrixPaperInfo back;
        ReadComponentData(WriteComponentData(*p), &back);
        EXPECT_EQ(back.CutCenterWidth, c.w);
        EXPECT_EQ(back.CutCenterHeight, c.h);
    }
}

// A record written by hand: the legacy "FaceType" and a "CutCenter" of 0.
TEST(PaperInfo, LegacyRecordsAreDecoded)
{
    // The header is "TPF0", then the class name prefixed by its length (0x10 = 16 characters),
    // then a zero byte: 4 + 1 + 16 + 1 = 22 bytes.
    QByteArray bytes("TPF0\x10TMatrixPaperInfo\x00", 22);
    // Appends one property: its name prefixed by its length, type byte 2, then a single signed
    // value byte.
    auto intRecord = [&](const char* name, int8_t v) {
        bytes += char(strlen(name));
        bytes += name;
        bytes += '\x02';
        bytes += char(v);
    };
    intRecord("FaceType", 3);
    intRecord("CutCenter", 0);
    // Two zero bytes close the property list and the record.
    bytes += QByteArray("\x00\x00", 2);
    TMatrixPaperInfo p;
    ReadComponentData(bytes, &p);
    // A legacy FaceType of 3 must decode to a rectangular shape with purpose "CDCaseTray". A
    // CutCenter of 0 must decode to a 410 x 410 hole.
    EXPECT_EQ(p.FaceShape, TFaceShape::fsRect);
    EXPECT_EQ(p.FacePurpose, QStringLiteral("CDCaseTray"));
    EXPECT_EQ(p.CutCenterWidth, 410);
    EXPECT_EQ(p.CutCenterHeight, 410);
}

TEST(PaperInfo, PurposesFollowTheValidator)
{
    // While the validator scope is active, Assign drops IDs it does not accept: of MO and CD only
    // CD survives. IndexOfID matches "cd" to "CD", so the lookup ignores case.
    TPurposeValidatorScope validator;
    TPurposeList list;
    TPurposeInfo mo;
    mo.ID = "MO";
    TPurposeList other;
    other.Add()->Assign(mo);
    other.Add()->ID = "CD";
    list.Assign(other);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0)->ID, QStringLiteral("CD"));
    EXPECT_EQ(list.IndexOfID("cd"), 0);

    auto p = twoDiscs();
    p->FacePurpose = "FD";
    // Under the same validator, a face purpose of "FD" is reported as "MOSquare".
    EXPECT_EQ(p->GetFacePurpose(0), QStringLiteral("MOSquare"));
}

TEST(FaceInfo, HoleRectangles)
{
    TFaceInfo f;
    f.Bounds = TRect(0, 0, 1170, 1170);
    f.SetCutCenter(1170);
    EXPECT_EQ(f.HoleRect(), f.Bounds);
    f.SetCutCenter(1175);  // larger than the face: half the difference beyond, truncated
    // Worked numbers: 1175 - 1170 = 5, half of that is 2.5 and is truncated to 2, so the hole
    // reaches 2 past each edge: -2 to 1170 + 2 + 1 = 1173.
    EXPECT_EQ(f.HoleRect(), TRect(-2, -2, 1173, 1173));
    f.SetCutCenter(410);
    f.Margin = 10;
    // A 410 hole centred in 1170 starts at (1170 - 410) / 2 = 380 and ends at 790. The printable
    // hole is shrunk by the Margin of 10 (390 to 780), and the outer rectangle is grown by it (-10
    // to 1180).
    EXPECT_EQ(f.HoleRect(), TRect(380, 380, 790, 790));
    EXPECT_EQ(f.PrintableHoleRect(), TRect(390, 390, 780, 780));
    EXPECT_EQ(f.OuterRect(), TRect(-10, -10, 1180, 1180));
}

TEST(FaceInfo, BarrelStraightEdges)
{
    // 1200 x 1000: f = sqrt(600^2 - 500^2) = 331.66, so the straight edges
    // run from cx - 332 to cx + 332.
    const QPainterPath barrel = BarrelPath(TRect(0, 0, 1200, 1000));
    // Walks consecutive path elements and looks for a straight segment lying on y = 0, the top
    // flat edge of the barrel.
    bool topEdge = false;
    for (int i = 1; i < barrel.elementCount(); ++i) {
        const auto a = barrel.elementAt(i - 1), b = barrel.elementAt(i);
        if (b.type == QPainterPath::LineToElement && a.y == 0 && b.y == 0) {
            EXPECT_EQ(a.x, 600 - 332);
            EXPECT_EQ(b.x, 600 + 332);
            topEdge = true;
        }
    }
    EXPECT_TRUE(topEdge);
}

// Area of each shape at 600 dpi against its analytic value, within the
// pixels of its outline.
double coveredArea(const QPainterPath& path, QSizeF size, double pixelsPerUnit)
{
    QImage img(qCeil(size.width() * pixelsPerUnit) + 2, qCeil(size.height() * pixelsPerUnit) + 2,
               QImage::Format_Grayscale8);
    img.fill(0);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(pixelsPerUnit, pixelsPerUnit);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(path);
    }
    double sum = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            sum += img.constScanLine(y)[x] / 255.0;
    return sum / (pixelsPerUnit * pixelsPerUnit);
}

TEST(FaceInfo, ShapeAreasMatchTheGeometry)
{
    // 600 pixels per 254 units, the scale that the comment above calls 600 dpi.
    const double ppu = 600.0 / 254.0;
    const double pi = std::numbers::pi;
    struct Case { TFaceShape shape; TCenterShape hole; int w, h, cut, round; double expected; };
    // Outer radius 585 (half of 1170) minus a hole of radius 205 (half of 410).
    const double disc = pi * 585 * 585 - pi * 205 * 205;
    const double corner = 4 * 50.0 * 50.0 - pi * 50 * 50;  // RoundSize 100: radius 50
    const double barrel = [&] {
        // Circle of diameter 1200 cut by a band 1000 high.
        const double r = 600, a = 500;
        // The area of the circular segment cut off beyond a chord at distance a from the centre: r
        // squared times acos(a / r), minus a times the half-chord sqrt(r squared - a squared).
        const double segment = r * r * std::acos(a / r) - a * std::sqrt(r * r - a * a);
        return pi * r * r - 2 * segment;
    }();
    const Case cases[] = {
        {TFaceShape::fsRect, TCenterShape::csEllipse, 1200, 1000, 410, 100, 1200.0 * 1000},
        {TFaceShape::fsDoughnut, TCenterShape::csEllipse, 1170, 1170, 410, 100, disc},
        {TFaceShape::fsEllipse, TCenterShape::csEllipse, 1200, 600, 410, 100, pi * 600 * 300},
        {TFaceShape::fsRoundRect, TCenterShape::csEllipse, 910, 550, 410, 100, 910.0 * 550 - corner},
        {TFaceShape::fsRectCD, TCenterShape::csEllipse, 860, 580, 220, 100, 860.0 * 580 - corner - pi * 110 * 110},
        {TFaceShape::fsBarrelCD, TCenterShape::csEllipse, 1200, 1000, 410, 100, barrel - pi * 205 * 205},
    };
    for (const auto& c : cases) {
        TFaceInfo f;
        f.Bounds = TRect(0, 0, c.w, c.h);
        f.Shape = c.shape;
        f.CenterShape = c.hole;
        f.SetCutCenter(c.cut);
        f.RoundSize = c.round;
        const double area = coveredArea(f.FacePath(true, true), QSizeF(c.w, c.h), ppu);
        // Within one device pixel along the outline (perimeter < 2 (w + h)).
        const double tolerance = 2.0 * (c.w + c.h) / ppu + 2 * pi * c.cut / ppu;
        EXPECT_NEAR(area, c.expected, tolerance) << FaceShapeDisplayName(c.shape).toStdString();
    }
}

TEST(PaperInfo, OutsideAndOverlapChecks)
{
    auto p = twoDiscs();
    // -1 means no face was found.
    EXPECT_EQ(FindFaceOutsidePaper(*p), -1);
    EXPECT_EQ(FindOverlappingFace(*p), -1);
    p->BottomMargin = -100;
    // A margin of -100 moves the second face up to 215 + 1170 - 100 = 1285, which is inside the
    // first face (215 to 1385), so face 1 is reported.
    EXPECT_EQ(FindOverlappingFace(*p), 1);
    p->BottomMargin = 190;
    p->TopOffset = 700;
    // With the top offset at 700, the second face ends at 700 + 1170 + 190 + 1170 = 3230, past the
    // sheet's height of 2970.
    EXPECT_EQ(FindFaceOutsidePaper(*p), 1);
    // Touching rectangles do not overlap.
    TMatrixPaperInfo grid;
    grid.SetPortraitSize(1000, 1000);
    grid.FaceCountX = 2;
    grid.FaceCountY = 2;
    grid.FaceWidth = 500;
    grid.FaceHeight = 500;
    EXPECT_EQ(FindOverlappingFace(grid), -1);
}

TEST(PaperInfo, DamagedGeometryIsRefused)
{
    auto p = twoDiscs();
    // 100000 x 100000 = 10^10 faces, beyond the range of int. CheckSane must throw, and the count
    // is clamped instead.
    p->FaceCountX = 100000;
    p->FaceCountY = 100000;
    EXPECT_THROW(p->CheckSane(), EPaperInfo);
    EXPECT_EQ(p->GetFaceCount(), PaperLimits::MaxFaces);  // never a count that overflows
    p = twoDiscs();
    p->FaceWidth = 2000000000;
    EXPECT_THROW(p->CheckSane(), EPaperInfo);
    p = twoDiscs();
    EXPECT_NO_THROW(p->CheckSane());
}

TEST(PaperInfo, AStoredRecordOfAnotherClassIsAnInvalidCast)
{
    // Registration lets ReadPaper find stored classes by name. A TPLStreamer, whether wrapped as a
    // resource or written as bare data, is a known class but not a paper, so the read raises
    // EInvalidCast.
    RegisterPaperClasses();
    TPLStreamer purposes;
    EXPECT_THROW(TPapers::ReadPaper(WriteComponentRes(QStringLiteral("PaperInfo"), purposes)), EInvalidCast);
    EXPECT_THROW(TPapers::ReadPaper(WriteComponentData(purposes)), EInvalidCast);
    // A record whose class name (8 characters) is registered nowhere raises EClassNotFound
    // instead.
    const QByteArray unknown = QByteArrayLiteral("TPF0\x08TUnknown\x00\x00\x00");
    try {
        TPapers::ReadPaper(unknown);
        ADD_FAILURE() << "an unknown class was read";
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.message(), QStringLiteral("クラス TUnknown が見つかりません"));
    }
}

// Each test gets its own temporary directory, so catalogue files never carry over between tests.
class CatalogueTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file() const { return dir.path() + "/papers.ppr"; }
};

TEST_F(CatalogueTest, IdentifiersAndStoredForm)
{
    {
        // Opened writable. The block closes it before the file is reopened below.
        TPapers papers(file(), false);
        auto p = twoDiscs();
        p->Landscape = true;
        papers.AddPaper(*p);
        EXPECT_EQ(papers.Identifier(0), QStringLiteral("$00000001"));
        EXPECT_TRUE(p->Landscape);  // the caller's object is untouched
        papers.DeletePaper(0);
        papers.AddPaper(*p);
        // After the only paper is deleted, a new paper gets $00000001 again, so numbering
        // continues from the highest identifier still present.
        EXPECT_EQ(papers.Identifier(0), QStringLiteral("$00000001"));
        auto second = twoDiscs();
        second->PaperName = "second";
        papers.AddPaper(*second);
        papers.ReorderPapers({"second"});  // renumbered after the last: $00000003
        EXPECT_EQ(papers.Papers(1)->PaperName, QStringLiteral("second"));
        EXPECT_EQ(papers.Identifier(1), QStringLiteral("$00000003"));
        auto third = twoDiscs();
        third->PaperName = "third";
        papers.AddPaper(*third);
        EXPECT_EQ(papers.Identifier(2), QStringLiteral("$00000004"));
        // A reorder naming a paper that is not in the catalogue throws.
        EXPECT_THROW(papers.ReorderPapers({"nope"}), EPaperInfo);
        EXPECT_EQ(papers.IndexOfPaper("A4 CD 2面"), 0);
        // The name lookup is case-sensitive.
        EXPECT_EQ(papers.IndexOfPaper("a4 cd 2面"), -1);
    }
    TPapers reopened(file(), true);
    ASSERT_EQ(reopened.Count(), 3);
    EXPECT_FALSE(reopened.Papers(0)->Landscape);  // stored upright
    // The paper read back holds five purposes, although twoDiscs set only FacePurpose.
    EXPECT_EQ(reopened.Papers(0)->PurposeList.Count(), 5);
    EXPECT_EQ(reopened.Papers(2)->PaperName, QStringLiteral("third"));
    QStringList groups;
    // All three papers are in group "CD", which is listed once.
    reopened.GetGroupNames(groups);
    EXPECT_EQ(groups, QStringList{"CD"});
}

}  // namespace
