#pragma once

class TPictureEx;
class TSafetyBitmap;

// Quarter turns and mirroring of a picture into a 24-bit bitmap.
// rotation: 0 none, 1 90° clockwise, 2 180°, 3 90° counter-clockwise;
// mirror: 0 none, 1 left-right, 2 top-bottom, 3 both (applied after the turn).
// Nothing happens when the picture holds no graphic.
void TransformPicture(TSafetyBitmap& dest, const TPictureEx& picture, int rotation, int mirror);
