#include "Metafile.h"

#include "Refused.h"

#include <QtEndian>

#include <cmath>

#include <functional>
#include <optional>

namespace beeld {

namespace {

constexpr std::uint16_t kTransparentBackground = 1;
constexpr std::uint16_t kCopyPen = 13;
constexpr std::uint16_t kSolidBrush = 0;
constexpr std::uint32_t kHeaderWords = 9;

class Writer {
public:
    void put(std::uint16_t function, std::initializer_list<std::int32_t> words)
    {
        begin(function, words.size());
        for (const std::int32_t w : words)
            word(w);
    }

    // A record whose parameters the caller adds with word().
    void begin(std::uint16_t function, size_t parameterWords)
    {
        const std::uint64_t size = 3 + std::uint64_t(parameterWords);
        if (size > 0xFFFFFFFFu)
            throw Refused(QStringLiteral("a metafile record of %1 words is too large").arg(size));
        largest_ = std::max(largest_, std::uint32_t(size));
        dword(std::uint32_t(size));
        word(function);
    }

    void word(std::int32_t w)
    {
        char b[2];
        qToLittleEndian<quint16>(quint16(w & 0xFFFF), b);
        body_.append(b, 2);
    }
    void dword(std::uint32_t d)
    {
        word(std::int32_t(d & 0xFFFF));
        word(std::int32_t(d >> 16));
    }
    void colour(QRgb c)
    {
        word(qRed(c) | (qGreen(c) << 8));
        word(qBlue(c));
    }

    // Objects take the lowest free slot of the table, as a metafile player gives them.
    int create(std::uint16_t function, const std::function<void()>& parameters, size_t parameterWords)
    {
        begin(function, parameterWords);
        parameters();
        size_t slot = 0;
        while (slot < slots_.size() && slots_[slot])
            ++slot;
        if (slot == slots_.size())
            slots_.push_back(false);
        slots_[slot] = true;
        return int(slot);
    }
    void remove(int slot)
    {
        put(wmf::META_DELETEOBJECT, {slot});
        slots_[size_t(slot)] = false;
    }

    QByteArray finish(QSize frame, int unitsPerInch)
    {
        put(wmf::META_EOF, {});
        const std::uint32_t words = kHeaderWords + std::uint32_t(body_.size() / 2);

        Writer file;
        // Placeable header: key, handle, bounding box, units per inch, reserved, checksum.
        file.dword(wmf::PlaceableKey);
        file.word(0);
        for (const int v : {0, 0, frame.width(), frame.height()})
            file.word(v);
        file.word(unitsPerInch);
        file.dword(0);
        std::uint16_t checksum = 0;
        for (int i = 0; i < 10; ++i)
            checksum ^= qFromLittleEndian<quint16>(file.body_.constData() + 2 * i);
        file.word(checksum);
        // Standard header: in memory, 9 words, version 3.0, size, objects, largest record.
        file.word(1);
        file.word(kHeaderWords);
        file.word(0x0300);
        file.dword(words);
        file.word(int(slots_.size()));
        file.dword(largest_);
        file.word(0);
        return file.body_ + body_;
    }

private:
    QByteArray body_;
    std::uint32_t largest_ = 0;
    std::vector<bool> slots_;
};

struct Selected {
    int slot = -1;
    std::optional<MetaPen> pen;
    std::optional<QRgb> brush;
};

// Turns one way only, once around: a polygon that both fill rules fill alike.
bool convex(const std::vector<QPoint>& p)
{
    int sign = 0;
    double turning = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const QPoint a = p[i], b = p[(i + 1) % p.size()], c = p[(i + 2) % p.size()];
        const double cross = double(b.x() - a.x()) * (c.y() - b.y()) - double(b.y() - a.y()) * (c.x() - b.x());
        const double dot = double(b.x() - a.x()) * (c.x() - b.x()) + double(b.y() - a.y()) * (c.y() - b.y());
        turning += std::atan2(cross, dot);
        if (cross == 0)
            continue;
        if (sign == 0)
            sign = cross > 0 ? 1 : -1;
        else if ((cross > 0 ? 1 : -1) != sign)
            return false;
    }
    return std::abs(turning) < 3 * M_PI;  // once around is 2 pi, a five-pointed star 4 pi
}

class Painter {
public:
    explicit Painter(Writer& w) : w_(w) {}

    void usePen(const MetaPen& pen)
    {
        if (pen_.pen == pen)
            return;
        const int slot = w_.create(wmf::META_CREATEPENINDIRECT, [&] {
            w_.word(pen.style);
            w_.word(pen.width);
            w_.word(0);
            w_.colour(pen.colour);
        }, 5);
        swap(pen_, slot);
        pen_.pen = pen;
    }

    void useBrush(QRgb colour)
    {
        if (brush_.brush == colour)
            return;
        const int slot = w_.create(wmf::META_CREATEBRUSHINDIRECT, [&] {
            w_.word(kSolidBrush);
            w_.colour(colour);
            w_.word(0);
        }, 4);
        swap(brush_, slot);
        brush_.brush = colour;
    }

    void useFillRule(bool evenOdd, const std::vector<std::vector<QPoint>>& subpaths)
    {
        if (subpaths.size() == 1 && convex(subpaths.front()))
            return;  // both rules fill it alike
        const std::uint16_t mode = evenOdd ? kAlternate : kWinding;
        if (fillMode_ != mode)
            w_.put(wmf::META_SETPOLYFILLMODE, {mode});
        fillMode_ = mode;
    }

    void polygons(const std::vector<std::vector<QPoint>>& subpaths)
    {
        size_t points = 0;
        for (const auto& s : subpaths) {
            if (s.size() > 32767)
                throw Refused(QStringLiteral("a polygon of %1 points (at most 32767)").arg(s.size()));
            points += s.size();
        }
        if (subpaths.size() == 1) {
            w_.begin(wmf::META_POLYGON, 1 + 2 * points);
            w_.word(int(points));
        } else {
            if (subpaths.size() > 32767)
                throw Refused(QStringLiteral("%1 polygons in one shape (at most 32767)").arg(subpaths.size()));
            w_.begin(wmf::META_POLYPOLYGON, 1 + subpaths.size() + 2 * points);
            w_.word(int(subpaths.size()));
            for (const auto& s : subpaths)
                w_.word(int(s.size()));
        }
        for (const auto& s : subpaths)
            for (const QPoint& p : s) {
                w_.word(p.x());
                w_.word(p.y());
            }
    }

    void polyline(const std::vector<QPoint>& points)
    {
        if (points.size() > 32767)
            throw Refused(QStringLiteral("a line of %1 points (at most 32767)").arg(points.size()));
        w_.begin(wmf::META_POLYLINE, 1 + 2 * points.size());
        w_.word(int(points.size()));
        for (const QPoint& p : points) {
            w_.word(p.x());
            w_.word(p.y());
        }
    }

    void deleteAll()
    {
        for (Selected* s : {&pen_, &brush_})
            if (s->slot >= 0)
                w_.remove(s->slot);
    }

private:
    void swap(Selected& selected, int slot)
    {
        w_.put(wmf::META_SELECTOBJECT, {slot});
        if (selected.slot >= 0)
            w_.remove(selected.slot);
        selected.slot = slot;
    }

    Writer& w_;
    Selected pen_;
    Selected brush_;
    std::uint16_t fillMode_ = 0;
};

// A stroke's closed subpaths without the point that repeats the first; empty if any is open.
std::vector<std::vector<QPoint>> closedOutline(const MetaShape& stroke)
{
    std::vector<std::vector<QPoint>> out;
    for (const auto& s : stroke.subpaths) {
        if (s.size() < 4 || s.front() != s.back())
            return {};
        out.emplace_back(s.begin(), s.end() - 1);
    }
    return out;
}

} // namespace

QByteArray metafileBytes(const std::vector<MetaShape>& shapes, QSize frame, int unitsPerInch)
{
    Writer w;
    w.put(wmf::META_SETWINDOWORG, {0, 0});
    w.put(wmf::META_SETWINDOWEXT, {frame.height(), frame.width()});
    w.put(wmf::META_SAVEDC, {});
    // The state the drawing takes for granted, whatever it is played into.
    w.put(wmf::META_SETBKMODE, {kTransparentBackground});
    w.put(wmf::META_SETROP2, {kCopyPen});
    w.put(wmf::META_INTERSECTCLIPRECT, {frame.height(), frame.width(), 0, 0});

    Painter painter(w);
    const MetaPen noPen{0, 0, kPenNull};
    for (size_t i = 0; i < shapes.size(); ++i) {
        const MetaShape& shape = shapes[i];
        if (shape.kind == MetaShape::Kind::Fill) {
            const MetaShape* outline = i + 1 < shapes.size() && shapes[i + 1].kind == MetaShape::Kind::Stroke ? &shapes[i + 1] : nullptr;
            const bool together = outline && closedOutline(*outline) == shape.subpaths;
            painter.usePen(together ? outline->pen : noPen);
            painter.useBrush(shape.colour);
            painter.useFillRule(shape.evenOdd, shape.subpaths);
            painter.polygons(shape.subpaths);
            if (together)
                ++i;
        } else {
            painter.usePen(shape.pen);
            for (const auto& s : shape.subpaths)
                painter.polyline(s);
        }
    }
    w.put(wmf::META_RESTOREDC, {-1});
    painter.deleteAll();
    return w.finish(frame, unitsPerInch);
}

} // namespace beeld
