#include "pictures/Canvas.h"

#include <QLineF>
#include <QPolygonF>

#include <algorithm>

namespace pictures {

PainterCanvas::PainterCanvas(QPainter& painter)
    : painter_(painter)
    , device_(painter.worldTransform())
{
    // Until a clip is set: the whole device.
    if (const QPaintDevice* target = painter.device())
        clipBounds_ = device_.inverted().mapRect(QRectF(0, 0, target->width(), target->height()));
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
    clipBounds_ = QRectF(device.boundingRect());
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

namespace {

// The part of the segment from a to b that lies in `r`, as the parameters from and to along it
// (Liang and Barsky's clipping); false when none does.
bool clipSegment(QPointF a, QPointF b, const QRectF& r, double& from, double& to)
{
    from = 0;
    to = 1;
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) {
            if (t > to)
                return false;
            from = std::max(from, t);
        } else {
            if (t < from)
                return false;
            to = std::min(to, t);
        }
    }
    return true;
}

// The polygon cut to `r`, edge by edge (Sutherland and Hodgman's clipping). Every point inside
// `r` keeps its winding number, so either fill rule fills the same pixels there.
QPolygonF clipPolygon(QPolygonF polygon, const QRectF& r)
{
    const auto cut = [&polygon](auto inside, auto crossing) {
        if (polygon.isEmpty())
            return;
        QPolygonF out;
        QPointF previous = polygon.last();
        bool previousInside = inside(previous);
        for (const QPointF point : std::as_const(polygon)) {
            const bool pointInside = inside(point);
            if (pointInside != previousInside)
                out << crossing(previous, point);
            if (pointInside)
                out << point;
            previous = point;
            previousInside = pointInside;
        }
        polygon = std::move(out);
    };
    const auto atX = [](double x) {
        return [x](QPointF a, QPointF b) { return QPointF(x, a.y() + (x - a.x()) / (b.x() - a.x()) * (b.y() - a.y())); };
    };
    const auto atY = [](double y) {
        return [y](QPointF a, QPointF b) { return QPointF(a.x() + (y - a.y()) / (b.y() - a.y()) * (b.x() - a.x()), y); };
    };
    cut([&](QPointF p) { return p.x() >= r.left(); }, atX(r.left()));
    cut([&](QPointF p) { return p.x() <= r.right(); }, atX(r.right()));
    cut([&](QPointF p) { return p.y() >= r.top(); }, atY(r.top()));
    cut([&](QPointF p) { return p.y() <= r.bottom(); }, atY(r.bottom()));
    return polygon;
}

QRectF boundsOf(std::span<const QPoint> points)
{
    const auto [left, right] = std::minmax_element(points.begin(), points.end(), [](QPoint a, QPoint b) { return a.x() < b.x(); });
    const auto [top, bottom] = std::minmax_element(points.begin(), points.end(), [](QPoint a, QPoint b) { return a.y() < b.y(); });
    return QRectF(QPointF(left->x(), top->y()), QPointF(right->x(), bottom->y()));
}

} // namespace

bool PainterCanvas::thinPen() const
{
    return pen_.style() != Qt::NoPen && pen_.widthF() <= 1;
}

bool PainterCanvas::widePen() const
{
    return pen_.style() != Qt::NoPen && pen_.widthF() > 1;
}

void PainterCanvas::setAntialiasing(bool on)
{
    if (on != antialiasing_) {
        painter_.setRenderHint(QPainter::Antialiasing, on);
        antialiasing_ = on;
    }
}

QRectF PainterCanvas::reach(double margin) const
{
    return clipBounds_.adjusted(-margin, -margin, margin, margin);
}

void PainterCanvas::fillSmooth(const QPainterPath& path)
{
    setAntialiasing(true);
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(brush_);
    // Qt's smoothing rasterizer walks every edge of a shape, also far outside the clip: a
    // shape reaching well beyond it is first cut to it.
    const QRectF near = reach(2);
    if (near.contains(logical_.mapRect(path.controlPointRect()))) {
        painter_.drawPath(path);
        return;
    }
    QPainterPath cut;
    cut.setFillRule(path.fillRule());
    for (const QPolygonF& part : path.toSubpathPolygons(logical_))
        cut.addPolygon(clipPolygon(part, near));
    painter_.setWorldTransform(device_);
    painter_.drawPath(cut);
    painter_.setWorldTransform(logical_ * device_);
}

void PainterCanvas::strokeWide(QPolygonF line, bool closed)
{
    if (line.size() < 2)
        return;
    // Beyond this, no part of the pen reaches what is drawn: half its width, or a mitred
    // corner's reach, and a pixel for smoothing.
    const double margin = pen_.widthF() / 2 * std::max(2.0, pen_.miterLimit()) + 2;
    const QRectF within = reach(margin);
    const bool inside = std::all_of(line.cbegin(), line.cend(), [&](QPointF p) { return within.contains(p); });

    // Smoothing the edges of a pen much wider than that costs Qt tens of milliseconds a shape
    // and shows no more than a stair of single pixels along a broad band.
    constexpr double widestSmoothPen = 32;
    setAntialiasing(pen_.widthF() <= widestSmoothPen);
    painter_.setBrush(Qt::NoBrush);
    painter_.setWorldTransform(device_);
    if (inside) {
        painter_.setPen(pen_);
        if (closed)
            painter_.drawPolygon(line);
        else
            painter_.drawPolyline(line);
        painter_.setWorldTransform(logical_ * device_);
        return;
    }
    if (closed) {
        // Begin the ring at a corner out of reach, so that no join of the pieces shows.
        QPointF* points = line.data();
        const qsizetype count = line.size();
        std::rotate(points, std::find_if(points, points + count, [&](QPointF p) { return !within.contains(p); }),
                    points + count);
        const QPointF first = points[0];
        line << first;
    }

    // The pieces of a solid line are stroked as one path, so that where they overlap their
    // smoothed edges are not laid twice; a dashed one's pieces each begin where the dashes
    // of the whole line would be.
    const bool dashed = pen_.style() != Qt::SolidLine;
    QPainterPath solid;
    QPolygonF piece;
    double pieceStart = 0;
    double travelled = 0;
    const auto flush = [&] {
        if (piece.size() >= 2) {
            if (dashed) {
                QPen pen = pen_;
                pen.setDashOffset(pen.dashOffset() + pieceStart / pen.widthF());
                painter_.setPen(pen);
                painter_.drawPolyline(piece);
            } else {
                solid.addPolygon(piece);
            }
        }
        piece.clear();
    };
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        const QPointF a = line[i];
        const QPointF b = line[i + 1];
        const double length = QLineF(a, b).length();
        double from;
        double to;
        if (clipSegment(a, b, within, from, to)) {
            if (piece.isEmpty() || from > 0) {
                flush();
                piece << a + (b - a) * from;
                pieceStart = travelled + length * from;
            }
            piece << a + (b - a) * to;
            if (to < 1)
                flush();
        } else {
            flush();
        }
        travelled += length;
    }
    flush();
    if (!solid.isEmpty())
        painter_.strokePath(solid, pen_);
    painter_.setWorldTransform(logical_ * device_);
}

void PainterCanvas::drawPolygon(std::span<const QPoint> points, Qt::FillRule rule)
{
    // A one-pixel outline covers the edge of its fill, so both are drawn sharp in one pass.
    if (thinPen()) {
        setAntialiasing(false);
        painter_.setPen(pen_);
        painter_.setBrush(brush_);
        painter_.drawPolygon(points.data(), int(points.size()), rule);
        return;
    }
    if (brush_.style() != Qt::NoBrush) {
        if (reach(2).contains(logical_.mapRect(boundsOf(points)))) {
            setAntialiasing(true);
            painter_.setPen(Qt::NoPen);
            painter_.setBrush(brush_);
            painter_.drawPolygon(points.data(), int(points.size()), rule);
        } else {
            QPainterPath path;
            path.setFillRule(rule);
            QPolygonF polygon(qsizetype(points.size()));
            std::copy(points.begin(), points.end(), polygon.begin());
            path.addPolygon(polygon);
            fillSmooth(path);
        }
    }
    if (widePen()) {
        QPolygonF ring(qsizetype(points.size()));
        std::transform(points.begin(), points.end(), ring.begin(), [&](QPoint p) { return logical_.map(QPointF(p)); });
        strokeWide(ring, true);
    }
}

void PainterCanvas::drawPolyline(std::span<const QPoint> points)
{
    if (thinPen()) {
        setAntialiasing(false);
        painter_.setPen(pen_);
        painter_.drawPolyline(points.data(), int(points.size()));
    } else if (widePen()) {
        QPolygonF line(qsizetype(points.size()));
        std::transform(points.begin(), points.end(), line.begin(), [&](QPoint p) { return logical_.map(QPointF(p)); });
        strokeWide(line, false);
    }
}

void PainterCanvas::drawPath(const QPainterPath& path)
{
    if (thinPen()) {
        setAntialiasing(false);
        painter_.setPen(pen_);
        painter_.setBrush(brush_);
        painter_.drawPath(path);
        return;
    }
    if (brush_.style() != Qt::NoBrush)
        fillSmooth(path);
    if (widePen())
        strokePath(path);
}

void PainterCanvas::strokePath(const QPainterPath& path)
{
    if (thinPen()) {
        setAntialiasing(false);
        painter_.strokePath(path, pen_);
    } else if (widePen()) {
        for (QPolygonF line : path.toSubpathPolygons(logical_)) {
            const bool closed = line.isClosed() && line.size() > 2;
            if (closed)
                line.removeLast();
            strokeWide(line, closed);
        }
    }
}

} // namespace pictures
