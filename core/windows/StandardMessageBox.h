#pragma once

#include "core/UAppFrame.h"

// Shows a message in the platform's standard dialog with the requested
// buttons; used until the program's own message window is in place.
int ShowStandardMessageBox(const TMessageRequest& request);

// Makes the standard dialog the presenter of messages that no frame handles.
void InstallStandardMessagePresenter();
