#include "IconFile.h"

#include "Refused.h"

#include <QtEndian>

namespace beeld {

namespace {

constexpr int kSide = 32;
constexpr int kColours = 16;
constexpr int kXorBytes = kSide * kSide / 2;  // 4 bits per pixel; a row of 16 bytes needs no padding
constexpr int kAndBytes = kSide * 4;          // 1 bit per pixel, rows padded to 4 bytes
constexpr int kHeaderBytes = 40;

void put16(QByteArray& out, int v)
{
    char b[2];
    qToLittleEndian<quint16>(quint16(v), b);
    out.append(b, 2);
}

void put32(QByteArray& out, qint64 v)
{
    char b[4];
    qToLittleEndian<quint32>(quint32(v), b);
    out.append(b, 4);
}

} // namespace

QByteArray iconBytes(const IndexedImage& image)
{
    if (image.width != kSide || image.height != kSide || image.palette.size() != kColours || image.transparentIndex)
        throw Refused(QStringLiteral("an icon is 32 x 32, opaque, with a table of 16 colours"));

    const int imageBytes = kHeaderBytes + kColours * 4 + kXorBytes + kAndBytes;
    QByteArray out;
    // ICONDIR and its one entry
    put16(out, 0);
    put16(out, 1);  // icon
    put16(out, 1);  // one image
    out.append(char(kSide)).append(char(kSide)).append(char(kColours)).append(char(0));
    put16(out, 1);  // planes
    put16(out, 4);  // bits per pixel
    put32(out, imageBytes);
    put32(out, out.size() + 4);
    // BITMAPINFOHEADER: the height counts the colour image and the mask
    put32(out, kHeaderBytes);
    put32(out, kSide);
    put32(out, 2 * kSide);
    put16(out, 1);
    put16(out, 4);
    put32(out, 0);  // no compression
    put32(out, kXorBytes + kAndBytes);
    put32(out, 0);
    put32(out, 0);
    put32(out, kColours);
    put32(out, 0);
    for (const QRgb c : image.palette)
        out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append(char(0));
    // Colour image, bottom row first, two pixels a byte, the left one in the high nibble
    for (int y = kSide - 1; y >= 0; --y)
        for (int x = 0; x < kSide; x += 2) {
            const auto at = [&](int xx) { return image.pixels[size_t(y * kSide + xx)] & 0x0f; };
            out.append(char((at(x) << 4) | at(x + 1)));
        }
    // AND mask: all zero, every pixel opaque
    out.append(QByteArray(kAndBytes, '\0'));
    return out;
}

} // namespace beeld
