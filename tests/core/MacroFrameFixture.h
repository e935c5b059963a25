/*
 * Builds a TAppFrame whose macro table holds the default lines plus runtime macros. These cover a
 * fixed executable path, a 2.5 version, and data, cache and config folders inside a temporary
 * directory. The frame's settings then point at a file in that config folder. Tests reach the
 * table through macros() and the settings path through settingsFile().
 */
#pragma once

#include "core/MacroTable.h"
#include "core/UAppFrame.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// A frame as the program sets it up, with its settings in a private folder.
class MacroFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        frame_ = std::make_unique<TAppFrame>();
        frame_->Macro().SetLines(DefaultMacroLines());
        TRuntimeInfo info;
        info.exePath = QStringLiteral("/opt/velmora/bin/velmora");
        info.systemDataDir = dir_.path() + QStringLiteral("/share");
        info.userDataDir = dir_.path() + QStringLiteral("/data/velmora");
        info.userCacheDir = dir_.path() + QStringLiteral("/cache/velmora");
        info.userConfigDir = dir_.path() + QStringLiteral("/config/velmora");
        info.versionMajor = 2;
        info.versionMinor = 5;
        AddRuntimeMacros(frame_->Macro(), info);
        frame_->SetSettingsFile(settingsFile());
    }

    // This is only a path; tests check whether any call created the file there.
    QString settingsFile() const { return dir_.path() + QStringLiteral("/config/velmora/settings.ini"); }
    TMacroString& macros() { return frame_->Macro(); }

    QTemporaryDir dir_;
    std::unique_ptr<TAppFrame> frame_;
};
