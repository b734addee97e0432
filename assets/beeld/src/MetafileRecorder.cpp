#include "MetafileRecorder.h"

#include "Refused.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace beeld {

namespace {

// Pen style flags of a Windows metafile pen.
constexpr std::uint16_t kEndCapSquare = 0x0100;
constexpr std::uint16_t kEndCapFlat = 0x0200;
constexpr std::uint16_t kJoinBevel = 0x1000;
constexpr std::uint16_t kJoinMiter = 0x2000;

constexpr int kDeepest = 16;

// Whether p lies within the flatness of the line through a and b. Only exactly rounded
// operations (no hypot or other library functions, whose last bit may differ between
// processors), so that every machine flattens alike.
bool nearLine(QPointF p, QPointF a, QPointF b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double squaredLength = dx * dx + dy * dy;
    if (squaredLength == 0.0) {
        const double ex = p.x() - a.x(), ey = p.y() - a.y();
        return ex * ex + ey * ey <= kFlatness * kFlatness;
    }
    const double cross = dx * (p.y() - a.y()) - dy * (p.x() - a.x());
    return cross * cross <= kFlatness * kFlatness * squaredLength;
}

void flattenCubic(QPointF p0, QPointF p1, QPointF p2, QPointF p3, int depth, std::vector<QPointF>& out)
{
    if (depth >= kDeepest || (nearLine(p1, p0, p3) && nearLine(p2, p0, p3))) {
        out.push_back(p3);
        return;
    }
    const QPointF a = (p0 + p1) / 2, b = (p1 + p2) / 2, c = (p2 + p3) / 2;
    const QPointF ab = (a + b) / 2, bc = (b + c) / 2;
    const QPointF mid = (ab + bc) / 2;
    flattenCubic(p0, a, ab, mid, depth + 1, out);
    flattenCubic(mid, bc, c, p3, depth + 1, out);
}

long cross(QPoint o, QPoint a, QPoint b)
{
    return long(a.x() - o.x()) * (b.y() - o.y()) - long(a.y() - o.y()) * (b.x() - o.x());
}

// Rounded to whole units, without repeated points or points in the middle of a straight run.
std::vector<QPoint> tidy(const std::vector<QPointF>& points)
{
    std::vector<QPoint> out;
    for (const QPointF& p : points) {
        const QPoint q(int(std::lround(p.x())), int(std::lround(p.y())));
        if (!out.empty() && out.back() == q)
            continue;
        if (out.size() >= 2) {
            const QPoint a = out[out.size() - 2], b = out.back();
            const long dot = long(b.x() - a.x()) * (q.x() - b.x()) + long(b.y() - a.y()) * (q.y() - b.y());
            if (cross(a, b, q) == 0 && dot > 0)
                out.pop_back();
        }
        out.push_back(q);
    }
    return out;
}

class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    std::vector<MetaShape> shapes;
    QString problem;  // the first thing a metafile cannot hold

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawPath(const QPainterPath& path) override { record(path, true); }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        if (count < 2)
            return;
        QPainterPath path;
        path.setFillRule(mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
        path.moveTo(points[0]);
        for (int i = 1; i < count; ++i)
            path.lineTo(points[i]);
        if (mode != PolylineMode)
            path.closeSubpath();
        record(path, mode != PolylineMode);
    }

    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { refuse(QStringLiteral("a bitmap")); }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
        refuse(QStringLiteral("a bitmap"));
    }
    void drawTextItem(const QPointF&, const QTextItem&) override { refuse(QStringLiteral("text")); }

private:
    void refuse(const QString& what)
    {
        if (problem.isEmpty())
            problem = what + QStringLiteral(", which a metafile of pens and solid brushes cannot hold");
    }

    void record(const QPainterPath& path, bool mayFill)
    {
        const QPainter* p = painter();
        if (p->opacity() < 1.0)
            refuse(QStringLiteral("transparency"));
        const QTransform t = p->combinedTransform();
        const QBrush brush = p->brush();
        const QPen pen = p->pen();
        if (mayFill && brush.style() != Qt::NoBrush) {
            if (brush.style() != Qt::SolidPattern || brush.color().alpha() != 255)
                refuse(QStringLiteral("a brush that is not one solid colour"));
            MetaShape fill;
            fill.kind = MetaShape::Kind::Fill;
            fill.evenOdd = path.fillRule() == Qt::OddEvenFill;
            fill.colour = brush.color().rgb();
            fill.subpaths = flatten(t.map(path));
            for (auto& s : fill.subpaths)   // a filled polygon closes itself
                if (s.size() > 1 && s.front() == s.back())
                    s.pop_back();
            keep(std::move(fill), 3);
        }
        if (pen.style() != Qt::NoPen) {
            if (pen.style() != Qt::SolidLine || pen.brush().style() != Qt::SolidPattern || pen.color().alpha() != 255)
                refuse(QStringLiteral("a stroke that is not one solid colour (dashes, gradients or transparency)"));
            MetaShape stroke;
            stroke.kind = MetaShape::Kind::Stroke;
            stroke.pen.colour = pen.color().rgb();
            if (!pen.isCosmetic()) {
                const double scale = std::sqrt(std::abs(t.determinant()));
                const double width = pen.widthF() * scale;
                if (!(width < 32767.0))
                    refuse(QStringLiteral("a stroke %1 units wide, beyond the 16-bit pen width").arg(width));
                stroke.pen.width = std::clamp(int(std::lround(width)), 1, 32767);
                stroke.pen.style = std::uint16_t(
                    (pen.capStyle() == Qt::FlatCap ? kEndCapFlat : pen.capStyle() == Qt::SquareCap ? kEndCapSquare : 0) |
                    (pen.joinStyle() == Qt::BevelJoin ? kJoinBevel : pen.joinStyle() == Qt::RoundJoin ? 0 : kJoinMiter));
            }
            stroke.subpaths = flatten(t.map(path));
            keep(std::move(stroke), 2);
        }
    }

    void keep(MetaShape shape, size_t fewestPoints)
    {
        std::erase_if(shape.subpaths, [fewestPoints](const std::vector<QPoint>& s) { return s.size() < fewestPoints; });
        if (!shape.subpaths.empty())
            shapes.push_back(std::move(shape));
    }

    std::vector<std::vector<QPoint>> flatten(const QPainterPath& path)
    {
        std::vector<std::vector<QPointF>> subpaths;
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            const QPointF point(e.x, e.y);
            if (!std::isfinite(point.x()) || !std::isfinite(point.y()) || std::abs(point.x()) > 32767.0 ||
                std::abs(point.y()) > 32767.0) {
                refuse(QStringLiteral("a point at (%1, %2), outside the 16-bit coordinates").arg(point.x()).arg(point.y()));
                return {};
            }
            if (e.type == QPainterPath::MoveToElement || subpaths.empty()) {
                subpaths.push_back({point});
            } else if (e.type == QPainterPath::LineToElement) {
                subpaths.back().push_back(point);
            } else if (e.type == QPainterPath::CurveToElement && i + 2 < path.elementCount()) {
                const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
                flattenCubic(subpaths.back().back(), point, QPointF(c2.x, c2.y), QPointF(end.x, end.y), 0, subpaths.back());
                i += 2;
            }
        }
        std::vector<std::vector<QPoint>> out;
        for (const auto& s : subpaths)
            out.push_back(tidy(s));
        return out;
    }
};

class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(QSize size) : size_(size) {}
    RecordingEngine engine;

    QPaintEngine* paintEngine() const override { return const_cast<RecordingEngine*>(&engine); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return size_.width() * 254 / 14400;
        case PdmHeightMM: return size_.height() * 254 / 14400;
        case PdmNumColors: return 1 << 24;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 1440;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        case PdmDevicePixelRatioF_EncodedA:
        case PdmDevicePixelRatioF_EncodedB: return QPaintDevice::encodeMetricF(metric, 1.0);
#endif
        }
        return 0;
    }

private:
    QSize size_;
};

} // namespace

std::vector<MetaShape> recordDrawing(const Drawing& drawing, QSize frame)
{
    RecordingDevice device(frame);
    QSvgRenderer renderer(drawing.svg);
    if (!renderer.isValid())
        throw Refused(drawing.name + QStringLiteral(": Qt SVG cannot read the drawing"));
    QPainter painter(&device);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(frame)));
    painter.end();
    if (!device.engine.problem.isEmpty())
        throw Refused(drawing.name + QStringLiteral(": draws ") + device.engine.problem);
    return std::move(device.engine.shapes);
}

} // namespace beeld
