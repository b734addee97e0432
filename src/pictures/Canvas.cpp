#include "pictures/Canvas.h"

namespace pictures {

PainterCanvas::PainterCanvas(QPainter& painter)
    : painter_(painter)
    , device_(painter.worldTransform())
{
    painter_.save();
    if (painter_.hasClipping())
        entryClip_ = painter_.clipRegion();
    painter_.setRenderHint(QPainter::Antialiasing, false);
}

PainterCanvas::~PainterCanvas()
{
    painter_.restore();
}

void PainterCanvas::setTransform(const QTransform& logicalToDevice)
{
    logical_ = logicalToDevice;
    painter_.setWorldTransform(logical_ * device_);
}

void PainterCanvas::setClip(const QRegion& device)
{
    // A region is taken in the painter's present coordinates: give it the device's.
    painter_.setWorldTransform(device_);
    painter_.setClipRegion(entryClip_ ? device.intersected(*entryClip_) : device);
    painter_.setWorldTransform(logical_ * device_);
}

void PainterCanvas::setPen(const QPen& pen)
{
    pen_ = pen;
}

void PainterCanvas::setBrush(const QBrush& brush)
{
    brush_ = brush;
}

void PainterCanvas::setBackground(Qt::BGMode mode, const QColor& colour)
{
    painter_.setBackgroundMode(mode);
    painter_.setBackground(colour);
}

void PainterCanvas::setCompositionMode(QPainter::CompositionMode mode)
{
    painter_.setCompositionMode(mode);
}

template <typename Draw>
void PainterCanvas::fillThenOutline(Draw&& draw)
{
    const bool fill = brush_.style() != Qt::NoBrush;
    const bool stroke = pen_.style() != Qt::NoPen;
    // A one-pixel outline covers the edge of its fill, so both are drawn sharp in one pass; a
    // fill without one, or with a wide pen, gets smooth edges.
    setAntialiasing(!(stroke && pen_.isCosmetic()));
    painter_.setPen(pen_);
    painter_.setBrush(fill ? brush_ : QBrush(Qt::NoBrush));
    draw();
}

void PainterCanvas::outline(const auto& draw)
{
    setAntialiasing(!pen_.isCosmetic());
    painter_.setPen(pen_);
    painter_.setBrush(Qt::NoBrush);
    draw();
}

void PainterCanvas::setAntialiasing(bool on)
{
    if (on != antialiasing_) {
        painter_.setRenderHint(QPainter::Antialiasing, on);
        antialiasing_ = on;
    }
}

void PainterCanvas::drawPolygon(std::span<const QPoint> points, Qt::FillRule rule)
{
    fillThenOutline([&] { painter_.drawPolygon(points.data(), int(points.size()), rule); });
}

void PainterCanvas::drawPolyline(std::span<const QPoint> points)
{
    if (pen_.style() != Qt::NoPen)
        outline([&] { painter_.drawPolyline(points.data(), int(points.size())); });
}

void PainterCanvas::drawPath(const QPainterPath& path)
{
    fillThenOutline([&] { painter_.drawPath(path); });
}

void PainterCanvas::strokePath(const QPainterPath& path)
{
    if (pen_.style() != Qt::NoPen)
        outline([&] { painter_.strokePath(path, pen_); });
}

} // namespace pictures
