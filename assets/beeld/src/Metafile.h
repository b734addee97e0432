#pragma once

// Placeable Windows metafiles of polygons, pens and solid brushes.

#include "MetafileRecorder.h"

#include <QByteArray>
#include <QSize>

#include <cstdint>

namespace beeld {

// The record functions this writer uses.
namespace record {
constexpr std::uint16_t kEof = 0x0000;
constexpr std::uint16_t kSaveDC = 0x001E;
constexpr std::uint16_t kSetBkMode = 0x0102;
constexpr std::uint16_t kSetRop2 = 0x0104;
constexpr std::uint16_t kSetPolyFillMode = 0x0106;
constexpr std::uint16_t kRestoreDC = 0x0127;
constexpr std::uint16_t kSelectObject = 0x012D;
constexpr std::uint16_t kDeleteObject = 0x01F0;
constexpr std::uint16_t kSetWindowOrg = 0x020B;
constexpr std::uint16_t kSetWindowExt = 0x020C;
constexpr std::uint16_t kCreatePenIndirect = 0x02FA;
constexpr std::uint16_t kCreateBrushIndirect = 0x02FC;
constexpr std::uint16_t kPolygon = 0x0324;
constexpr std::uint16_t kPolyline = 0x0325;
constexpr std::uint16_t kIntersectClipRect = 0x0416;
constexpr std::uint16_t kPolyPolygon = 0x0538;
} // namespace record

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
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
