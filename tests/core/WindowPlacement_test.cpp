/*
 * Checks how window bounds are remembered and brought back. WindowPlacement keeps a form's
 * rectangle in settings and falls back to a centred default limited to the screen. TEnvIniIO keeps
 * bounds under a registry key and declines to restore them when they would start off screen.
 */
#include "core/Registry.h"
#include "core/Settings.h"
#include "core/WindowPlacement.h"

#include "tests/core/MacroFrameFixture.h"

namespace {

TEST_F(MacroFrameTest, WindowPlacementDefaultsAreCentredAndLimited)
{
    // Nothing stored: the default size, limited to the screen, centred.
    EXPECT_EQ(WindowPlacement::Restore("frmMain", QSize(800, 600), QSize(1280, 1024)), QRect(240, 212, 800, 600));
    // The width of 2000 is cut to the 1280 screen, so the left edge is 0; the 600 height fits and
    // is centred at (1024 - 600) / 2 = 212.
    EXPECT_EQ(WindowPlacement::Restore("frmMain", QSize(2000, 600), QSize(1280, 1024)), QRect(0, 212, 1280, 600));
    WindowPlacement::Save("frmMain", QRect(10, 20, 300, 400));
    EXPECT_EQ(ReadSettingInteger("frmMainWidth", 0), 300);
    EXPECT_EQ(WindowPlacement::Restore("frmMain", QSize(800, 600), QSize(1280, 1024)), QRect(10, 20, 300, 400));
}

TEST_F(MacroFrameTest, EnvBoundsRules)
{
    TEnvIniIO store("AlbumsInfo");
    EXPECT_EQ(store.RestoreBounds(QSize(1280, 1024)), std::nullopt);
    store.SaveBounds(QRect(100, 50, 400, 300));
    const TRegistryKey key(SettingsKeyPath() + "\\AlbumsInfo");
    // Right and bottom are stored as edges: 100 + 400 and 50 + 300.
    EXPECT_EQ(key.ReadInteger("FormRight"), 500);
    EXPECT_EQ(key.ReadInteger("FormBottom"), 350);

    struct Case { QSize screen; bool restored; };
    const Case cases[] = {
        {QSize(1280, 1024), true},
        {QSize(117, 1024), true},    // left + 16 < width
        {QSize(116, 1024), false},   // left + 16 >= width
        {QSize(1280, 66), true},     // top + 16 = height is still on screen
        {QSize(1280, 65), false},
    };
    for (const auto& c : cases) {
        const auto r = store.RestoreBounds(c.screen);
        EXPECT_EQ(r.has_value(), c.restored) << c.screen.width() << "x" << c.screen.height();
        if (r) {
            EXPECT_EQ(*r, QRect(100, 50, 400, 300));
        }
    }
    // A negative left edge is refused even on a large screen.
    store.SaveBounds(QRect(-5, 50, 400, 300));
    EXPECT_EQ(store.RestoreBounds(QSize(1280, 1024)), std::nullopt);
}

}  // namespace
