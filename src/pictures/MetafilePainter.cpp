#include "pictures/MetafilePainter.h"

#include "pictures/MetafileRecords.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace pictures {

using namespace wmf;

namespace {

QPen cosmeticBlackPen()
{
    QPen pen(Qt::black);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The drawing state of a device context, as SaveDC keeps it and RestoreDC gives it back.
struct DrawingState {
    QPen pen = cosmeticBlackPen();
    QBrush brush{QColor(Qt::white)};
    // The window, far from the limits of int whatever the records do to it.
    qint64 originX = 0, originY = 0;
    qint64 extentX = 1, extentY = 1;
    QRegion clip;
    bool opaqueBackground = true;
    QColor backgroundColour{Qt::white};
    std::uint16_t rop2 = R2_COPYPEN;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    QColor textColour{Qt::black};
    std::uint16_t textAlign = 0;
    QPoint position;
};

constexpr qint64 WindowLimit = qint64(1) << 30;

QRectF rectOf(const Corners& c)
{
    return QRectF(QPointF(c.left, c.top), QPointF(c.right, c.bottom)).normalized();
}

// The parametric angle, in degrees, at which the ray from the centre of `ellipse` through
// `point` meets it (counter-clockwise from three o'clock, as QPainterPath::arcTo counts).
double angleOnEllipse(const QRectF& ellipse, QPoint point)
{
    const double dx = point.x() - ellipse.center().x();
    const double dy = ellipse.center().y() - point.y();
    if (dx == 0 && dy == 0)
        return 0;
    return std::atan2(dy * ellipse.width(), dx * ellipse.height()) * 180 / std::numbers::pi;
}

enum class ArcShape { Open, Pie, Chord };

QPainterPath arcPath(const Corners& corners, QPoint start, QPoint end, ArcShape shape)
{
    QPainterPath path;
    const QRectF ellipse = rectOf(corners);
    if (ellipse.width() == 0 || ellipse.height() == 0)
        return path;
    const double from = angleOnEllipse(ellipse, start);
    double sweep = angleOnEllipse(ellipse, end) - from;
    // Counter-clockwise from start to end; the same ray twice is the whole ellipse.
    if (sweep <= 0)
        sweep += 360;
    if (shape == ArcShape::Pie) {
        path.moveTo(ellipse.center());
        path.arcTo(ellipse, from, sweep);
    } else {
        path.arcMoveTo(ellipse, from);
        path.arcTo(ellipse, from, sweep);
    }
    if (shape != ArcShape::Open)
        path.closeSubpath();
    return path;
}

QColor inverted(const QColor& colour)
{
    return QColor(255 - colour.red(), 255 - colour.green(), 255 - colour.blue());
}

class Player {
public:
    Player(const Metafile& metafile, Canvas& canvas, const QRectF& target)
        : list_(metafile.drawing), canvas_(canvas), target_(target)
    {
        state_.originX = metafile.frameOrigin.x();
        state_.originY = metafile.frameOrigin.y();
        state_.extentX = metafile.frameExtent.width() != 0 ? metafile.frameExtent.width() : 1;
        state_.extentY = metafile.frameExtent.height() != 0 ? metafile.frameExtent.height() : 1;
        state_.clip = QRegion(target.toAlignedRect());
    }

    void play()
    {
        for (const Command& command : list_.commands)
            std::visit([this](const auto& c) { run(c); }, command);
    }

private:
    // ---- state

    void run(const draw::SelectPen& c) { state_.pen = c.pen; penDirty_ = true; }
    void run(const draw::SelectBrush& c) { state_.brush = c.brush; brushDirty_ = true; }
    void run(const draw::SetWindowOrg& c)
    {
        state_.originX = c.origin.x();
        state_.originY = c.origin.y();
        transformDirty_ = true;
    }
    void run(const draw::OffsetWindowOrg& c)
    {
        state_.originX = std::clamp(state_.originX + c.by.x(), -WindowLimit, WindowLimit);
        state_.originY = std::clamp(state_.originY + c.by.y(), -WindowLimit, WindowLimit);
        transformDirty_ = true;
    }
    void run(const draw::SetWindowExt& c) { setExtent(c.extent.width(), c.extent.height()); }
    void run(const draw::ScaleWindowExt& c)
    {
        if (c.xDenom == 0 || c.yDenom == 0)
            return;
        setExtent(state_.extentX * c.xNum / c.xDenom, state_.extentY * c.yNum / c.yDenom);
    }
    // A zero extent would divide by zero: it is ignored, as the system ignores it. A negative
    // one runs that axis the other way.
    void setExtent(qint64 x, qint64 y)
    {
        if (x == 0 || y == 0 || std::abs(x) > WindowLimit || std::abs(y) > WindowLimit)
            return;
        state_.extentX = x;
        state_.extentY = y;
        transformDirty_ = true;
    }

    void run(const draw::SaveState&) { saved_.push_back(state_); }
    void run(const draw::RestoreState& c)
    {
        const qsizetype depth = qsizetype(saved_.size());
        const qsizetype index = c.which < 0 ? depth + c.which : qsizetype(c.which) - 1;
        if (c.which == 0 || index < 0 || index >= depth)
            return;
        state_ = saved_[std::size_t(index)];
        saved_.resize(std::size_t(index));
        penDirty_ = brushDirty_ = transformDirty_ = clipDirty_ = backgroundDirty_ = true;
    }

    void run(const draw::IntersectClip& c)
    {
        state_.clip &= deviceRegion(c.rect);
        clipDirty_ = true;
    }
    void run(const draw::ExcludeClip& c)
    {
        state_.clip -= deviceRegion(c.rect);
        clipDirty_ = true;
    }

    void run(const draw::SetBackgroundMode& c)
    {
        if (c.mode != TRANSPARENT && c.mode != OPAQUE)
            return;
        state_.opaqueBackground = c.mode == OPAQUE;
        backgroundDirty_ = true;
    }
    void run(const draw::SetBackgroundColour& c) { state_.backgroundColour = c.colour; backgroundDirty_ = true; }
    void run(const draw::SetRasterOperation& c)
    {
        if (c.rop2 < R2_BLACK || c.rop2 > R2_WHITE)
            return;
        state_.rop2 = c.rop2;
        penDirty_ = brushDirty_ = true;
    }
    void run(const draw::SetFillMode& c)
    {
        if (c.mode == ALTERNATE)
            state_.fillRule = Qt::OddEvenFill;
        else if (c.mode == WINDING)
            state_.fillRule = Qt::WindingFill;
    }
    // Text is not drawn, but its colour and alignment belong to the state all the same.
    void run(const draw::SetTextColour& c) { state_.textColour = c.colour; }
    void run(const draw::SetTextAlign& c) { state_.textAlign = c.align; }

    // ---- shapes

    void run(const draw::MoveTo& c) { state_.position = c.to; }
    void run(const draw::LineTo& c)
    {
        const QPoint line[2] = {state_.position, c.to};
        state_.position = c.to;
        if (ready())
            canvas_.drawPolyline(line);
    }
    void run(const draw::Polygon& c)
    {
        if (c.points.count >= 2 && ready())
            canvas_.drawPolygon(list_.pointsOf(c.points), state_.fillRule);
    }
    void run(const draw::Polyline& c)
    {
        if (c.points.count >= 2 && ready())
            canvas_.drawPolyline(list_.pointsOf(c.points));
    }
    void run(const draw::PolyPolygon& c)
    {
        if (!ready())
            return;
        QPainterPath path;
        path.setFillRule(state_.fillRule);
        const auto points = list_.pointsOf(c.points);
        std::size_t at = 0;
        for (const int size : list_.sizesOf(c.sizes)) {
            if (size >= 2) {
                path.moveTo(points[at]);
                for (int i = 1; i < size; ++i)
                    path.lineTo(points[at + std::size_t(i)]);
                path.closeSubpath();
            }
            at += std::size_t(size);
        }
        canvas_.drawPath(path);
    }
    void run(const draw::Rectangle& c)
    {
        QPainterPath path;
        path.addRect(rectOf(c.rect));
        drawClosed(path);
    }
    void run(const draw::RoundRect& c)
    {
        QPainterPath path;
        path.addRoundedRect(rectOf(c.rect), std::abs(c.corner.width()) / 2.0, std::abs(c.corner.height()) / 2.0);
        drawClosed(path);
    }
    void run(const draw::Ellipse& c)
    {
        QPainterPath path;
        path.addEllipse(rectOf(c.rect));
        drawClosed(path);
    }
    void run(const draw::Arc& c)
    {
        const QPainterPath path = arcPath(c.rect, c.start, c.end, ArcShape::Open);
        if (!path.isEmpty() && ready())
            canvas_.strokePath(path);
    }
    void run(const draw::Pie& c) { drawClosed(arcPath(c.rect, c.start, c.end, ArcShape::Pie)); }
    void run(const draw::Chord& c) { drawClosed(arcPath(c.rect, c.start, c.end, ArcShape::Chord)); }

    void drawClosed(const QPainterPath& path)
    {
        if (!path.isEmpty() && ready())
            canvas_.drawPath(path);
    }

    // ---- the canvas

    QTransform transform() const
    {
        const double sx = target_.width() / double(state_.extentX);
        const double sy = target_.height() / double(state_.extentY);
        return QTransform(sx, 0, 0, sy, target_.left() - double(state_.originX) * sx,
                          target_.top() - double(state_.originY) * sy);
    }

    QRegion deviceRegion(const Corners& corners) const
    {
        // Far outside the target is as good as the edge of the world.
        const QRectF world = target_.adjusted(-4 * target_.width() - 1, -4 * target_.height() - 1,
                                              4 * target_.width() + 1, 4 * target_.height() + 1);
        return QRegion(transform().mapRect(rectOf(corners)).intersected(world).toAlignedRect());
    }

    // Brings the canvas up to the drawing state; false when nothing should be drawn.
    bool ready()
    {
        if (state_.rop2 == R2_NOP)
            return false;
        if (transformDirty_) {
            canvas_.setTransform(transform());
            transformDirty_ = false;
            penDirty_ = penDirty_ || !state_.pen.isCosmetic();
        }
        if (clipDirty_) {
            canvas_.setClip(state_.clip);
            clipDirty_ = false;
        }
        if (backgroundDirty_) {
            canvas_.setBackground(state_.opaqueBackground ? Qt::OpaqueMode : Qt::TransparentMode,
                                  state_.backgroundColour);
            backgroundDirty_ = false;
        }
        if (penDirty_ || brushDirty_) {
            // The raster operations that only change the colour drawn are done on the colour;
            // the others combine with what is already there.
            QPen pen = devicePen();
            QBrush brush = state_.brush;
            if (const auto colour = fixedColour(); colour) {
                pen.setColor(*colour);
                if (brush.style() != Qt::NoBrush)
                    brush.setColor(*colour);
            } else if (state_.rop2 == R2_NOTCOPYPEN) {
                pen.setColor(inverted(pen.color()));
                brush.setColor(inverted(brush.color()));
            }
            const QPainter::CompositionMode mode = compositionMode();
            if (mode != composition_) {
                canvas_.setCompositionMode(mode);
                composition_ = mode;
            }
            if (penDirty_)
                canvas_.setPen(pen);
            if (brushDirty_)
                canvas_.setBrush(brush);
            penDirty_ = brushDirty_ = false;
        }
        return true;
    }

    // A wide pen is round on the device and as wide there as its width measured along x, as a
    // device context draws it. One wider than the target's diagonal is drawn as wide as that:
    // such a pen is a fault of the file, and drawing it wider would only cost time.
    QPen devicePen() const
    {
        QPen pen = state_.pen;
        if (pen.isCosmetic() || pen.style() == Qt::NoPen)
            return pen;
        const double widest = std::hypot(target_.width(), target_.height()) + 2;
        pen.setCosmetic(true);
        pen.setWidthF(std::clamp(pen.widthF() * std::abs(target_.width() / double(state_.extentX)), 1.0, widest));
        return pen;
    }

    std::optional<QColor> fixedColour() const
    {
        if (state_.rop2 == R2_BLACK)
            return QColor(Qt::black);
        if (state_.rop2 == R2_WHITE)
            return QColor(Qt::white);
        return std::nullopt;
    }

    QPainter::CompositionMode compositionMode() const
    {
        switch (state_.rop2) {
        case R2_NOTMERGEPEN: return QPainter::RasterOp_NotSourceAndNotDestination;
        case R2_MASKNOTPEN: return QPainter::RasterOp_NotSourceAndDestination;
        case R2_MASKPENNOT: return QPainter::RasterOp_SourceAndNotDestination;
        case R2_NOT: return QPainter::RasterOp_NotDestination;
        case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
        case R2_NOTMASKPEN: return QPainter::RasterOp_NotSourceOrNotDestination;
        case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
        case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
        case R2_MERGENOTPEN: return QPainter::RasterOp_NotSourceOrDestination;
        case R2_MERGEPENNOT: return QPainter::RasterOp_SourceOrNotDestination;
        case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
        default: return QPainter::CompositionMode_SourceOver;
        }
    }

    const DisplayList& list_;
    Canvas& canvas_;
    const QRectF target_;
    DrawingState state_;
    std::vector<DrawingState> saved_;
    QPainter::CompositionMode composition_ = QPainter::CompositionMode_SourceOver;
    bool penDirty_ = true, brushDirty_ = true, transformDirty_ = true, clipDirty_ = true, backgroundDirty_ = true;
};

} // namespace

void playMetafile(const Metafile& metafile, Canvas& canvas, const QRectF& target)
{
    if (target.isEmpty())
        return;
    Player(metafile, canvas, target).play();
}

void drawMetafile(const Metafile& metafile, QPainter& painter, const QRectF& target)
{
    PainterCanvas canvas(painter);
    playMetafile(metafile, canvas, target);
}

} // namespace pictures
