#pragma once

#include "graphics/font/FontFace.h"

#include <QPainterPath>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class FontCatalogue;

// Per-character widths along the writing direction: leading bearing, ink
// width and trailing bearing, in label units. A + B + C is the advance.
struct TABC {
    int32_t A = 0;
    int32_t B = 0;
    int32_t C = 0;
    friend bool operator==(const TABC&, const TABC&) = default;
};

// Cosine and sine of a direction in degrees (clockwise on screen), exactly
// as cos and sin of degrees * pi / 180 give them. Text is turned in whole
// degrees or tenths, which are looked up in a table.
std::pair<double, double> DirectionCosSin(double degrees);

// A font resolved to an installed face and sized in label units (0.1 mm):
// the metrics and glyph outlines that text layout works with. Measurements do
// not depend on any device, so a layout made here has the same geometry on
// the screen, in a bitmap and on the printer.
class LabelFont {
public:
    // `name` as stored in the document; `emHeight` in label units (a font of
    // s points is s * 254 / 72 units high). A name that is not installed goes
    // through the substitution table and then the fallback order.
    LabelFont(const QString& name, int32_t emHeight, bool bold, bool italic);
    LabelFont(const QString& name, int32_t emHeight, bool bold, bool italic, const FontCatalogue& catalogue);

    bool valid() const { return face_ != nullptr; }
    const QString& requestedName() const { return requested_; }
    // The name the fallback chose (the requested one when it is usable).
    const QString& usedName() const { return usedName_; }
    // The installed family that draws it.
    const QString& family() const { return family_; }
    const FontFace* face() const { return face_.get(); }
    bool syntheticBold() const { return syntheticBold_; }
    bool syntheticItalic() const { return syntheticItalic_; }
    // True when the face has a vertical form (GSUB vert/vrt2).
    bool hasVerticalForms() const { return face_ && face_->hasVerticalForms(); }

    int32_t emHeight() const { return emHeight_; }
    int32_t ascent() const { return ascent_; }
    int32_t descent() const { return descent_; }
    int32_t cellHeight() const { return ascent_ + descent_; }
    int32_t externalLeading() const { return externalLeading_; }
    // Underline and strike-out: distance of the stroke's top from the top of
    // the cell, and its thickness (at least 1).
    int32_t underlineOffset() const { return underlineOffset_; }
    int32_t underlineThickness() const { return underlineThickness_; }
    int32_t strikeOutOffset() const { return strikeOutOffset_; }
    int32_t strikeOutThickness() const { return strikeOutThickness_; }

    // True when the character stands upright in a vertical column: a
    // full-width character in a face with vertical forms. Everything else
    // lies sideways, turned with the column.
    bool upright(char32_t ch) const;

    // Widths of a character along the line; `vertical` measures along a
    // column (upright characters by their vertical extent).
    TABC abc(char32_t ch, bool vertical) const;
    // Advance width of a character (horizontal).
    int32_t advance(char32_t ch) const;

    // Adds the outline of `ch` to `out`: its cell's top-left corner ("origin")
    // at `origin`, the line running in direction `angle` (degrees, clockwise
    // on screen). With `vertical`, upright characters keep standing upright
    // relative to the column and are centred across it.
    void addGlyph(QPainterPath& out, char32_t ch, QPointF origin, double angle, bool vertical) const;

    // The face that draws a character: the font's own, or for a character
    // it lacks, the first face of the System substitutes that has it (the
    // way the platform links Japanese faces to Latin ones).
    const FontFace* faceFor(char32_t ch) const;

private:
    struct Source {
        const FontFace* face = nullptr;
        uint32_t glyph = 0;
        double scale = 0;  // label units per design unit of that face
        int embolden = 0;  // design units of that face
    };
    void resolve(const QString& name, bool bold, bool italic, const FontCatalogue& catalogue);
    int emboldenFor(const FontFace& face) const;
    const Source& source(char32_t ch) const;
    const std::vector<std::shared_ptr<FontFace>>& linkedFaces() const;

    QString requested_;
    QString usedName_;
    QString family_;
    std::shared_ptr<FontFace> face_;
    bool syntheticBold_ = false;
    bool syntheticItalic_ = false;
    int32_t emHeight_ = 0;
    double scale_ = 0;  // label units per design unit
    int32_t ascent_ = 0, descent_ = 0, externalLeading_ = 0;
    int32_t underlineOffset_ = 0, underlineThickness_ = 1;
    int32_t strikeOutOffset_ = 0, strikeOutThickness_ = 1;

    const FontCatalogue* catalogue_ = nullptr;
    bool bold_ = false, italic_ = false;
    mutable bool linkedResolved_ = false;
    mutable std::vector<std::shared_ptr<FontFace>> linked_;
    mutable std::unordered_map<char32_t, Source> sources_;
    mutable std::unordered_map<char32_t, TABC> abcH_, abcV_;
    mutable std::unordered_map<char32_t, bool> upright_;
};
