#pragma once

#include "pictures/Canvas.h"
#include "pictures/Metafile.h"

#include <QRectF>

namespace pictures {

// Plays a metafile on a canvas so that its frame fills `target` (in the canvas's device
// coordinates) exactly, stretched without keeping its aspect. Only the metafile's own shapes
// are drawn, and only inside the target; the rest is left as it was.
//
// The drawing state starts as a fresh device context: a black pen of one pixel, a white
// brush, an opaque white background, alternate filling, copy-pen raster operation, no clip,
// the window on the frame, the clip on the target. The viewport is always the target; records that would move it are
// not in the display list.
void playMetafile(const Metafile& metafile, Canvas& canvas, const QRectF& target);

// The same on a QPainter.
void drawMetafile(const Metafile& metafile, QPainter& painter, const QRectF& target);

} // namespace pictures
