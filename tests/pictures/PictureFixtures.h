#pragma once

// Small pictures made by the tests themselves: metafiles written record by record (faults
// included), and GIF, JPEG and ICO files of a few pixels.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <initializer_list>

// Writes a Windows metafile. Parameters are given in the order the records store them unless
// a helper says otherwise; the helpers take them in reading order (x before y, left to right).
class MetafileWriter {
public:
    // A placeable metafile whose frame runs from (left, top) to (right, bottom).
    MetafileWriter(int left, int top, int right, int bottom, int unitsPerInch = 1440, int objects = 16);
    // A metafile without the placeable header.
    static MetafileWriter plain(int objects = 16);

    // A record of `function` with these parameter words, its size worked out.
    MetafileWriter& record(std::uint16_t function, std::initializer_list<int> words);
    MetafileWriter& record(std::uint16_t function, const QList<int>& words);
    // A record whose size field says `sizeWords` whatever it holds.
    MetafileWriter& recordWithSize(std::uint32_t sizeWords, std::uint16_t function, const QList<int>& words);
    // Bytes appended as they are.
    MetafileWriter& raw(const QByteArray& bytes);

    MetafileWriter& createPen(int style, int width, QColor colour);
    MetafileWriter& createBrush(int style, QColor colour, int hatch = 0);
    MetafileWriter& select(int object);
    MetafileWriter& remove(int object);
    MetafileWriter& windowOrg(int x, int y);
    MetafileWriter& windowExt(int width, int height);
    MetafileWriter& polygon(const QList<QPoint>& points);
    MetafileWriter& polyline(const QList<QPoint>& points);
    MetafileWriter& polyPolygon(const QList<QList<QPoint>>& polygons);
    MetafileWriter& rectangle(int left, int top, int right, int bottom);
    MetafileWriter& ellipse(int left, int top, int right, int bottom);
    MetafileWriter& moveTo(int x, int y);
    MetafileWriter& lineTo(int x, int y);
    MetafileWriter& intersectClip(int left, int top, int right, int bottom);
    MetafileWriter& excludeClip(int left, int top, int right, int bottom);
    MetafileWriter& saveDC();
    MetafileWriter& restoreDC(int which);
    MetafileWriter& fillMode(int mode);
    MetafileWriter& rop2(int mode);
    MetafileWriter& backgroundMode(int mode);

    // Replaces the checksum that the placeable header would get.
    MetafileWriter& checksum(std::uint16_t value);

    // The file, with an end record unless told otherwise.
    QByteArray bytes(bool endRecord = true) const;

private:
    bool placeable_ = true;
    int frame_[4] = {0, 0, 0, 0};
    int unitsPerInch_ = 1440;
    int objects_ = 16;
    int checksum_ = -1;
    QByteArray records_;
};

// A GIF89a file of one image, not interlaced. `pixels` holds one colour index per pixel, row
// after row; `transparent` names the index that is not drawn (-1: none).
QByteArray gifFile(int width, int height, const QList<QRgb>& palette, const QByteArray& pixels, int transparent = -1);

// A progressive JPEG file of the image.
QByteArray jpegFile(const QImage& image);

// An ICO file of the image.
QByteArray icoFile(const QImage& image);
