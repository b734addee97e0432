#pragma once

// What a metafile draws, as the reader found it: checked commands in the metafile's own
// logical units, ready to be played on a canvas. Objects are already resolved (a selected pen
// is a pen, not a slot of the object table), every count is within the file, and every record
// the drawing does not use (bitmaps, text, palettes) is gone.

#include <QBrush>
#include <QColor>
#include <QPen>
#include <QPoint>
#include <QSize>

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace pictures {

// A run of points (or of polygon sizes) in the display list's shared arrays.
struct Run {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

// A rectangle as a metafile gives it: two corners, in any order.
struct Corners {
    int left = 0, top = 0, right = 0, bottom = 0;
};

namespace draw {

struct SelectPen { QPen pen; };
struct SelectBrush { QBrush brush; };
struct SetWindowOrg { QPoint origin; };
struct SetWindowExt { QSize extent; };
struct OffsetWindowOrg { QPoint by; };
struct ScaleWindowExt { int xNum, xDenom, yNum, yDenom; };
struct SaveState {};
// Negative: that many states back from the current one; positive: the nth state saved.
struct RestoreState { int which; };
struct IntersectClip { Corners rect; };
struct ExcludeClip { Corners rect; };
struct SetBackgroundMode { std::uint16_t mode; };
struct SetBackgroundColour { QColor colour; };
struct SetRasterOperation { std::uint16_t rop2; };
struct SetFillMode { std::uint16_t mode; };
struct SetTextColour { QColor colour; };
struct SetTextAlign { std::uint16_t align; };
struct MoveTo { QPoint to; };
struct LineTo { QPoint to; };
struct Polygon { Run points; };
struct Polyline { Run points; };
// `sizes` counts the points of each polygon; together they use up `points`.
struct PolyPolygon { Run sizes; Run points; };
struct Rectangle { Corners rect; };
struct RoundRect { Corners rect; QSize corner; };
struct Ellipse { Corners rect; };
// An arc of the ellipse in `rect`, counter-clockwise from the ray through `start` to the ray
// through `end`; a pie closes it to the centre, a chord with a straight line.
struct Arc { Corners rect; QPoint start; QPoint end; };
struct Pie { Corners rect; QPoint start; QPoint end; };
struct Chord { Corners rect; QPoint start; QPoint end; };

} // namespace draw

using Command = std::variant<draw::SelectPen, draw::SelectBrush, draw::SetWindowOrg, draw::SetWindowExt,
                             draw::OffsetWindowOrg, draw::ScaleWindowExt, draw::SaveState, draw::RestoreState,
                             draw::IntersectClip, draw::ExcludeClip, draw::SetBackgroundMode,
                             draw::SetBackgroundColour, draw::SetRasterOperation, draw::SetFillMode,
                             draw::SetTextColour, draw::SetTextAlign, draw::MoveTo, draw::LineTo, draw::Polygon,
                             draw::Polyline, draw::PolyPolygon, draw::Rectangle, draw::RoundRect, draw::Ellipse,
                             draw::Arc, draw::Pie, draw::Chord>;

struct DisplayList {
    std::vector<Command> commands;
    std::vector<QPoint> points;
    std::vector<int> polygonSizes;

    std::span<const QPoint> pointsOf(Run run) const { return {points.data() + run.first, run.count}; }
    std::span<const int> sizesOf(Run run) const { return {polygonSizes.data() + run.first, run.count}; }
};

} // namespace pictures
