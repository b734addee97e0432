#pragma once

// Drawings rendered into pixels for the raster formats.

#include "Drawing.h"

#include <QImage>
#include <QRgb>
#include <QSize>

#include <optional>

namespace beeld {

// The drawing rendered by Qt SVG at the given size, anti-aliased, on an empty (transparent)
// ground, as premultiplied ARGB.
QImage renderDrawing(const Drawing& drawing, QSize size);

// Every pixel made either fully drawn or fully empty, as a GIF holds it.
//
// With a transparent colour: a pixel that the drawing covers at least half is drawn in the
// drawing's own colour there (un-premultiplied, so an edge keeps the colour of the outline it
// belongs to, not a blend with any ground); a pixel covered less is empty. A GIF's transparent
// colour has no degrees, and blending the edges with one ground would leave a halo of that
// ground's colour wherever the picture lies over another: the light green screens, or the
// seating plan's red, yellow and green under the woodwinds.
//
// Without one (the logo and the icons, which fill their whole picture): partly covered pixels
// are laid over white.
QImage settleEdges(const QImage& premultiplied, bool keepTransparency);

} // namespace beeld
