#pragma once

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRegion>
#include <QTransform>

#include <optional>
#include <span>

namespace pictures {

// What a metafile is drawn on. Shapes arrive in the metafile's logical units together with
// the transform that maps them to the device; the clip arrives in device pixels, and so does
// the width of every pen (pens are cosmetic). The metafile painter tells a change of state only
// when the state really changes.
class Canvas {
public:
    virtual ~Canvas() = default;

    virtual void setTransform(const QTransform& logicalToDevice) = 0;
    // Nothing is drawn outside it.
    virtual void setClip(const QRegion& device) = 0;
    virtual void setPen(const QPen& pen) = 0;
    virtual void setBrush(const QBrush& brush) = 0;
    // Opaque: the gaps of dashed lines and hatches take the background colour.
    virtual void setBackground(Qt::BGMode mode, const QColor& colour) = 0;
    virtual void setCompositionMode(QPainter::CompositionMode mode) = 0;

    // Filled with the brush and outlined with the pen; closed.
    virtual void drawPolygon(std::span<const QPoint> points, Qt::FillRule rule) = 0;
    // Outlined with the pen only; open.
    virtual void drawPolyline(std::span<const QPoint> points) = 0;
    // Filled with the brush (by the path's fill rule) and outlined with the pen.
    virtual void drawPath(const QPainterPath& path) = 0;
    // Outlined with the pen only.
    virtual void strokePath(const QPainterPath& path) = 0;
};

// A canvas on a QPainter, whose coordinates at the time it is made are the device. The
// painter's state is given back as it was when the canvas goes.
//
// Pens of one device pixel are drawn sharp (not antialiased), so that a picture squeezed into
// a small control keeps crisp outlines; a shape outlined by one is drawn sharp as a whole, as
// its outline covers the edge of its fill. Fills without an outline, and wide pens up to 32
// pixels, are antialiased. Shapes and wide lines reaching far beyond the clip are first cut to it, so that
// a shape far larger than the picture costs no more than one across it.
class PainterCanvas final : public Canvas {
public:
    explicit PainterCanvas(QPainter& painter);
    ~PainterCanvas() override;
    PainterCanvas(const PainterCanvas&) = delete;
    PainterCanvas& operator=(const PainterCanvas&) = delete;

    void setTransform(const QTransform& logicalToDevice) override;
    void setClip(const QRegion& device) override;
    void setPen(const QPen& pen) override;
    void setBrush(const QBrush& brush) override;
    void setBackground(Qt::BGMode mode, const QColor& colour) override;
    void setCompositionMode(QPainter::CompositionMode mode) override;

    void drawPolygon(std::span<const QPoint> points, Qt::FillRule rule) override;
    void drawPolyline(std::span<const QPoint> points) override;
    void drawPath(const QPainterPath& path) override;
    void strokePath(const QPainterPath& path) override;

private:
    bool thinPen() const;
    bool widePen() const;
    void setAntialiasing(bool on);
    // The clip's bounds widened by `margin` device pixels.
    QRectF reach(double margin) const;
    void fillSmooth(const QPainterPath& path);
    // `line` in device coordinates; a closed one does not repeat its first point.
    void strokeWide(QPolygonF line, bool closed);

    QPainter& painter_;
    QTransform device_;
    QTransform logical_;
    std::optional<QRegion> entryClip_;
    QRectF clipBounds_;
    QPen pen_;
    QBrush brush_;
    bool antialiasing_ = false;
};

} // namespace pictures
