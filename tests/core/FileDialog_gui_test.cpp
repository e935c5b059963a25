/*
 * Tests how the program's filter strings, written as alternating label and pattern fields joined
 * by |, become Qt name filters. Also tests how a save dialog keeps its default extension in step
 * with the chosen filter. The second test runs a real modal dialog and drives it from a zero-delay
 * timer, which fires once the dialog's event loop is running.
 */
#include "core/windows/FileDialog.h"
#include "document/UFaceExport.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

TEST(FileDialog, FiltersOfTheProgramBecomeTheDialogsFilters)
{
    // *.* becomes *, and a space is inserted before a label's parenthesised pattern.
    EXPECT_EQ(DialogFilters(QStringLiteral("Velmoraデータ(*.vmd)|*.vmd|すべてのファイル(*.*)|*.*")),
              (QStringList{"Velmoraデータ (*.vmd)", "すべてのファイル (*)"}));
    // Patterns separated by ; are joined with spaces inside the parentheses.
    EXPECT_EQ(DialogFilters(QStringLiteral("画像|*.bmp;*.png")), QStringList{"画像 (*.bmp *.png)"});
    // A label that already has a space before its pattern is kept as written.
    EXPECT_EQ(DialogFilters(QStringLiteral("JPEG イメージ  画面サイズ (*.jpg)|*.jpg")),
              QStringList{"JPEG イメージ  画面サイズ (*.jpg)"});
    EXPECT_TRUE(DialogFilters(QString()).isEmpty());
}

// The export dialog gives new names the extension of the chosen entry.
TEST(FileDialog, ChoosingAnotherExportEntrySwitchesTheDefaultExtension)
{
    QTemporaryDir dir;
    TFileRequest request;
    request.kind = TFileRequest::Save;
    request.filter = FaceExport::Filter();
    request.defaultSuffix = FaceExport::DefaultExtension(0);
    request.directory = dir.path();
    request.suffixForFilter = [](int index) { return FaceExport::DefaultExtension(index); };
    QStringList suffixes;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        suffixes << dialog->defaultSuffix();
        const QStringList filters = dialog->nameFilters();
        ASSERT_EQ(filters.size(), 6);
        // As the user picks the fifth entry from the list.
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        // Setting the index alone does not emit activated, so the signals a user's choice would
        // send are emitted by hand.
        types->setCurrentIndex(4);
        Q_EMIT types->activated(4);
        Q_EMIT types->textActivated(types->currentText());
        suffixes << dialog->defaultSuffix();
        dialog->selectFile(dir.filePath(QStringLiteral("face")));
        static_cast<QDialog*>(dialog)->accept();
    });
    ASSERT_TRUE(ExecuteFileDialog(nullptr, request));
    // bmp comes from entry 0 before the switch, and jpg from entry 4 after it.
    EXPECT_EQ(suffixes, (QStringList{"bmp", "jpg"}));
    EXPECT_EQ(request.filterIndex, 4);
    // The name typed without an extension receives the extension of the chosen entry.
    EXPECT_EQ(request.fileName, dir.filePath(QStringLiteral("face.jpg")));
}
