#pragma once

#include "graphics/font/FontCatalogue.h"

#include <QHash>
#include <QMutex>
#include <QPainterPath>
#include <QRectF>

#include <cstdint>
#include <memory>

// One face of a font file, read through FreeType (outlines) and HarfBuzz
// (metrics, vertical substitution). Everything is in the font's own design
// units, y pointing down, so that one extracted outline serves every size,
// angle and device: a repaint only transforms cached paths.
class FontFace {
public:
    // The shared face for a catalogue entry; null when the file cannot be
    // read as a font.
    static std::shared_ptr<FontFace> open(const FontFileFace& face);

    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    struct Outline {
        QPainterPath path;  // design units, y down, origin on the baseline
        QRectF ink;         // bounding box of the path (empty for blank glyphs)
    };
    struct VerticalGlyph {
        uint32_t glyph = 0;
        double originX = 0;  // vertical origin relative to the glyph's own origin, y up
        double originY = 0;
        double advance = 0;  // along the column
    };

    const FontFileFace& entry() const { return entry_; }
    int unitsPerEm() const { return unitsPerEm_; }
    int winAscent() const { return winAscent_; }
    int winDescent() const { return winDescent_; }
    int lineGap() const { return lineGap_; }
    int hheaAscender() const { return hheaAscender_; }
    int hheaDescender() const { return hheaDescender_; }
    int underlinePosition() const { return underlinePosition_; }
    int underlineThickness() const { return underlineThickness_; }
    int strikeoutPosition() const { return strikeoutPosition_; }
    int strikeoutSize() const { return strikeoutSize_; }
    bool hasVerticalForms() const { return hasVertical_; }

    // The nominal glyph of a character; 0 when the face has none.
    uint32_t glyphFor(char32_t ch) const;
    // Horizontal advance in design units.
    double advance(uint32_t glyph) const;
    // The glyph a character takes in a top-to-bottom column: the face's
    // vertical substitute where it has one, with its vertical origin.
    VerticalGlyph vertical(char32_t ch) const;
    // The glyph's outline, emboldened by `embolden` design units when not 0.
    // Extracted once per glyph and strength, then served from the cache.
    const Outline& outline(uint32_t glyph, int embolden = 0) const;

    // Forgets every cached outline and vertical glyph (memory pressure, and
    // measuring cold paints). Outlines handed out before become invalid, so
    // no other thread may be painting with this face meanwhile.
    void clearCaches() const;

    // Number of outlines extracted so far (lets tests see that repaints hit
    // the cache).
    int extractedOutlines() const;

private:
    explicit FontFace(const FontFileFace& entry);
    bool load();

    struct Private;
    std::unique_ptr<Private> d;
    FontFileFace entry_;
    int unitsPerEm_ = 1000;
    int winAscent_ = 0, winDescent_ = 0, lineGap_ = 0;
    int hheaAscender_ = 0, hheaDescender_ = 0;
    int underlinePosition_ = 0, underlineThickness_ = 0;
    int strikeoutPosition_ = 0, strikeoutSize_ = 0;
    bool hasVertical_ = false;
};
