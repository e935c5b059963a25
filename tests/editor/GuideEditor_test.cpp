// Guides dragged out of the rulers and moved on the site.
#include "editor/UGuideEditor.h"

#include "canvas/UGrid.h"
#include "core/UAppFrame.h"
#include "tests/editor/EditorObjects.h"

#include <gtest/gtest.h>

namespace {

// The editor works on the fixture's site and guide; message boxes are routed to a presenter that
// records their text and returns 1, and TearDown removes it so other tests see no such presenter.
class GuideEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterEditorObjects();
        site.SetLogSize(1200, 800);
        editor.Guide = &guide;
        SetFallbackMessagePresenter([this](const TMessageRequest& request) {
            messages << request.text;
            return 1;
        });
    }
    void TearDown() override { SetFallbackMessagePresenter(nullptr); }
    TDrawSite site;
    TGuide guide;
    TGuideEditor editor{site};
    QStringList messages;
};

TEST_F(GuideEditorTest, PositionsAndHints)
{
    struct Case {
        int32_t v;
        bool shift;
        int32_t expected;
    };
    // Without Shift the value lands on a multiple of ten, 124 to 120 and 125 to 130; with Shift it
    // stays as given.
    const Case positions[] = {{124, false, 120}, {125, false, 130}, {124, true, 124}, {-7, false, 0}, {-16, false, -10}};
    for (const Case& c : positions)
        EXPECT_EQ(TGuideEditor::DragPosition(c.v, c.shift), c.expected) << c.v;
    const QSize page(1200, 800);
    // Units are tenths of a millimetre: 125 is 12.5 mm from the left and 1200 - 125 = 1075 is
    // 107.5 mm from the right; a point with x set reports left and right, one with y set reports
    // top and bottom.
    EXPECT_EQ(TGuideEditor::HintText(QPoint(125, 0), page), QStringLiteral("左から12.5mm 右から107.5mm"));
    EXPECT_EQ(TGuideEditor::HintText(QPoint(0, 800), page), QStringLiteral("上から80.0mm 下から0.0mm"));
    // A negative coordinate, off the page, gives the hint for removal instead of distances.
    EXPECT_EQ(TGuideEditor::HintText(QPoint(0, -5), page), QStringLiteral("ｶﾞｲﾄﾞ削除"));
    EXPECT_EQ(TGuideEditor::Millimetres(-25), QStringLiteral("-2.5mm"));
}

TEST_F(GuideEditorTest, AGuideOutOfTheRulerIsPlacedAndOneDroppedOffThePageGoes)
{
    ASSERT_TRUE(editor.BeginFromRuler(true));
    editor.Move(QPoint(50, 333), 0);
    // Move snaps 333 to 330 and stores the horizontal guide as (0, 330).
    EXPECT_EQ(guide.Get(0), QPoint(0, 330));
    editor.Release(QPoint(50, 333), 0);
    EXPECT_TRUE(guide.Enabled);
    EXPECT_TRUE(guide.Visible);
    EXPECT_FALSE(editor.Dragging());

    // Picked up on the site within two pixels, and dropped off the page.
    const QPoint near = site.DevToLog(site.LogToDev(QPoint(50, 330)) + QPoint(0, 1));
    ASSERT_TRUE(editor.Press(near, 0));
    // A release at 900 is below the 800 unit page, so the guide is removed, and with none left
    // guides are switched off.
    editor.Release(QPoint(50, 900), 0);
    EXPECT_TRUE(guide.IsEmpty());
    EXPECT_FALSE(guide.Enabled);
    EXPECT_FALSE(guide.Visible);
}

TEST_F(GuideEditorTest, TheEleventhGuideCannotBeAdded)
{
    for (int i = 0; i < TGuide::kCount; ++i) {
        ASSERT_TRUE(editor.BeginFromRuler(false));
        // Shift keeps each position exact, so the ten guides land at distinct places 10 units
        // apart.
        editor.Release(QPoint(100 + i * 10, 0), ssShift);
    }
    EXPECT_FALSE(editor.BeginFromRuler(false));
    // The refused guide shows exactly one message.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("ガイドは10本までです"));
}

TEST_F(GuideEditorTest, SwitchingOnWithoutGuidesCrossesThePageMiddle)
{
    TGuideEditor::SwitchOn(guide, QSize(1200, 800));
    // With no guides, one horizontal guide goes at half the height, 400, and one vertical at half
    // the width, 600.
    EXPECT_EQ(guide.Get(0), QPoint(0, 400));
    EXPECT_EQ(guide.Get(1), QPoint(600, 0));
    EXPECT_TRUE(guide.Enabled && guide.Visible);
}

}  // namespace
