/*
 * Declares the optional capabilities a label object may have, each a small abstract interface of
 * getters and setters. Callers reach a capability with Supports, which is a dynamic_cast on the
 * object: a null result means the object lacks it, and the caller skips it. Every interface except
 * IDODocumentDate also carries a constant IID. Supports never reads that IID, so the type itself
 * is what decides support. The placement helpers, the blending painter and the creator rely on
 * IDOEncloseBounds, IDOPosition, IDOBlend and IDOAutoSize.
 */
#pragma once

#include "core/Geometry.h"

#include <QPoint>
#include <QUuid>

class TColorSpec;
class TFaceInfo;
class TFont;
struct TRenderContext;

// Capabilities of label objects. Editors, panels and commands ask each
// selected object for the capability they need (Supports<IDORotate>(obj));
// an object without it simply takes no part in that command.

class IDORotate {
public:
    // A fixed identifier for this capability; the Supports lookup below uses the C++ type, not
    // this value.
    static constexpr QUuid IID{0x14B4B450, 0x7230, 0x11D1, 0xA1, 0x77, 0x00, 0x60, 0x97, 0x6E, 0x95, 0x10};
    virtual ~IDORotate() = default;
    virtual int GetAngle() const = 0;
    virtual void SetAngle(int angle) = 0;
};

class IDOLine {
public:
    static constexpr QUuid IID{0x9E37EE01, 0x9488, 0x11D2, 0x94, 0x08, 0x00, 0x60, 0x97, 0x6E, 0x95, 0x10};
    virtual ~IDOLine() = default;
    virtual QPoint GetStartPoint() const = 0;
    virtual void SetStartPoint(QPoint p) = 0;
    virtual QPoint GetEndPoint() const = 0;
    virtual void SetEndPoint(QPoint p) = 0;
};

// A bendable chord: the curve object, and text on an arc.
class IDOCurve {
public:
    static constexpr QUuid IID{0x705CB8D0, 0x8E77, 0x11D1, 0xA1, 0xCC, 0x00, 0x60, 0x97, 0x6E, 0x95, 0x10};
    virtual ~IDOCurve() = default;
    virtual QPoint GetStartPoint() const = 0;
    virtual void SetStartPoint(QPoint p) = 0;
    virtual QPoint GetEndPoint() const = 0;
    virtual void SetEndPoint(QPoint p) = 0;
    virtual void BeginCurveEdit() = 0;
    virtual void EndCurveEdit() = 0;
    virtual QPoint GetMidPoint() const = 0;
    virtual void SetMidPoint(QPoint p) = 0;
};

// The placement helpers move and size objects only through this interface, and objects without it
// are left alone. FitAndCentre reads GetBounds right after SetBoundsSize to centre the object, so
// the bounds must reflect a size change at once. ScaleObjects calls Offset before SetBoundsSize.
class IDOEncloseBounds {
public:
    static constexpr QUuid IID{0x4B303A53, 0x7027, 0x11D1, 0xA1, 0x6E, 0x00, 0x60, 0x97, 0x6E, 0x95, 0x10};
    virtual ~IDOEncloseBounds() = default;
    // Moves by a relative amount; the placement code passes differences between old and new
    // corners or centres.
    virtual void Offset(int dx, int dy) = 0;
    virtual void SetBoundsSize(int width, int height) = 0;
    virtual TRect GetBounds() const = 0;
};

class IDOObjectRect {
public:
    static constexpr QUuid IID{0xB7EC5AD0, 0x94E5, 0x11D1, 0xA1, 0xDF, 0x00, 0x60, 0x97, 0x6E, 0x95, 0x10};
    virtual ~IDOObjectRect() = default;
    virtual TRect GetObjectRect() const = 0;
};

// The creator uses these setters to stretch arranged and background images over the whole page.
class IDOPosition {
public:
    static constexpr QUuid IID{0xCF484151, 0x74BF, 0x11D1, 0xA1, 0x81, 0x00, 0x60, 0x97, 0x6E, 0x95, 0x10};
    virtual ~IDOPosition() = default;
    virtual int GetLeft() const = 0;
    virtual void SetLeft(int v) = 0;
    virtual int GetTop() const = 0;
    virtual void SetTop(int v) = 0;
    virtual int GetWidth() const = 0;
    virtual void SetWidth(int v) = 0;
    virtual int GetHeight() const = 0;
    virtual void SetHeight(int v) = 0;
    // When true, FitAndCentre shrinks an oversized object proportionally instead of clamping each
    // side on its own.
    virtual bool KeepsAspect() const = 0;
};

class IDOOutline {
public:
    static constexpr QUuid IID{0x4B303A51, 0x7027, 0x11D1, 0xA1, 0x6E, 0x00, 0x60, 0x97, 0x6E, 0x95, 0x10};
    virtual ~IDOOutline() = default;
    virtual void DrawTo(TRenderContext& context) = 0;
    virtual void DrawOutline(TRenderContext& context) = 0;
};

// An object needs the blended painting path when its ratio is not 100 or shade is on. The painter
// clamps the ratio to 0..100, using it as a percentage of coverage.
class IDOBlend {
public:
    static constexpr QUuid IID{0xD90DA153, 0x766D, 0x432A, 0xB1, 0x81, 0x46, 0x94, 0xF9, 0x4A, 0xBE, 0xD2};
    virtual ~IDOBlend() = default;
    virtual void SetBlendShade(bool on) = 0;
    virtual bool GetBlendShade() const = 0;
    virtual void SetBlendRatio(int ratio) = 0;
    virtual int GetBlendRatio() const = 0;
};

class IDOFillColor {
public:
    static constexpr QUuid IID{0x405F7334, 0x8D50, 0x11D1, 0xA1, 0xCA, 0x00, 0x60, 0x97, 0x6E, 0x95, 0x10};
    virtual ~IDOFillColor() = default;
    virtual const TColorSpec& GetFillColor() const = 0;
    virtual void SetFillColor(const TColorSpec& colour) = 0;
    // True means "no fill".
    virtual bool GetFillTransparent() const = 0;
    virtual void SetFillTransparent(bool transparent) = 0;
};

class IDOLineColor {
public:
    static constexpr QUuid IID{0x405F7333, 0x8D50, 0x11D1, 0xA1, 0xCA, 0x00, 0x60, 0x97, 0x6E, 0x95, 0x10};
    virtual ~IDOLineColor() = default;
    virtual const TColorSpec& GetLineColor() const = 0;
    virtual void SetLineColor(const TColorSpec& colour) = 0;
};

class IDOAlign {
public:
    static constexpr QUuid IID{0x405F7332, 0x8D50, 0x11D1, 0xA1, 0xCA, 0x00, 0x60, 0x97, 0x6E, 0x95, 0x10};
    virtual ~IDOAlign() = default;
    virtual int GetAlign() const = 0;
    virtual void SetAlign(int align) = 0;
};

class IDOFont {
public:
    static constexpr QUuid IID{0x405F7331, 0x8D50, 0x11D1, 0xA1, 0xCA, 0x00, 0x60, 0x97, 0x6E, 0x95, 0x10};
    virtual ~IDOFont() = default;
    virtual const TFont& GetFont() const = 0;
    virtual void SetFont(const TFont& font) = 0;
};

class IDOVertical {
public:
    static constexpr QUuid IID{0xDA0A5EA0, 0x8D74, 0x11D1, 0xA1, 0xCA, 0x00, 0x60, 0x97, 0x6E, 0x95, 0x10};
    virtual ~IDOVertical() = default;
    virtual bool GetVertical() const = 0;
    virtual void SetVertical(bool vertical) = 0;
};

// The creator switches this on for text, pasted text and date objects as they are created.
class IDOAutoSize {
public:
    static constexpr QUuid IID{0x405F7330, 0x8D50, 0x11D1, 0xA1, 0xCA, 0x00, 0x60, 0x97, 0x6E, 0x95, 0x10};
    virtual ~IDOAutoSize() = default;
    virtual bool GetAutoSize() const = 0;
    virtual void SetAutoSize(bool autoSize) = 0;
};

class IDOFeedAngle {
public:
    static constexpr QUuid IID{0x5FA98FF7, 0x4B5B, 0x4ECB, 0x8E, 0x35, 0x71, 0x40, 0x4A, 0x61, 0xDE, 0x83};
    virtual ~IDOFeedAngle() = default;
    virtual int GetFeedAngle() const = 0;
    virtual void SetFeedAngle(int angle) = 0;
};

// A background that fills a whole face: it keeps a copy of the face's shape
// to clip itself to.
class IDOBackground {
public:
    // SetFaceShape copies the face's shape into the object, and GetFaceShape fills the caller's
    // TFaceInfo from that copy.
    static constexpr QUuid IID{0x94A6E450, 0x4C8C, 0x11D3, 0xAD, 0x27, 0x00, 0x50, 0x04, 0x63, 0x09, 0x8A};
    virtual ~IDOBackground() = default;
    virtual void SetFaceShape(const TFaceInfo& face) = 0;
    virtual void GetFaceShape(TFaceInfo& face) const = 0;
};

// Which of the document's times a date field follows.
enum class TDateUpdateFlag { dufNo, dufOpen, dufPrint, dufSave };

// A date field that the document refreshes when it hands out a face's objects.
class IDODocumentDate {
public:
    // It has no IID constant, so it is found only through Supports.
    virtual ~IDODocumentDate() = default;
    virtual TDateUpdateFlag GetUpdateFlag() const = 0;
    // Days since 1899-12-30.
    virtual void SetDate(double date) = 0;
};

// The object's capability I, or nullptr.
template <class I, class T>
I* Supports(T* object)
{
    // dynamic_cast of a null pointer gives null, so a missing object reads the same as a missing
    // capability.
    return dynamic_cast<I*>(object);
}
template <class I, class T>
const I* Supports(const T* object)
{
    // The const overload keeps constness, e.g. for IsBlendNeeded on a const object.
    return dynamic_cast<const I*>(object);
}
