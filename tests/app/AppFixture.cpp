/*
 * Implements the AppTest fixture. start builds a data module over the build tree's shipped data,
 * with user folders and settings inside the test's temporary folder. It routes the module's
 * message boxes, and with a window the main window's file dialogs, to the scripted answers while
 * recording each request. TearDown destroys the window before the data module.
 */
#include "tests/app/AppFixture.h"

#include "core/MacroTable.h"
#include "tests/TestSupport.h"

VELMORA_PROPERTIES(TAppTestBox, TLORectBase) {}

void AppTest::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
}

void AppTest::TearDown()
{
    // The window is built over *data_, so it must go first.
    main_.reset();
    data_.reset();
}

void AppTest::start(bool window)
{
    TRuntimeInfo info;
    info.exePath = path(QStringLiteral("bin/velmora"));
    info.systemDataDir = TestSupport::BinaryDir() + QStringLiteral("/data");
    info.userDataDir = path(QStringLiteral("data/velmora"));
    info.userCacheDir = path(QStringLiteral("cache/velmora"));
    info.userConfigDir = path(QStringLiteral("config/velmora"));
    data_ = std::make_unique<TdataMain>(info);
    data_->AppFrame().SetSettingsFile(path(QStringLiteral("config/velmora/settings.ini")));
    data_->AppFrame().OnMessageBox = [this](const TMessageRequest& request) {
        messages_.append(request.text);
        if (!answers_.isEmpty())
            return answers_.takeFirst();
        // With no queued answer, the result is that of the request's cancel button, or of Cancel
        // when cancelIndex names no button.
        return int(ModalResultOf(request.buttons.value(request.cancelIndex, TMsgButton::Cancel)));
    };
    ASSERT_TRUE(data_->OpenDataFiles()) << messages_.join(QLatin1Char('\n')).toStdString();
    if (!window)
        return;
    main_ = std::make_unique<TfrmMain>(*data_);
    main_->OnFileRequest = [this](TFileRequest& request) {
        fileRequests_.append(request);
        if (fileAnswers_.isEmpty())
            return false;
        // Only the file name and the filter index are taken from the queued answer.
        const TFileRequest answer = fileAnswers_.takeFirst();
        request.fileName = answer.fileName;
        request.filterIndex = answer.filterIndex;
        return true;
    };
}
