#pragma once

// Turns a drawing into the shapes of a metafile: Qt SVG paints it onto a paint device of our
// own whose engine receives every path with its pen, brush and transform, and keeps them as
// polygons in metafile units.

#include "Drawing.h"

#include <QPoint>
#include <QRgb>
#include <QSize>

#include <cstdint>
#include <vector>

namespace beeld {

struct MetaPen {
    int width = 0;             // metafile units; 0 draws one device pixel at any size
    QRgb colour = 0;
    std::uint16_t style = 0;   // pen style flags: solid, with end cap and join
    bool operator==(const MetaPen&) const = default;
};

struct MetaShape {
    enum class Kind { Fill, Stroke };
    Kind kind = Kind::Fill;
    std::vector<std::vector<QPoint>> subpaths;  // flattened, rounded, no point twice in a row
    bool evenOdd = false;                       // fills: the even-odd rule, else non-zero
    QRgb colour = 0;                            // fills
    MetaPen pen;                                // strokes
};

// Curves are flattened to within this many metafile units.
constexpr double kFlatness = 2.0;

// The shapes in painting order. Throws Refused for what a metafile of pens and solid
// brushes cannot hold (a gradient, a dash, transparency, a bitmap) and for coordinates
// outside 16 bits.
std::vector<MetaShape> recordDrawing(const Drawing& drawing, QSize frame);

} // namespace beeld
