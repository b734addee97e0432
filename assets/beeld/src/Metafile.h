#pragma once

// Placeable Windows metafiles of polygons, pens and solid brushes.

#include "MetafileRecorder.h"
#include "pictures/MetafileRecords.h"

#include <QByteArray>
#include <QSize>

#include <cstdint>

namespace beeld {

// The metafile's numbers are the program's reader's own.
namespace wmf = pictures::wmf;

constexpr std::uint16_t kPenNull = 5;
constexpr std::uint16_t kAlternate = 1;  // even-odd
constexpr std::uint16_t kWinding = 2;    // non-zero

// The metafile of the shapes, framed (0, 0) to the frame's size at the given units per inch.
//
// A fill followed by a stroke of the same closed outline becomes one polygon drawn with both
// pen and brush; several subpaths make one poly-polygon; open strokes become polylines. The
// pen and brush in use stay selected while the next shapes need them; the one they replace is
// deleted, so the object table holds at most three objects. The drawing runs between SaveDC
// and RestoreDC, after which the last pen and brush are deleted too.
QByteArray metafileBytes(const std::vector<MetaShape>& shapes, QSize frame, int unitsPerInch);

} // namespace beeld
