#pragma once

#include "core/WindowPlacement.h"

class QWidget;

// Window placement applied to real windows: the component name is the
// window's object name, the screen is the one the window is on.
void SaveWindowPlacement(const QWidget* window);
void RestoreWindowPlacement(QWidget* window, int defaultWidth, int defaultHeight);

void SaveEnvBounds(TEnvIniIO& store, const QWidget* window);
// Applies the stored rectangle, or keeps the size and centres the window on
// its owner window.
void RestoreEnvBounds(const TEnvIniIO& store, QWidget* window);
