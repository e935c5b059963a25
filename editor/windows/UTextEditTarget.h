#pragma once

#include "editor/UDrawSiteAction.h"

#include <memory>

class QWidget;

// The text field a widget with the focus edits: a line edit, or the edit
// field of an editable combo box; nullptr for anything else.
std::shared_ptr<ITextEditTarget> TextEditTargetOf(QWidget* focused);
