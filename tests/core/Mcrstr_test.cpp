/*
 * Checks TMacroString expansion: $(Name) lookup that ignores case, names built from nested macros,
 * an optional ":modifier", and removal of surrounding quotes. It also checks the EMacroString
 * messages for empty, unclosed, circular and undefined macros. Later tests compare path macros
 * with the fixture's folders and check ExpandMacros with and without a TAppFrame. They also check
 * that the message helpers expand macros in their text but insert the arguments afterwards without
 * touching them.
 */
#include "core/Mcrstr.h"

#include "tests/core/MacroFrameFixture.h"

#include <QFile>

namespace {

struct ExpandCase {
    const char* text;
    const char* expected;  // nullptr: an EMacroString with `message` is raised
    // Read only when expected is nullptr.
    const char* message;
};

TEST_F(MacroFrameTest, ExpansionTable)
{
    macros().SetValue(QStringLiteral("A"), QStringLiteral("alpha"));
    macros().SetValue(QStringLiteral("Bpp"), QStringLiteral("nested"));
    // P expands to "pp", so in "$(B$(P))" the inner macro is expanded first, and the outer lookup
    // then finds "Bpp".
    macros().SetValue(QStringLiteral("P"), QStringLiteral("pp"));
    // Loop1 and Loop2 refer to each other, so expansion must detect the cycle instead of recursing
    // without end.
    macros().SetValue(QStringLiteral("Loop1"), QStringLiteral("$(Loop2)"));
    macros().SetValue(QStringLiteral("Loop2"), QStringLiteral("$(Loop1)"));
    macros().SetValue(QStringLiteral("Quoted"), QStringLiteral("\"in quotes\""));

    // The inessential modifier, in any case, turns an undefined name into empty text instead of an
    // error, and an unknown modifier raises. "$(A)(B)" expands only the first group, and a stray
    // ")" is copied as it stands.
    const ExpandCase cases[] = {
        {"$(AppName)", "Velmora", nullptr},
        {"$(appname) is case-insensitive", "Velmora is case-insensitive", nullptr},
        {"$(Quote)x$(Quote)", "x", nullptr},
        {"$()", nullptr, "$()の2文字目から始まるマクロが間違っています"},
        {"abc$(AppName", nullptr, "abc$(AppNameの5文字目から始まるマクロが閉じていません"},
        {"$(Loop1)", nullptr, "Loop1 マクロが循環参照されています"},
        {"[$(Nothing:inessential)]", "[]", nullptr},
        {"[$(Nothing:UNESSENTIAL)]", "[]", nullptr},
        {"$(Nothing)", nullptr, "未定義のNothingマクロが使用されています"},
        {"$(ExeDir:Drive)", "/", nullptr},
        {"$(AppName:Upper)", nullptr, "未定義のフォーマット指定(Upper)が使用されています"},
        {"$(AppName:shortPath)", "Velmora", nullptr},
        {"$(A)(B)", "alpha(B)", nullptr},
        {"a)b", "a)b", nullptr},
        {"$(B$(P))", "nested", nullptr},
        {"x$(Quoted)y", "xin quotesy", nullptr},
        {"$(ShortVer) $(LongVer)", "2.5 2.5.0.0", nullptr},
        {"$(TitleBarFormat)", "Velmora - %s", nullptr},
        {"$(SysMsgAlreadyRun)", "Velmoraは、すでに実行中です", nullptr},
        {"$(SysRegistryKey)", "Software\\VelmoraProject\\Velmora\\2.5\\Settings", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        if (c.expected) {
            EXPECT_EQ(macros().Expand(text), QString::fromUtf8(c.expected));
        } else {
            try {
                macros().Expand(text);
                // Reached only when Expand returned normally for a row that expects an error.
                ADD_FAILURE() << "no exception";
            } catch (const EMacroString& e) {
                EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            }
        }
    }
    // A failed expansion leaves no name behind in the recursion guard.
    macros().SetValue(QStringLiteral("Loop2"), QStringLiteral("done"));
    // If Loop1 were still marked as being expanded after the earlier exception, this would raise
    // the cycle error again instead of returning "done".
    EXPECT_EQ(macros().Expand(QStringLiteral("$(Loop1)")), QStringLiteral("done"));
}

TEST_F(MacroFrameTest, StripQuotesOffKeepsQuotes)
{
    TMacroString table;
    // With StripQuotes off, the quotes around the value stay in the result, unlike the "Quoted"
    // row above.
    table.StripQuotes = false;
    table.SetValue(QStringLiteral("Q"), QStringLiteral("\"q\""));
    EXPECT_EQ(table.Expand(QStringLiteral("$(Q)")), QStringLiteral("\"q\""));
}

TEST_F(MacroFrameTest, PathsFollowThisPlatform)
{
    const QString root = dir_.path();
    EXPECT_EQ(ExpandMacros(QStringLiteral("$(UserPreferenceFolder)ColorSpec.hst")), root + "/data/velmora/ColorSpec.hst");
    EXPECT_EQ(ExpandMacros(QStringLiteral("$(ImageCacheFile)")), root + "/cache/velmora/ImageCache.ic");
    EXPECT_EQ(ExpandMacros(QStringLiteral("$(ExeNameNoExt)")), QStringLiteral("/opt/velmora/bin/velmora"));
    EXPECT_EQ(ExpandMacros(QStringLiteral("$(SysApplicationFolder)")), QStringLiteral("velmora"));
    // SysKeyFile expands to several names, which SplitMacroLines splits into a list.
    EXPECT_EQ(SplitMacroLines(ExpandMacros(QStringLiteral("$(SysKeyFile)"))),
              QStringList({QStringLiteral("VELMORA.KEY"), QStringLiteral("VELMORA0.KEY")}));
}

TEST(MacroWithoutFrame, HelpersFallBack)
{
    // The fallback depends on there being no current frame; a frame left alive elsewhere would
    // change both results below.
    ASSERT_EQ(TAppFrame::Instance(), nullptr);
    EXPECT_EQ(ExpandMacros(QStringLiteral("$(AppName)")), QStringLiteral("$(AppName)"));
    TAppFrame frame;
    // A frame built without the default lines gives "Project" for AppName, unlike the fixture's
    // table.
    EXPECT_EQ(ExpandMacros(QStringLiteral("$(AppName)")), QStringLiteral("Project"));
}

TEST_F(MacroFrameTest, MessagesExpandTextButNeverArguments)
{
    TMessageRequest seen;
    frame_->OnMessageBox = [&](const TMessageRequest& r) {
        seen = r;
        return static_cast<int>(mrCancel);
    };
    // The argument holds a percent sign, a macro and %s, so any second formatting or expansion of
    // it would show in the text.
    const QString fileName = QStringLiteral("100% $(AppName) %s.vmd");
    ShowError(QStringLiteral("$(AppName): %sを開けません"), {fileName});
    EXPECT_EQ(seen.text, QStringLiteral("Velmora: 100% $(AppName) %s.vmdを開けません"));
    EXPECT_EQ(seen.buttons, QList<TMsgButton>{TMsgButton::OK});

    // OnMessageBox always answers Cancel, so Confirm returns false.
    EXPECT_FALSE(Confirm(QStringLiteral("$(SysMsgAlreadyRun)")));
    EXPECT_EQ(seen.buttons, (QList<TMsgButton>{TMsgButton::OK, TMsgButton::Cancel}));
    EXPECT_EQ(seen.cancelIndex, 1);
}

TEST(MessageRequest, ClosingWithoutAClickGivesTheCancelButtonsResult)
{
    using B = TMsgButton;
    struct Case {
        QList<TMsgButton> buttons;
        int cancelIndex;
        TModalResult expected;
    };
    // The rows cover a cancel index inside the list, one that points at a No button, none at all,
    // and one out of range where a single button is the only way out.
    const Case cases[] = {
        {{B::OK, B::Cancel}, 1, mrCancel},
        {{B::Yes, B::No, B::Cancel}, 1, mrNo},
        {{B::Yes, B::No}, -1, mrCancel},  // no cancel button among several
        {{B::OK}, 3, mrOk},               // the only button is the way out
    };
    for (const Case& c : cases) {
        TMessageRequest request;
        request.buttons = c.buttons;
        request.cancelIndex = c.cancelIndex;
        EXPECT_EQ(CancelResult(request), c.expected) << c.cancelIndex;
    }
}

}  // namespace
