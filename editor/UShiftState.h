#pragma once

// The state of the modifier keys and mouse buttons that goes with a mouse or
// key event on a draw site, and the mouse buttons.
enum TShiftFlag : int {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64,
};
using TShiftState = int;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
