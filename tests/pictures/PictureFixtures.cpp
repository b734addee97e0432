/*
 * Builds picture files in memory, so that tests know each byte they feed to a reader. The metafile
 * helpers reorder their arguments into the order of the stored record and end in recordWithSize(),
 * which appends to one growing byte string; bytes() then puts the headers in front, because the
 * size field needs the final length. Calls chain, and their order is the order of the records in
 * the file. The GIF is assembled by hand with uncompressed LZW codes, while JPEG and ICO go
 * through Qt's image writers, where a failure ends the test program.
 */
#include "PictureFixtures.h"

#include "pictures/MetafileRecords.h"

#include <QBuffer>
#include <QImageWriter>

using namespace pictures::wmf;

namespace {

// Low byte first. Only the low 16 bits are kept, so a negative coordinate comes out in two's
// complement: -10 is written as F6 FF.
void putU16(QByteArray& out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void putU32(QByteArray& out, std::uint32_t value)
{
    putU16(out, int(value & 0xFFFF));
    putU16(out, int(value >> 16));
}

// A colour takes two words, red in the low byte of the first and green in its high byte, then
// blue: pure red gives 0x00FF, 0x0000.
QList<int> colourWords(QColor colour)
{
    return {colour.red() | colour.green() << 8, colour.blue()};
}

// Rectangle records store their corners backwards, bottom first and left last.
QList<int> cornerWords(int left, int top, int right, int bottom)
{
    return {bottom, right, top, left};
}

} // namespace

MetafileWriter::MetafileWriter(int left, int top, int right, int bottom, int unitsPerInch, int objects)
    : frame_{left, top, right, bottom}
    , unitsPerInch_(unitsPerInch)
    , objects_(objects)
{
}

MetafileWriter MetafileWriter::plain(int objects)
{
    // The zero frame and resolution are never written, since bytes() skips the placeable header
    // that holds them.
    MetafileWriter writer(0, 0, 0, 0, 0, objects);
    writer.placeable_ = false;
    return writer;
}

MetafileWriter& MetafileWriter::record(std::uint16_t function, std::initializer_list<int> words)
{
    return record(function, QList<int>(words));
}

MetafileWriter& MetafileWriter::record(std::uint16_t function, const QList<int>& words)
{
    // The size counts 16-bit words and includes the record's own head: two words for the size and
    // one for the function. A record with one parameter therefore says 4.
    return recordWithSize(std::uint32_t(3 + words.size()), function, words);
}

// The size is written as given and not compared with the words, which lets a test make a record
// that claims too much or too little.
MetafileWriter& MetafileWriter::recordWithSize(std::uint32_t sizeWords, std::uint16_t function, const QList<int>& words)
{
    putU32(records_, sizeWords);
    putU16(records_, function);
    for (const int word : words)
        putU16(records_, word);
    return *this;
}

MetafileWriter& MetafileWriter::raw(const QByteArray& bytes)
{
    records_.append(bytes);
    return *this;
}

MetafileWriter& MetafileWriter::createPen(int style, int width, QColor colour)
{
    // The pen's width is stored as a point; its y part is the 0 here.
    return record(META_CREATEPENINDIRECT, QList<int>{style, width, 0} + colourWords(colour));
}

MetafileWriter& MetafileWriter::createBrush(int style, QColor colour, int hatch)
{
    return record(META_CREATEBRUSHINDIRECT, QList<int>{style} + colourWords(colour) + QList<int>{hatch});
}

MetafileWriter& MetafileWriter::select(int object) { return record(META_SELECTOBJECT, {object}); }
MetafileWriter& MetafileWriter::remove(int object) { return record(META_DELETEOBJECT, {object}); }
MetafileWriter& MetafileWriter::windowOrg(int x, int y) { return record(META_SETWINDOWORG, {y, x}); }
MetafileWriter& MetafileWriter::windowExt(int width, int height) { return record(META_SETWINDOWEXT, {height, width}); }

MetafileWriter& MetafileWriter::polygon(const QList<QPoint>& points)
{
    // Points are stored x before y, unlike the y-first pairs of moveTo() and windowOrg().
    QList<int> words{int(points.size())};
    for (const QPoint p : points)
        words << p.x() << p.y();
    return record(META_POLYGON, words);
}

MetafileWriter& MetafileWriter::polyline(const QList<QPoint>& points)
{
    QList<int> words{int(points.size())};
    for (const QPoint p : points)
        words << p.x() << p.y();
    return record(META_POLYLINE, words);
}

MetafileWriter& MetafileWriter::polyPolygon(const QList<QList<QPoint>>& polygons)
{
    // The point counts of all polygons come before the first point: two triangles give 2, 3, 3 and
    // then twelve coordinate words.
    QList<int> words{int(polygons.size())};
    for (const auto& polygon : polygons)
        words << int(polygon.size());
    for (const auto& polygon : polygons)
        for (const QPoint p : polygon)
            words << p.x() << p.y();
    return record(META_POLYPOLYGON, words);
}

MetafileWriter& MetafileWriter::rectangle(int left, int top, int right, int bottom)
{
    return record(META_RECTANGLE, cornerWords(left, top, right, bottom));
}

MetafileWriter& MetafileWriter::ellipse(int left, int top, int right, int bottom)
{
    return record(META_ELLIPSE, cornerWords(left, top, right, bottom));
}

MetafileWriter& MetafileWriter::moveTo(int x, int y) { return record(META_MOVETO, {y, x}); }
MetafileWriter& MetafileWriter::lineTo(int x, int y) { return record(META_LINETO, {y, x}); }

MetafileWriter& MetafileWriter::intersectClip(int left, int top, int right, int bottom)
{
    return record(META_INTERSECTCLIPRECT, cornerWords(left, top, right, bottom));
}

MetafileWriter& MetafileWriter::excludeClip(int left, int top, int right, int bottom)
{
    return record(META_EXCLUDECLIPRECT, cornerWords(left, top, right, bottom));
}

MetafileWriter& MetafileWriter::saveDC() { return record(META_SAVEDC, {}); }
MetafileWriter& MetafileWriter::restoreDC(int which) { return record(META_RESTOREDC, {which}); }
MetafileWriter& MetafileWriter::fillMode(int mode) { return record(META_SETPOLYFILLMODE, {mode}); }
MetafileWriter& MetafileWriter::rop2(int mode) { return record(META_SETROP2, {mode}); }
MetafileWriter& MetafileWriter::backgroundMode(int mode) { return record(META_SETBKMODE, {mode}); }

MetafileWriter& MetafileWriter::checksum(std::uint16_t value)
{
    // Kept in an int whose -1 means "work it out", so every 16-bit value, 0 included, can be
    // forced.
    checksum_ = value;
    return *this;
}

QByteArray MetafileWriter::bytes(bool endRecord) const
{
    // Works on a copy, so the writer can be asked again, with or without the end record.
    QByteArray records = records_;
    if (endRecord) {
        putU32(records, 3);
        putU16(records, META_EOF);
    }

    QByteArray out;
    if (placeable_) {
        putU32(out, PlaceableKey);
        putU16(out, 0);
        for (const int side : frame_)
            putU16(out, side);
        putU16(out, unitsPerInch_);
        putU32(out, 0);
        std::uint16_t sum = 0;
        // XOR of the header words written so far, read back low byte first. The casts to unsigned
        // bytes keep a byte of 0x80 or more from spreading its sign over the high half.
        for (int i = 0; i < PlaceableChecksumWords; ++i)
            sum ^= std::uint16_t(std::uint8_t(out[2 * i]) | std::uint8_t(out[2 * i + 1]) << 8);
        putU16(out, checksum_ >= 0 ? checksum_ : sum);
    }
    putU16(out, 1); // in memory
    putU16(out, StandardHeaderWords);
    putU16(out, 0x0300);
    // The file's size in words covers the standard header and the records, but not the placeable
    // header.
    putU32(out, std::uint32_t((StandardHeaderBytes + records.size()) / 2));
    putU16(out, objects_);
    putU32(out, 0); // the largest record: not used by the reader
    putU16(out, 0);
    return out + records;
}

namespace {

// Codes written least significant bit first, in sub-blocks of at most 255 bytes.
class GifCodeWriter {
public:
    void put(int code, int width)
    {
        // Fewer than 8 bits are waiting on entry, so a code of up to 9 bits fits easily. With
        // 3-bit codes 4, 1 and 5 the buffer becomes 0x14C: byte 4C goes out and one bit stays
        // behind.
        bits_ |= std::uint32_t(code) << count_;
        count_ += width;
        while (count_ >= 8) {
            bytes_.append(char(bits_ & 0xFF));
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    // Call once, after the last put(): it moves the leftover bits, padded with zeros, into the
    // byte string. An empty block ends the data.
    QByteArray blocks()
    {
        if (count_ > 0)
            bytes_.append(char(bits_ & 0xFF));
        QByteArray out;
        for (qsizetype at = 0; at < bytes_.size(); at += 255) {
            const QByteArray block = bytes_.mid(at, 255);
            out.append(char(block.size()));
            out.append(block);
        }
        out.append('\0');
        return out;
    }

private:
    QByteArray bytes_;
    std::uint32_t bits_ = 0;
    int count_ = 0;
};

} // namespace

QByteArray gifFile(int width, int height, const QList<QRgb>& palette, const QByteArray& pixels, int transparent)
{
    // The smallest power of two that holds the palette: 5 colours give depth 3, a table of 8 whose
    // last three entries are black. The header has three bits for depth - 1, so a palette may have
    // at most 256 colours.
    int depth = 1;
    while ((1 << depth) < palette.size())
        ++depth;
    // GIF allows no code size below 2, even for two colours.
    const int minimumCodeSize = std::max(2, depth);

    QByteArray out("GIF89a");
    putU16(out, width);
    putU16(out, height);
    out.append(char(0x80 | 0x70 | (depth - 1))); // a global colour table of 2^depth colours
    out.append('\0');                             // background colour
    out.append('\0');                             // aspect
    for (int i = 0; i < (1 << depth); ++i) {
        const QRgb c = i < palette.size() ? palette[i] : 0;
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    if (transparent >= 0) {
        // The graphic control extension, with only its transparency flag set; the delay, the index
        // and the block's end follow.
        out.append("\x21\xF9\x04\x01", 4);
        putU16(out, 0);
        out.append(char(transparent));
        out.append('\0');
    }
    out.append(',');
    putU16(out, 0);
    putU16(out, 0);
    putU16(out, width);
    putU16(out, height);
    out.append('\0');

    // Every pixel as a literal code, with a clear code before the code table would grow
    // past the first code width: valid LZW without compressing anything.
    const int clear = 1 << minimumCodeSize;
    // One bit more than a colour index needs, which leaves room for the clear code and the end
    // code, clear + 1.
    const int codeWidth = minimumCodeSize + 1;
    out.append(char(minimumCodeSize));
    GifCodeWriter codes;
    int sinceClear = 0;
    codes.put(clear, codeWidth);
    for (const char index : pixels) {
        // The decoder adds a table entry for every literal after the first. At code size 2 the
        // clear code is 4 and entries start at 6; after two pixels the next free entry is 7, and
        // reaching 8 would widen the codes to 4 bits. Clearing here keeps the width at 3.
        if (sinceClear == clear - 2) {
            codes.put(clear, codeWidth);
            sinceClear = 0;
        }
        codes.put(std::uint8_t(index), codeWidth);
        ++sinceClear;
    }
    codes.put(clear + 1, codeWidth);
    out.append(codes.blocks());
    out.append(';');
    return out;
}

namespace {

QByteArray encoded(const QImage& image, const char* format, bool progressive = false)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.setQuality(95);
    if (!writer.write(image))
        qFatal("cannot write the %s fixture: %s", format, qPrintable(writer.errorString()));
    return out;
}

} // namespace

QByteArray jpegFile(const QImage& image)
{
    const QByteArray out = encoded(image, "jpeg", true);
    // FF C2 is the marker of a progressive frame. The check stops the tests from quietly running
    // on a baseline file if the writer passes over the progressive request.
    if (!out.contains("\xFF\xC2"))
        qFatal("the JPEG fixture is not progressive");
    return out;
}

QByteArray icoFile(const QImage& image)
{
    return encoded(image, "ico");
}
