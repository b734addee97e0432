#pragma once

// A canvas that writes down what reaches it, one line per call, for tests of the metafile
// painter:
//   "transform 0.1 0.2 5 6"               x scale, y scale, x offset, y offset
//   "clip 0,0 100x50"                     the clip's rectangles, or "clip empty"
//   "pen #ff0000 cosmetic solid"          or "pen #000000 width 5 dash", "pen none"
//   "brush #00ff00 solid"                 or "brush #0000ff pattern 12", "brush none"
//   "background opaque #ffffff"           or "background transparent #ffffff"
//   "composition 22"                      a QPainter::CompositionMode
//   "polygon odd-even (0,0) (10,0) (0,10)"
//   "polyline (0,0) (10,0)"
//   "path winding 2 figures 0,0 10x10"    fill rule, closed figures, bounds (rounded)
//   "stroke 0,0 10x10"                    an open path, by its bounds

#include "pictures/Canvas.h"

#include <QStringList>

class RecordingCanvas : public pictures::Canvas {
public:
    QStringList calls;

    // The calls that draw something.
    QStringList shapes() const { return filtered({"polygon", "polyline", "path", "stroke"}); }
    // The calls that begin with `word`.
    QStringList callsOf(const QString& word) const { return filtered(QStringList{word}); }
    QTransform transform;
    QPen pen;
    QBrush brush;

    void setTransform(const QTransform& t) override
    {
        transform = t;
        calls << QStringLiteral("transform %1 %2 %3 %4").arg(t.m11()).arg(t.m22()).arg(t.dx()).arg(t.dy());
    }
    void setClip(const QRegion& region) override
    {
        QStringList rects;
        for (const QRect& r : region)
            rects << QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        calls << (rects.isEmpty() ? QStringLiteral("clip empty") : QStringLiteral("clip ") + rects.join(QLatin1String("; ")));
    }
    void setPen(const QPen& p) override
    {
        pen = p;
        if (p.style() == Qt::NoPen) {
            calls << QStringLiteral("pen none");
            return;
        }
        const QString width = p.isCosmetic() && p.widthF() <= 1 ? QStringLiteral("cosmetic")
                                                                  : QStringLiteral("width %1").arg(p.widthF());
        calls << QStringLiteral("pen %1 %2 %3").arg(p.color().name(), width, styleName(p.style()));
    }
    void setBrush(const QBrush& b) override
    {
        brush = b;
        if (b.style() == Qt::NoBrush)
            calls << QStringLiteral("brush none");
        else if (b.style() == Qt::SolidPattern)
            calls << QStringLiteral("brush %1 solid").arg(b.color().name());
        else
            calls << QStringLiteral("brush %1 pattern %2").arg(b.color().name()).arg(int(b.style()));
    }
    void setBackground(Qt::BGMode mode, const QColor& colour) override
    {
        calls << QStringLiteral("background %1 %2")
                     .arg(mode == Qt::OpaqueMode ? QStringLiteral("opaque") : QStringLiteral("transparent"), colour.name());
    }
    void setCompositionMode(QPainter::CompositionMode mode) override
    {
        calls << QStringLiteral("composition %1").arg(int(mode));
    }
    void drawPolygon(std::span<const QPoint> points, Qt::FillRule rule) override
    {
        calls << QStringLiteral("polygon %1 %2").arg(ruleName(rule), pointList(points));
    }
    void drawPolyline(std::span<const QPoint> points) override
    {
        calls << QStringLiteral("polyline ") + pointList(points);
    }
    void drawPath(const QPainterPath& path) override
    {
        int figures = 0;
        for (int i = 0; i < path.elementCount(); ++i)
            figures += path.elementAt(i).isMoveTo();
        calls << QStringLiteral("path %1 %2 figures %3").arg(ruleName(path.fillRule())).arg(figures).arg(bounds(path));
    }
    void strokePath(const QPainterPath& path) override
    {
        calls << QStringLiteral("stroke ") + bounds(path);
    }

private:
    QStringList filtered(const QStringList& words) const
    {
        QStringList out;
        for (const QString& call : calls)
            if (words.contains(call.section(QLatin1Char(' '), 0, 0)))
                out << call;
        return out;
    }
    static QString pointList(std::span<const QPoint> points)
    {
        QStringList out;
        for (const QPoint p : points)
            out << QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
        return out.join(QLatin1Char(' '));
    }
    static QString bounds(const QPainterPath& path)
    {
        const QRect r = path.boundingRect().toRect();
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    static QString ruleName(Qt::FillRule rule) { return rule == Qt::OddEvenFill ? QStringLiteral("odd-even") : QStringLiteral("winding"); }
    static QString styleName(Qt::PenStyle style)
    {
        switch (style) {
        case Qt::SolidLine: return QStringLiteral("solid");
        case Qt::DashLine: return QStringLiteral("dash");
        case Qt::DotLine: return QStringLiteral("dot");
        case Qt::DashDotLine: return QStringLiteral("dash-dot");
        case Qt::DashDotDotLine: return QStringLiteral("dash-dot-dot");
        default: return QString::number(int(style));
        }
    }
};
