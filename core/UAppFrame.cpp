/*
 * Keeps the single application frame in a file-level pointer that the constructor sets and the
 * destructor clears, and routes every message through it. ShowMessageBox builds a TMessageRequest
 * and passes it to the frame's OnMessageBox handler, else to the installed fallback presenter,
 * else to standard error. CancelResult chooses the answer a message gives when nobody clicks.
 */
#include "core/UAppFrame.h"

#include "core/MacroTable.h"

#include <QStandardPaths>

#include <cstdio>

namespace {

TAppFrame* gFrame = nullptr;

std::function<int(const TMessageRequest&)>& fallbackPresenter()
{
    // A function-local static exists on first use, so a presenter can be installed or queried
    // whatever the order of static initialisation.
    static std::function<int(const TMessageRequest&)> presenter;
    return presenter;
}

int presentOnConsole(const TMessageRequest& request)
{
    const QByteArray text = request.text.toUtf8();
    std::fprintf(stderr, "%s\n", text.constData());
    // Standard error cannot take a click, so the message answers as if it had been dismissed.
    return CancelResult(request);
}

}  // namespace

TModalResult ModalResultOf(TMsgButton button)
{
    switch (button) {
    case TMsgButton::OK: return mrOk;
    case TMsgButton::Cancel: return mrCancel;
    case TMsgButton::Yes: return mrYes;
    case TMsgButton::No: return mrNo;
    }
    return mrNone;
}

TModalResult CancelResult(const TMessageRequest& request)
{
    // Example: buttons OK and Cancel with cancelIndex 1 give mrCancel; an out-of-range index with
    // a lone OK button gives mrOk.
    if (request.cancelIndex >= 0 && request.cancelIndex < request.buttons.size())
        return ModalResultOf(request.buttons[request.cancelIndex]);
    if (request.buttons.size() == 1)
        return ModalResultOf(request.buttons.first());
    return mrCancel;
}

TAppFrame::TAppFrame()
{
    macro_.SetValue(QStringLiteral("AppName"), QStringLiteral("Project"));
    settingsFile_ = DefaultSettingsFile();
    gFrame = this;
}

TAppFrame::~TAppFrame()
{
    // Only the frame the pointer names clears it, so destroying an older frame leaves a newer one
    // in place.
    if (gFrame == this)
        gFrame = nullptr;
}

TAppFrame* TAppFrame::Instance()
{
    return gFrame;
}

void LoadProgramMacros(TAppFrame& frame, const TRuntimeInfo& runtime)
{
    frame.Macro().SetLines(DefaultMacroLines());
    AddRuntimeMacros(frame.Macro(), runtime);
    frame.SetSettingsFile(DefaultSettingsFile(runtime));
}

void SetFallbackMessagePresenter(std::function<int(const TMessageRequest&)> presenter)
{
    fallbackPresenter() = std::move(presenter);
}

QString ExpandMacros(const QString& text)
{
    TAppFrame* frame = TAppFrame::Instance();
    return frame ? frame->Macro().Expand(text) : text;
}

int ShowMessageBox(const QString& text, const QList<TMsgButton>& buttons, int cancelIndex, int defaultIndex,
                   const QList<FormatArg>& args)
{
    TMessageRequest request;
    const QString expanded = ExpandMacros(text);
    request.text = args.isEmpty() ? expanded : Format(expanded, args);
    // An empty list keeps the request's default single OK button.
    if (!buttons.isEmpty())
        request.buttons = buttons;
    request.cancelIndex = cancelIndex;
    request.defaultIndex = defaultIndex;
    // The frame is looked up per call, so a handler set or cleared later takes effect on the next
    // message.
    TAppFrame* frame = TAppFrame::Instance();
    if (frame && frame->OnMessageBox)
        return frame->OnMessageBox(request);
    if (fallbackPresenter())
        return fallbackPresenter()(request);
    return presentOnConsole(request);
}

void ShowError(const QString& text, const QList<FormatArg>& args)
{
    ShowMessageBox(text, {TMsgButton::OK}, 0, 0, args);
}

bool Confirm(const QString& text, const QList<FormatArg>& args)
{
    // Cancel sits at index 1, so Escape, closing, or the console fallback all count as not
    // confirmed.
    return ShowMessageBox(text, {TMsgButton::OK, TMsgButton::Cancel}, 1, 0, args) == mrOk;
}
