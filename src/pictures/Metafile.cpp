/*
 * Turns the bytes of a Windows metafile into a Metafile: a display list of checked commands, a
 * frame, a scale and a list of problems. One Reader takes the optional placeable header, the
 * standard header, the records and last the frame, in that order, since each step starts where the
 * one before stopped or uses what it gathered. Every record is seen through a Record view that
 * checks its reads, and becomes a command, a change to the object table or just a line of the
 * listing. A header that is cut short or not recognised, or the lack of a frame, fails the read;
 * damage among the records is noted as a problem and what came before it is kept.
 */
#include "pictures/Metafile.h"

#include "pictures/MetafileRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <queue>

namespace pictures {

using namespace wmf;

namespace {

// Words are little-endian and put together byte by byte, so `p` needs no alignment and the host's
// byte order does not matter: the bytes 34 12 give 0x1234. No length is checked here; the caller
// must know that the bytes exist.
std::uint16_t u16At(const uchar* p) { return std::uint16_t(p[0] | p[1] << 8); }
std::int16_t s16At(const uchar* p) { return std::int16_t(u16At(p)); }
// The low word comes first: 0x5678 followed by 0x1234 gives 0x12345678. The high word is widened
// before the shift, which would otherwise be made in a signed int.
std::uint32_t u32At(const uchar* p) { return std::uint32_t(u16At(p)) | std::uint32_t(u16At(p + 2)) << 16; }

QString hex(std::uint32_t value, int digits) { return QStringLiteral("0x%1").arg(value, digits, 16, QLatin1Char('0')); }

QString nameOf(std::uint16_t function)
{
    // A null name means a function code without a name; its number is shown instead, so that every
    // record can be told apart in the problems and the listing.
    const char* name = recordName(function);
    return name ? QString::fromLatin1(name) : QStringLiteral("record ") + hex(function, 4);
}

// A colour as records give it: red and green in the first word, blue in the second.
QColor colourRef(std::uint16_t low, std::uint16_t high) { return QColor(low & 0xFF, low >> 8, high & 0xFF); }

QString describe(const QColor& colour) { return colour.name(); }

// The parameters of one record, whose count the reader has checked against the file. A read
// past the record's words gives 0 and is remembered, so that a case that reads more words than
// it asked for with need() is told as a problem instead of reading the next record.
struct Record {
    std::uint16_t function;
    qsizetype offset; // of the record in the file
    // Points into the file's bytes just after the record's header; it is borrowed, so a Record
    // must not outlive them.
    const uchar* params;
    qsizetype count; // parameter words
    // Mutable because the accessors are const and still have to leave this mark for readRecords()
    // to find.
    mutable qsizetype firstReadPast = -1; // the first word read past the end, if any

    // Goes through u(), so signed reads share its range check: 0xFFFF gives -1, and a word past
    // the end gives 0.
    std::int16_t s(qsizetype i) const { return std::int16_t(u(i)); }
    std::uint16_t u(qsizetype i) const
    {
        if (i >= 0 && i < count)
            return u16At(params + 2 * i);
        // Later reads past the end leave the mark alone, so the problem names the word where the
        // trouble began.
        if (firstReadPast < 0)
            firstReadPast = i;
        return 0;
    }
    QColor colour(qsizetype i) const { return colourRef(u(i), u(i + 1)); }
    // Four words in the order bottom, right, top, left.
    Corners corners(qsizetype i) const { return {s(i + 3), s(i + 2), s(i + 1), s(i)}; }
    // Two words in the order y, x.
    QPoint point(qsizetype i) const { return {s(i + 1), s(i)}; }
};

// A window origin moved by an offset, kept far from the limits of int however often it moves.
QPoint offsetBy(QPoint origin, QPoint by)
{
    // The sums are made in 64 bits, so they cannot overflow before they are clamped.
    constexpr qint64 limit = 1 << 30;
    return {int(std::clamp(qint64(origin.x()) + by.x(), -limit, limit)),
        int(std::clamp(qint64(origin.y()) + by.y(), -limit, limit))};
}

QString describe(const Corners& c)
{
    return QStringLiteral("(%1,%2)-(%3,%4)").arg(c.left).arg(c.top).arg(c.right).arg(c.bottom);
}
QString describe(QPoint p) { return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y()); }

// At most this many problems are kept; the rest are counted.
constexpr int MaxProblems = 40;
// Saved drawing states beyond this depth are not kept.
constexpr int MaxSavedStates = 4096;

// Walks one file from front to back, gathering the result in `out_` and, beside it, the state
// needed to check later records: the object table, the count of saved states and the candidates
// for a frame. The bytes are borrowed and must outlive the reader. read() moves the result out, so
// a reader serves for one call only.
class Reader {
public:
    Reader(const QByteArray& bytes, QStringList* listing)
        : data_(reinterpret_cast<const uchar*>(bytes.constData()))
        , size_(bytes.size())
        , listing_(listing)
    {
    }

    // Sets `error` only when it returns nothing. Faults that do not stop the reading go to the
    // result's problems instead, so a returned metafile may still be incomplete.
    std::optional<Metafile> read(QString& error)
    {
        if (size_ > MaxMetafileBytes) {
            error = QStringLiteral("the file is larger than %1 MB").arg(MaxMetafileBytes / (1024 * 1024));
            return std::nullopt;
        }
        // The offset of the next unread byte. Each header step moves it past what it has read, and
        // the records start where it ends up.
        qsizetype at = 0;
        if (!readPlaceableHeader(at, error) || !readStandardHeader(at, error))
            return std::nullopt;
        // Has no result to test: however the records end, the frame is then settled from those
        // that were read.
        readRecords(at);
        if (!settleFrame(error))
            return std::nullopt;
        // Comes after settleFrame(), which may report a problem of its own. The line is added
        // directly, not through problem(), which would only count it: with 43 problems the list
        // holds 40 and then "and 3 more problems".
        if (droppedProblems_ > 0)
            out_.problems << QStringLiteral("and %1 more problems").arg(droppedProblems_);
        return std::move(out_);
    }

private:
    // ---- headers

    bool readPlaceableHeader(qsizetype& at, QString& error)
    {
        // Without the key there is no placeable header, which is no error: `at` stays 0 and the
        // standard header is looked for at the start of the file.
        if (size_ < 4 || u32At(data_) != PlaceableKey)
            return true;
        if (size_ < PlaceableHeaderBytes) {
            error = QStringLiteral("the placeable header is cut short after %1 bytes").arg(size_);
            return false;
        }
        out_.placeable = true;
        std::uint16_t checksum = 0;
        // The checksum is the exclusive or of the header's leading words, and the stored one is at
        // byte 20. A mismatch is only a problem; the header's values are used all the same.
        for (int i = 0; i < PlaceableChecksumWords; ++i)
            checksum ^= u16At(data_ + 2 * i);
        const std::uint16_t written = u16At(data_ + 20);
        if (checksum != written)
            problem(QStringLiteral("the placeable header's checksum is %1 where its words give %2")
                        .arg(hex(written, 4), hex(checksum, 4)));

        // Here the corners come as left, top, right, bottom, the reverse of the order in the
        // records, so Record::corners() would not fit.
        const Corners box{s16At(data_ + 6), s16At(data_ + 8), s16At(data_ + 10), s16At(data_ + 12)};
        const int inch = u16At(data_ + 14);
        list(0, [&] {
            return QStringLiteral("placeable header: frame %1, %2 units per inch, checksum %3%4")
                .arg(describe(box))
                .arg(inch)
                .arg(hex(written, 4), checksum == written ? QString() : QStringLiteral(" (wrong)"));
        });
        // A zero is not stored, because the scale is divided by this number later.
        if (inch == 0)
            problem(QStringLiteral("the placeable header gives 0 units per inch; 1440 assumed"));
        else
            out_.unitsPerInch = inch;
        // Only a frame with no width or no height is refused. `frameKnown_` then stays false, and
        // settleFrame() looks for another one.
        if (box.right == box.left || box.bottom == box.top)
            problem(QStringLiteral("the placeable header's frame %1 is empty; the metafile's window is used")
                        .arg(describe(box)));
        else {
            // The extent keeps its sign: a frame from left 100 to right 20 has the width -80. The
            // corners are 16-bit values, so the differences fit an int easily.
            out_.frameOrigin = {box.left, box.top};
            out_.frameExtent = {box.right - box.left, box.bottom - box.top};
            frameKnown_ = true;
        }
        at = PlaceableHeaderBytes;
        return true;
    }

    bool readStandardHeader(qsizetype& at, QString& error)
    {
        const QString what = out_.placeable ? QStringLiteral("the metafile header after the placeable header")
                                            : QStringLiteral("the file");
        // Must come before the fields are read, as u16At() and u32At() do not check the length
        // themselves.
        if (size_ - at < StandardHeaderBytes) {
            error = out_.placeable ? what + QStringLiteral(" is cut short")
                                   : QStringLiteral("not a metafile: too short for a metafile header");
            return false;
        }
        const uchar* h = data_ + at;
        const std::uint16_t type = u16At(h);
        const std::uint16_t headerWords = u16At(h + 2);
        // These two fields are all that tells a metafile without a placeable header from any other
        // file, hence the different wording of the error in the two cases.
        if ((type != 1 && type != 2) || headerWords != StandardHeaderWords) {
            error = out_.placeable
                ? what + QStringLiteral(" is not valid (type %1, size %2 words)").arg(type).arg(headerWords)
                : QStringLiteral("not a metafile: it does not begin with a metafile header");
            return false;
        }
        const std::uint16_t version = u16At(h + 4);
        const std::uint32_t fileWords = u32At(h + 6);
        // The most slots the object table may grow to; createObject() drops objects beyond it.
        objectCapacity_ = u16At(h + 10);
        list(at, [&] {
            return QStringLiteral("header: type %1, version %2, %3 words, %4 objects")
                .arg(type)
                .arg(hex(version, 4))
                .arg(fileWords)
                .arg(objectCapacity_);
        });
        // The header counts its size in words and leaves out the placeable header. Both sides are
        // compared in 64 bits, since twice a 32-bit count may not fit in 32. A wrong size is only
        // reported: the records are bounded by the real size of the data.
        if (std::uint64_t(fileWords) * 2 != std::uint64_t(size_ - (out_.placeable ? PlaceableHeaderBytes : 0)))
            problem(QStringLiteral("the header gives %1 bytes, the file holds %2 after its headers")
                        .arg(std::uint64_t(fileWords) * 2)
                        .arg(size_ - (out_.placeable ? PlaceableHeaderBytes : 0)));
        at += StandardHeaderBytes;
        return true;
    }

    // The frame of a metafile without a usable placeable header: the window in force when the
    // first shape was drawn (or at the end), else the bounds of what it draws.
    bool settleFrame(QString& error)
    {
        // A usable placeable frame wins over any window, and its scale was stored along with it.
        if (frameKnown_)
            return true;
        // Reached when no extent had been set by the first shape, or when there was no shape; the
        // last extent recorded then serves, with the origin as it stands.
        if (!windowAtFirstShape_ && windowExtentSeen_)
            windowAtFirstShape_ = {windowOrigin_, windowExtent_};
        if (windowAtFirstShape_) {
            out_.frameOrigin = windowAtFirstShape_->first;
            out_.frameExtent = windowAtFirstShape_->second;
        } else if (boundsSeen_ && bounds_.width() > 1 && bounds_.height() > 1) {
            // Each covered point counts as a 1 x 1 rectangle, so the bounds are one unit larger
            // than the distance between the outer points: (0,0) and (100,50) give 101 x 51, and
            // the frame becomes 100 x 50. Bounds only one unit wide or high would give an empty
            // frame, which is why they are refused above.
            out_.frameOrigin = bounds_.topLeft();
            out_.frameExtent = bounds_.size() - QSize(1, 1);
            problem(QStringLiteral("no window extent: the frame is what the drawing covers"));
        } else {
            error = out_.drawing.commands.empty()
                ? QStringLiteral("the metafile draws nothing")
                : QStringLiteral("the metafile gives no frame: neither a placeable header nor a window extent");
            return false;
        }
        // A placeable header keeps its own units per inch even when its frame was empty and the
        // window took its place.
        if (!out_.placeable)
            out_.unitsPerInch = unitsPerInchOf(mapMode_);
        return true;
    }

    // The metric modes count tenths and hundredths of a millimetre, and an inch is 25.4 mm, hence
    // 254 and 2540; the English ones count hundredths and thousandths of an inch. A file that sets
    // no mode leaves 0 here and falls to the default.
    static int unitsPerInchOf(std::uint16_t mapMode)
    {
        switch (mapMode) {
        case MM_TEXT: return 96;
        case MM_LOMETRIC: return 254;
        case MM_HIMETRIC: return 2540;
        case MM_LOENGLISH: return 100;
        case MM_HIENGLISH: return 1000;
        default: return 1440; // twips, what drawing programs write for a scalable picture
        }
    }

    // ---- records

    void readRecords(qsizetype at)
    {
        // Each round starts with `at` on the first byte of a record and checks its size before
        // anything of it is used. A record whose size cannot be believed ends the reading, as the
        // place of the next one is known only from that size.
        for (;;) {
            const qsizetype left = size_ - at;
            if (left == 0) {
                problem(QStringLiteral("the file ends without an end record"));
                return;
            }
            // Size and function must both be there before they are read below.
            if (left < RecordHeaderWords * 2) {
                problem(QStringLiteral("the file ends inside a record at byte %1").arg(at));
                return;
            }
            const std::uint32_t words = u32At(data_ + at);
            const std::uint16_t function = u16At(data_ + at + 4);
            // The size counts the record's own header, so a smaller one is impossible. It also has
            // to be refused for the loop to end: a size of 0 would leave `at` where it is for
            // ever.
            if (words < std::uint32_t(RecordHeaderWords)) {
                problem(QStringLiteral("%1 at byte %2 gives its size as %3 words; reading ends there")
                            .arg(nameOf(function))
                            .arg(at)
                            .arg(words));
                list(at, [&] {
                    return nameOf(function) + QStringLiteral(" with a size of %1 words: reading ends").arg(words);
                });
                return;
            }
            // Compared in 64 bits because the doubled size may not fit in 32. Once this holds, all
            // parameter words lie inside the file and the narrower sums below cannot overflow.
            if (std::uint64_t(words) * 2 > std::uint64_t(left)) {
                problem(QStringLiteral("%1 at byte %2 runs %3 bytes past the end of the file; reading ends there")
                            .arg(nameOf(function))
                            .arg(at)
                            .arg(std::uint64_t(words) * 2 - std::uint64_t(left)));
                list(at, [&] {
                    return nameOf(function) + QStringLiteral(" of %1 words, past the end: reading ends").arg(words);
                });
                return;
            }
            // Tested after the size checks, so that the count of bytes left behind the end record
            // is right.
            if (function == META_EOF) {
                list(at, [&] { return QStringLiteral("META_EOF"); });
                if (left > qsizetype(words) * 2)
                    problem(
                        QStringLiteral("%1 bytes after the end record are ignored").arg(left - qsizetype(words) * 2));
                return;
            }
            const Record record{function, at, data_ + at + RecordHeaderWords * 2, qsizetype(words) - RecordHeaderWords};
            readRecord(record);
            // Looked at once the record has been handled. Whatever the record added to the drawing
            // stays there, with zeros for the words it lacked.
            if (record.firstReadPast >= 0)
                readPast(record);
            at += qsizetype(words) * 2;
        }
    }

    // Turns one record into its effect. The words of a record stand in the reverse order of the
    // drawing call's arguments, so coordinates come y before x and the indices run backwards. A
    // case asks need() for its words before reading them; add() is for changes of state,
    // addShape() for what draws, and list() alone for records that leave no command. The lambdas
    // only word the listing and must have no side effects, as they do not run without one.
    void readRecord(const Record& r)
    {
        switch (r.function) {
        case META_SETWINDOWORG:
            if (need(r, 2)) {
                windowOrigin_ = r.point(0);
                add(r, draw::SetWindowOrg{windowOrigin_}, [&] { return describe(windowOrigin_); });
            }
            return;
        case META_SETWINDOWEXT:
            if (need(r, 2)) {
                const QSize extent(r.s(1), r.s(0));
                // An extent with a zero side could not serve as a frame, so it does not replace
                // the last good one. The command is added to the drawing either way.
                if (extent.width() != 0 && extent.height() != 0) {
                    windowExtent_ = extent;
                    windowExtentSeen_ = true;
                }
                add(r, draw::SetWindowExt{extent},
                    [&] { return QStringLiteral("%1 x %2").arg(extent.width()).arg(extent.height()); });
            }
            return;
        case META_OFFSETWINDOWORG:
            if (need(r, 2)) {
                // The running origin is kept for the frame, while the command carries only the
                // offset.
                windowOrigin_ = offsetBy(windowOrigin_, r.point(0));
                add(r, draw::OffsetWindowOrg{r.point(0)}, [&] { return QStringLiteral("by ") + describe(r.point(0)); });
            }
            return;
        case META_SCALEWINDOWEXT:
            // The words are y denominator, y numerator, x denominator, x numerator; read
            // backwards, they fill the command in its own order.
            if (need(r, 4))
                add(r, draw::ScaleWindowExt{r.s(3), r.s(2), r.s(1), r.s(0)},
                    [&] { return QStringLiteral("x %1/%2, y %3/%4").arg(r.s(3)).arg(r.s(2)).arg(r.s(1)).arg(r.s(0)); });
            return;
        case META_SAVEDC:
            // Bounds the depth a file can ask for by repeating this record. An ignored save adds
            // no command, so `savedStates_` counts only saves that are in the display list.
            if (savedStates_ >= MaxSavedStates) {
                problem(QStringLiteral("more than %1 drawing states saved; META_SAVEDC at byte %2 ignored")
                            .arg(MaxSavedStates)
                            .arg(r.offset));
                list(r.offset, [&] { return QStringLiteral("META_SAVEDC: too many, ignored"); });
                return;
            }
            ++savedStates_;
            add(r, draw::SaveState{}, [&] { return QStringLiteral("depth %1").arg(savedStates_); });
            return;
        case META_RESTOREDC:
            if (need(r, 1))
                restoreState(r, r.s(0));
            return;
        case META_INTERSECTCLIPRECT:
            if (need(r, 4))
                add(r, draw::IntersectClip{r.corners(0)}, [&] { return describe(r.corners(0)); });
            return;
        case META_EXCLUDECLIPRECT:
            if (need(r, 4))
                add(r, draw::ExcludeClip{r.corners(0)}, [&] { return describe(r.corners(0)); });
            return;
        case META_SETBKMODE:
            if (need(r, 1))
                add(r, draw::SetBackgroundMode{r.u(0)}, [&] {
                    return r.u(0) == TRANSPARENT ? QStringLiteral("transparent")
                        : r.u(0) == OPAQUE       ? QStringLiteral("opaque")
                                                 : QString::number(r.u(0));
                });
            return;
        case META_SETBKCOLOR:
            if (need(r, 2))
                add(r, draw::SetBackgroundColour{r.colour(0)}, [&] { return describe(r.colour(0)); });
            return;
        case META_SETROP2:
            if (need(r, 1))
                add(r, draw::SetRasterOperation{r.u(0)}, [&] { return QString::number(r.u(0)); });
            return;
        case META_SETPOLYFILLMODE:
            if (need(r, 1))
                add(r, draw::SetFillMode{r.u(0)}, [&] {
                    return r.u(0) == ALTERNATE ? QStringLiteral("alternate")
                        : r.u(0) == WINDING    ? QStringLiteral("winding")
                                               : QString::number(r.u(0));
                });
            return;
        case META_SETTEXTCOLOR:
            if (need(r, 2))
                add(r, draw::SetTextColour{r.colour(0)}, [&] { return describe(r.colour(0)); });
            return;
        case META_SETTEXTALIGN:
            if (need(r, 1))
                add(r, draw::SetTextAlign{r.u(0)}, [&] { return hex(r.u(0), 4); });
            return;
        case META_SETMAPMODE:
            if (need(r, 1)) {
                // The mode matters only for the scale of a file without a placeable header, and is
                // taken as it stood at the first shape, like the window. No command is made of it.
                if (!shapeSeen_)
                    mapMode_ = r.u(0);
                list(r.offset, [&] {
                    return QStringLiteral("META_SETMAPMODE %1: the picture's rectangle decides the scale").arg(r.u(0));
                });
            }
            return;

        case META_CREATEPENINDIRECT:
            // The width is stored as a point of which only x is used; that is why word 2 is passed
            // over and the colour starts at word 3.
            if (need(r, 5))
                createObject(r, Slot{Slot::Pen, penOf(r.u(0), r.s(1), r.colour(3)), {}},
                    [&] { return describePen(r.u(0), r.s(1), r.colour(3)); });
            return;
        case META_CREATEBRUSHINDIRECT:
            if (need(r, 4))
                createObject(r, Slot{Slot::Brush, {}, brushOf(r.u(0), r.colour(1), r.u(3))},
                    [&] { return describeBrush(r.u(0), r.colour(1), r.u(3)); });
            return;
        case META_CREATEPATTERNBRUSH:
        case META_DIBCREATEPATTERNBRUSH:
            // The brush still takes a slot, so that the objects after it keep the numbers the file
            // selects them by. No parameters are read, hence no need().
            createObject(r, Slot{Slot::Brush, {}, QBrush(Qt::NoBrush)},
                [&] { return QStringLiteral("its bitmap is not drawn: a hollow brush"); });
            return;
        case META_CREATEFONTINDIRECT:
        case META_CREATEPALETTE:
        case META_CREATEREGION:
            // These must fill a slot too. If a file creates a font and then a pen, the pen is
            // object 1; without the font's slot it would be object 0, and selecting 1 would find
            // nothing.
            createObject(
                r, Slot{Slot::Other, {}, {}}, [&] { return QStringLiteral("kept in the object table, not used"); });
            return;
        case META_SELECTOBJECT:
            if (need(r, 1))
                selectObject(r, r.u(0));
            return;
        case META_DELETEOBJECT:
            if (need(r, 1))
                deleteObject(r, r.u(0));
            return;

        case META_MOVETO:
            if (need(r, 2)) {
                // The point counts towards the bounds, as a line may start there. But a move draws
                // nothing, so it goes through add() and does not fix the window for the frame.
                cover(r.point(0));
                add(r, draw::MoveTo{r.point(0)}, [&] { return describe(r.point(0)); });
            }
            return;
        case META_LINETO:
            if (need(r, 2)) {
                cover(r.point(0));
                addShape(r, draw::LineTo{r.point(0)}, [&] { return describe(r.point(0)); });
            }
            return;
        case META_POLYGON:
        // Both records have the same layout; readPoly() tells them apart by the function.
        case META_POLYLINE: readPoly(r); return;
        case META_POLYPOLYGON: readPolyPolygon(r); return;
        case META_RECTANGLE:
            if (need(r, 4)) {
                cover(r.corners(0));
                addShape(r, draw::Rectangle{r.corners(0)}, [&] { return describe(r.corners(0)); });
            }
            return;
        case META_ELLIPSE:
            if (need(r, 4)) {
                cover(r.corners(0));
                addShape(r, draw::Ellipse{r.corners(0)}, [&] { return describe(r.corners(0)); });
            }
            return;
        case META_ROUNDRECT:
            if (need(r, 6)) {
                // The corner's height and width take the first two words, so the rectangle starts
                // at word 2.
                cover(r.corners(2));
                const QSize corner(r.s(1), r.s(0));
                addShape(r, draw::RoundRect{r.corners(2), corner}, [&] {
                    return describe(r.corners(2))
                        + QStringLiteral(", corners %1 x %2").arg(corner.width()).arg(corner.height());
                });
            }
            return;
        case META_ARC:
        case META_PIE:
        case META_CHORD:
            if (need(r, 8)) {
                // The end point comes first, then the start point, then the rectangle: words 0, 2
                // and 4.
                const Corners rect = r.corners(4);
                const QPoint start = r.point(2);
                const QPoint end = r.point(0);
                // Covers the rectangle of the whole ellipse, however short the arc, so the bounds
                // may be larger than what is seen.
                cover(rect);
                const auto what = [&] {
                    return describe(rect) + QStringLiteral(" from ") + describe(start) + QStringLiteral(" to ")
                        + describe(end);
                };
                if (r.function == META_ARC)
                    addShape(r, draw::Arc{rect, start, end}, what);
                else if (r.function == META_PIE)
                    addShape(r, draw::Pie{rect, start, end}, what);
                else
                    addShape(r, draw::Chord{rect, start, end}, what);
            }
            return;

        case META_TEXTOUT:
        case META_EXTTEXTOUT:
            list(r.offset, [&] { return nameOf(r.function) + QStringLiteral(": text is not drawn"); });
            return;
        case META_BITBLT:
        case META_DIBBITBLT:
        case META_STRETCHBLT:
        case META_DIBSTRETCHBLT:
        case META_STRETCHDIB:
        case META_SETDIBTODEV:
        case META_PATBLT:
        case META_SETPIXEL:
            list(r.offset, [&] { return nameOf(r.function) + QStringLiteral(": bitmaps and pixels are not drawn"); });
            return;
        case META_FLOODFILL:
        case META_EXTFLOODFILL:
        case META_FILLREGION:
        case META_FRAMEREGION:
        case META_INVERTREGION:
        case META_PAINTREGION:
        case META_SELECTCLIPREGION:
        case META_OFFSETCLIPRGN:
            list(r.offset,
                [&] { return nameOf(r.function) + QStringLiteral(": regions and flood fills are not drawn"); });
            return;
        case META_SETVIEWPORTORG:
        case META_SETVIEWPORTEXT:
        case META_OFFSETVIEWPORTORG:
        case META_SCALEVIEWPORTEXT:
            list(r.offset,
                [&] { return nameOf(r.function) + QStringLiteral(": the picture's rectangle is the viewport"); });
            return;
        case META_ESCAPE:
        case META_SETRELABS:
        case META_SETSTRETCHBLTMODE:
        case META_SETTEXTCHAREXTRA:
        case META_SETTEXTJUSTIFICATION:
        case META_SETMAPPERFLAGS:
        case META_SETLAYOUT:
        case META_SELECTPALETTE:
        case META_REALIZEPALETTE:
        case META_SETPALENTRIES:
        case META_ANIMATEPALETTE:
        case META_RESIZEPALETTE:
            list(r.offset, [&] { return nameOf(r.function) + QStringLiteral(": no effect on the shapes"); });
            return;
        }
        // Only functions with no case above get here. The record's size is sound, so the reading
        // goes on behind it.
        problem(QStringLiteral("unknown record %1 at byte %2 skipped").arg(hex(r.function, 4)).arg(r.offset));
        list(r.offset, [&] { return nameOf(r.function) + QStringLiteral(": unknown, skipped"); });
    }

    // The first word is the number of points; the points follow as x, y, unlike the y, x of the
    // other records, so Record::point() must not be used for them.
    void readPoly(const Record& r)
    {
        if (!need(r, 1))
            return;
        const int count = r.s(0);
        // With the count itself, n points need 1 + 2n words: 4 points need 9. Checking this before
        // anything is stored keeps half a shape out of the shared array. A count of 0 passes and
        // gives an empty run.
        if (count < 0 || 1 + 2 * qsizetype(count) > r.count) {
            tooShort(r, QStringLiteral("%1 points").arg(count));
            return;
        }
        // The run is kept as an index, not a pointer, because the array may move as later shapes
        // add to it.
        const std::uint32_t first = std::uint32_t(out_.drawing.points.size());
        for (int i = 0; i < count; ++i) {
            const QPoint p(r.s(1 + 2 * i), r.s(2 + 2 * i));
            out_.drawing.points.push_back(p);
            cover(p);
        }
        const Run run{first, std::uint32_t(count)};
        const auto what = [&] { return QStringLiteral("%1 points").arg(count); };
        if (r.function == META_POLYGON)
            addShape(r, draw::Polygon{run}, what);
        else
            addShape(r, draw::Polyline{run}, what);
    }

    // The layout is the number of polygons, then the size of each, then all points one after
    // another as x, y. Everything is checked before the first push, so a refused record leaves the
    // shared arrays as they were.
    void readPolyPolygon(const Record& r)
    {
        if (!need(r, 1))
            return;
        const int polygons = r.s(0);
        // Checks that the sizes themselves are within the record before the loop below reads them.
        if (polygons < 0 || 1 + qsizetype(polygons) > r.count) {
            tooShort(r, QStringLiteral("%1 polygons").arg(polygons));
            return;
        }
        // Negative sizes are refused one by one; in the sum, one could hide behind the larger size
        // of another polygon.
        std::uint64_t total = 0;
        for (int i = 0; i < polygons; ++i) {
            if (r.s(1 + i) < 0) {
                tooShort(r, QStringLiteral("a polygon of %1 points").arg(r.s(1 + i)));
                return;
            }
            total += std::uint64_t(r.s(1 + i));
        }
        // For polygons of 3 and 4 points: 1 + 2 words for the counts and 2 * 7 for the points, 17
        // in all. A record may have more words than that, but not fewer.
        if (std::uint64_t(1 + polygons) + 2 * total > std::uint64_t(r.count)) {
            tooShort(r, QStringLiteral("%1 polygons of %2 points in all").arg(polygons).arg(total));
            return;
        }
        const Run sizes{std::uint32_t(out_.drawing.polygonSizes.size()), std::uint32_t(polygons)};
        const Run points{std::uint32_t(out_.drawing.points.size()), std::uint32_t(total)};
        for (int i = 0; i < polygons; ++i)
            out_.drawing.polygonSizes.push_back(r.s(1 + i));
        // The first word after the sizes; with 2 polygons the points start at word 3.
        const qsizetype base = 1 + polygons;
        for (std::uint64_t i = 0; i < total; ++i) {
            const QPoint p(r.s(base + 2 * qsizetype(i)), r.s(base + 2 * qsizetype(i) + 1));
            out_.drawing.points.push_back(p);
            cover(p);
        }
        addShape(r, draw::PolyPolygon{sizes, points},
            [&] { return QStringLiteral("%1 polygons, %2 points").arg(polygons).arg(total); });
    }

    void restoreState(const Record& r, int which)
    {
        // Negative: relative to the current state; positive: the nth state saved.
        const int target = which < 0 ? savedStates_ + which : which - 1;
        // `target` is the number of saved states left after the restore. With 3 saved, -1 gives 2,
        // 1 gives 0 and 3 gives 2, while -4 gives -1 and 4 gives 3, which are refused. 0 names no
        // state. A refused restore adds no command, so the display list never asks for a state it
        // has not saved.
        if (which == 0 || target < 0 || target >= savedStates_) {
            problem(QStringLiteral("META_RESTOREDC at byte %1 asks for state %2 of %3 saved; ignored")
                        .arg(r.offset)
                        .arg(which)
                        .arg(savedStates_));
            list(
                r.offset, [&] { return QStringLiteral("META_RESTOREDC %1: no such saved state, ignored").arg(which); });
            return;
        }
        // The restored state and those saved after it are used up.
        savedStates_ = target;
        add(r, draw::RestoreState{which}, [&] { return QStringLiteral("%1, depth %2").arg(which).arg(savedStates_); });
    }

    // ---- the object table

    struct Slot {
        // Tells which member counts: `pen` for Pen, `brush` for Brush, neither for Other. Empty
        // marks a freed slot.
        enum Kind : std::uint8_t { Empty, Pen, Brush, Other } kind = Empty;
        QPen pen;
        QBrush brush;
    };

    // Files do not say which slot an object goes to; they rely on the rule used here and later
    // select by that number. Any other choice of slot would select wrong pens and brushes.
    template <typename Describe> void createObject(const Record& r, Slot object, Describe&& what)
    {
        // The lowest free slot: one freed earlier, or else the next never used.
        std::uint32_t slot;
        // After creating objects 0, 1 and 2 and deleting 2 and then 0, the next three objects get
        // the slots 0, 2 and 3.
        if (!freed_.empty()) {
            slot = freed_.top();
            freed_.pop();
        } else if (table_.size() < objectCapacity_) {
            // The table grows by one slot at a time, so a header that claims many objects costs
            // nothing until they are created.
            slot = std::uint32_t(table_.size());
            table_.emplace_back();
        } else {
            problem(QStringLiteral("%1 at byte %2 finds the object table of %3 slots full; dropped")
                        .arg(nameOf(r.function))
                        .arg(r.offset)
                        .arg(objectCapacity_));
            list(r.offset, [&] {
                return nameOf(r.function) + QStringLiteral(" ") + what()
                    + QStringLiteral(": object table full, dropped");
            });
            return;
        }
        table_[slot] = std::move(object);
        list(r.offset, [&] {
            return nameOf(r.function) + QStringLiteral(" ") + what() + QStringLiteral(" -> object %1").arg(slot);
        });
    }

    // The shared check for selecting and deleting: gives the slot, or null after reporting the
    // problem. The pointer is into `table_` and holds only until the next object is created.
    const Slot* slotAt(const Record& r, std::uint16_t index, const char* verb)
    {
        // The table may be shorter than the capacity the header gives, so the index is checked
        // against its real size. A slot within the capacity but not yet used is reported as empty.
        if (index >= table_.size() || table_[index].kind == Slot::Empty) {
            problem(QStringLiteral("%1 at byte %2 %3 object %4, which %5; ignored")
                        .arg(nameOf(r.function))
                        .arg(r.offset)
                        .arg(QLatin1String(verb))
                        .arg(index)
                        .arg(index >= objectCapacity_ ? QStringLiteral("is beyond the object table")
                                                      : QStringLiteral("is empty")));
            list(r.offset,
                [&] { return nameOf(r.function) + QStringLiteral(" %1: no such object, ignored").arg(index); });
            return nullptr;
        }
        return &table_[index];
    }

    void selectObject(const Record& r, std::uint16_t index)
    {
        const Slot* slot = slotAt(r, index, "selects");
        if (!slot)
            return;
        // The pen is copied into the command. Deleting the object or filling its slot anew later
        // does not change what was selected here.
        if (slot->kind == Slot::Pen)
            add(r, draw::SelectPen{slot->pen}, [&] { return QStringLiteral("object %1 (pen)").arg(index); });
        else if (slot->kind == Slot::Brush)
            add(r, draw::SelectBrush{slot->brush}, [&] { return QStringLiteral("object %1 (brush)").arg(index); });
        else
            list(r.offset, [&] {
                return QStringLiteral("META_SELECTOBJECT object %1: not a pen or brush, no effect").arg(index);
            });
    }

    void deleteObject(const Record& r, std::uint16_t index)
    {
        // An empty slot is refused, so deleting an object twice cannot put its slot into `freed_`
        // twice and hand it to two objects.
        if (!slotAt(r, index, "deletes"))
            return;
        // The slot is emptied but stays in the table, as removing it would renumber the objects
        // behind it.
        table_[index] = Slot{};
        freed_.push(index);
        list(r.offset, [&] { return QStringLiteral("META_DELETEOBJECT object %1").arg(index); });
    }

    // The style packs line style, end cap and join into separate bits, each picked out by its
    // mask; a value without a case gives a solid line, round caps or round joins.
    static QPen penOf(std::uint16_t style, int width, const QColor& colour)
    {
        // Must be settled first: the switch below has no case for it and would make the pen a
        // solid line.
        if ((style & PS_STYLE_MASK) == PS_NULL)
            return QPen(Qt::NoPen);
        QPen pen(colour);
        // Widths 0 and 1 are one device pixel however the picture is stretched.
        width = std::abs(width);
        if (width <= 1) {
            pen.setCosmetic(true);
            pen.setWidth(1);
        } else {
            // Not cosmetic: the width stays in logical units, and whoever plays the list has to
            // scale it.
            pen.setWidth(width);
        }
        switch (style & PS_STYLE_MASK) {
        case PS_DASH: pen.setStyle(Qt::DashLine); break;
        case PS_DOT: pen.setStyle(Qt::DotLine); break;
        case PS_DASHDOT: pen.setStyle(Qt::DashDotLine); break;
        case PS_DASHDOTDOT: pen.setStyle(Qt::DashDotDotLine); break;
        default: pen.setStyle(Qt::SolidLine); break;
        }
        switch (style & PS_ENDCAP_MASK) {
        case PS_ENDCAP_SQUARE: pen.setCapStyle(Qt::SquareCap); break;
        case PS_ENDCAP_FLAT: pen.setCapStyle(Qt::FlatCap); break;
        default: pen.setCapStyle(Qt::RoundCap); break;
        }
        switch (style & PS_JOIN_MASK) {
        case PS_JOIN_BEVEL: pen.setJoinStyle(Qt::BevelJoin); break;
        case PS_JOIN_MITER: pen.setJoinStyle(Qt::MiterJoin); break;
        default: pen.setJoinStyle(Qt::RoundJoin); break;
        }
        return pen;
    }

    static QString describePen(std::uint16_t style, int width, const QColor& colour)
    {
        return QStringLiteral("pen style %1, width %2, %3").arg(hex(style, 4)).arg(width).arg(describe(colour));
    }

    // `hatch` counts only for a hatched brush; an unknown hatch gives a solid brush of the same
    // colour, an unknown style a hollow one.
    static QBrush brushOf(std::uint16_t style, const QColor& colour, std::uint16_t hatch)
    {
        switch (style) {
        case BS_SOLID: return QBrush(colour);
        case BS_HATCHED:
            switch (hatch) {
            case HS_HORIZONTAL: return QBrush(colour, Qt::HorPattern);
            case HS_VERTICAL: return QBrush(colour, Qt::VerPattern);
            case HS_FDIAGONAL: return QBrush(colour, Qt::FDiagPattern);
            case HS_BDIAGONAL: return QBrush(colour, Qt::BDiagPattern);
            case HS_CROSS: return QBrush(colour, Qt::CrossPattern);
            case HS_DIAGCROSS: return QBrush(colour, Qt::DiagCrossPattern);
            }
            return QBrush(colour);
        default: return QBrush(Qt::NoBrush); // hollow, or a pattern whose bitmap is not drawn
        }
    }

    static QString describeBrush(std::uint16_t style, const QColor& colour, std::uint16_t hatch)
    {
        return QStringLiteral("brush style %1, %2, hatch %3").arg(style).arg(describe(colour)).arg(hatch);
    }

    // ---- bookkeeping

    bool need(const Record& r, qsizetype words)
    {
        // Extra words are accepted. On false the problem has already been told, so the caller only
        // has to leave the record alone.
        if (r.count >= words)
            return true;
        tooShort(r, QStringLiteral("%1 parameter words").arg(words));
        return false;
    }

    // The reader's own fault: a case read a word that it had not asked for.
    void readPast(const Record& r)
    {
        // Counted apart from the problems, which are limited in number, so that the count stays
        // exact.
        ++out_.readsPastRecords;
        problem(QStringLiteral("%1 at byte %2 was read at parameter word %3 of %4; the words past its end counted as 0")
                    .arg(nameOf(r.function))
                    .arg(r.offset)
                    .arg(r.firstReadPast)
                    .arg(r.count));
        list(r.offset, [&] { return nameOf(r.function) + QStringLiteral(": read past its parameter words"); });
    }

    // `needs` completes the sentence "too few for ...". The caller must return afterwards, as
    // nothing here stops the record from being used.
    void tooShort(const Record& r, const QString& needs)
    {
        problem(QStringLiteral("%1 at byte %2 has %3 parameter words, too few for %4; skipped")
                    .arg(nameOf(r.function))
                    .arg(r.offset)
                    .arg(r.count)
                    .arg(needs));
        list(r.offset, [&] {
            return nameOf(r.function) + QStringLiteral(": too short for ") + needs + QStringLiteral(", skipped");
        });
    }

    // `what` makes the listing's words, only when there is a listing.
    template <typename Describe> void add(const Record& r, Command command, Describe&& what)
    {
        // The command goes in before the listing line is worded, and commands keep the order of
        // the records, on which their meaning depends.
        out_.drawing.commands.push_back(std::move(command));
        list(r.offset, [&] { return nameOf(r.function) + QStringLiteral(" ") + what(); });
    }

    // Every drawing command has to come through here and not straight through add(), or the window
    // at the first shape would be missed.
    template <typename Describe> void addShape(const Record& r, Command command, Describe&& what)
    {
        if (!shapeSeen_) {
            shapeSeen_ = true;
            // An origin alone is not enough for a frame. Once set, the pair is not changed by
            // later windows: an extent of 1000 x 500 at the first shape stays the frame even if
            // the file sets 200 x 200 afterwards.
            if (windowExtentSeen_)
                windowAtFirstShape_ = {windowOrigin_, windowExtent_};
        }
        add(r, std::move(command), std::forward<Describe>(what));
    }

    // Grows the bounds that settleFrame() falls back on; with a placeable frame they are not
    // needed.
    void cover(QPoint p)
    {
        if (frameKnown_)
            return;
        // The point is given a size of 1 x 1 because united() passes over a rectangle without any
        // size.
        bounds_ = boundsSeen_ ? bounds_.united(QRect(p, QSize(1, 1))) : QRect(p, QSize(1, 1));
        boundsSeen_ = true;
    }
    // Two opposite corners are enough, in whatever order they come.
    void cover(const Corners& c)
    {
        cover(QPoint(c.left, c.top));
        cover(QPoint(c.right, c.bottom));
    }

    // Keeps a badly damaged file from filling memory with messages; read() tells how many were
    // left out.
    void problem(const QString& what)
    {
        if (out_.problems.size() < MaxProblems)
            out_.problems << what;
        else
            ++droppedProblems_;
    }

    template <typename Describe> void list(qsizetype offset, Describe&& line)
    {
        // `line` is called only here, so without a listing no text is built. The offset is padded
        // to 8 places to line up the column.
        if (listing_)
            listing_->append(QStringLiteral("%1  %2").arg(offset, 8).arg(line()));
    }

    const uchar* data_;
    qsizetype size_;
    QStringList* listing_;
    Metafile out_;
    int droppedProblems_ = 0;

    // Until the standard header is read this is 0, which would leave no room for objects.
    std::uint32_t objectCapacity_ = 0;
    // Indexed by the object numbers of the file. It grows but does not shrink.
    std::vector<Slot> table_;
    // With std::greater the smallest slot is on top, as createObject() needs it.
    std::priority_queue<std::uint32_t, std::vector<std::uint32_t>, std::greater<>> freed_;
    // The depth after the commands added so far; restoreState() checks against it.
    int savedStates_ = 0;

    // For a metafile without a placeable frame.
    bool frameKnown_ = false;
    QPoint windowOrigin_;
    QSize windowExtent_;
    bool windowExtentSeen_ = false;
    bool shapeSeen_ = false;
    // Empty as long as no shape has been drawn with an extent set.
    std::optional<std::pair<QPoint, QSize>> windowAtFirstShape_;
    std::uint16_t mapMode_ = 0;
    // In logical units, and meaningful only once `boundsSeen_` is set.
    QRect bounds_;
    bool boundsSeen_ = false;
};

} // namespace

// The size at 96 pixels per inch. At 1440 units per inch, an extent of 2880 gives 2 inches or 192
// pixels. A mirrored frame has a negative extent, hence the absolute value, and a tiny one still
// gets 1 pixel: 5 units come to 0.33, which rounds to 0 and is raised to 1.
QSize Metafile::naturalSize() const
{
    const auto pixels = [this](int units) {
        return std::max(1, int(std::lround(std::abs(double(units)) * 96.0 / std::max(1, unitsPerInch))));
    };
    return {pixels(frameExtent.width()), pixels(frameExtent.height())};
}

// Looks only at the first bytes, with the same tests as the reader's headers. True does not
// promise that readMetafile() succeeds, as the rest may be cut short or give no frame.
bool looksLikeMetafile(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    if (bytes.size() >= 4 && u32At(data) == PlaceableKey)
        return true;
    // The length is tested first, so that the words are read only when they exist.
    return bytes.size() >= StandardHeaderBytes && (u16At(data) == 1 || u16At(data) == 2)
        && u16At(data + 2) == StandardHeaderWords;
}

// `listing` may be null. When given, it gets a line for each header and record as it is met, and
// keeps them even if the read fails, which shows how far it came.
std::optional<Metafile> readMetafile(const QByteArray& bytes, QString& error, QStringList* listing)
{
    return Reader(bytes, listing).read(error);
}

} // namespace pictures
