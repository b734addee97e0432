#pragma once

// What a picture file says about itself, read straight from its bytes, independently of the
// tool that made it: the GIF's blocks, the JPEG's markers, the metafile's headers and
// records, the icon's directory and bitmap. Each reader returns nothing for a malformed file.

#include <QByteArray>
#include <QHash>
#include <QRect>
#include <QRgb>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct GifFacts {
    QByteArray version;   // "89a"
    int width = 0;
    int height = 0;
    std::vector<QRgb> table;  // the global colour table
    std::optional<int> transparentIndex;
    bool interlaced = false;
    int images = 0;
};
std::optional<GifFacts> readGif(const QByteArray& bytes);

struct JpegFacts {
    int jfifMajor = 0;
    int jfifMinor = 0;
    bool progressive = false;
    int width = 0;
    int height = 0;
    std::vector<std::pair<int, int>> sampling;  // per component: horizontal, vertical
};
std::optional<JpegFacts> readJpeg(const QByteArray& bytes);

struct WmfRecord {
    std::uint16_t function = 0;
    std::vector<std::int16_t> params;
    std::uint32_t words = 0;
};
struct WmfFacts {
    QRect frame;             // left, top, right, bottom as a rectangle
    int unitsPerInch = 0;
    bool checksumOk = false;
    int headerType = 0;
    int headerWords = 0;
    int version = 0;
    std::uint32_t sizeWords = 0;
    int objects = 0;
    std::uint32_t largestRecord = 0;
    std::vector<WmfRecord> records;  // up to and with the end record
};
std::optional<WmfFacts> readWmf(const QByteArray& bytes);
std::uint32_t largestRecordFound(const WmfFacts& wmf);  // in words, as found

struct IconFacts {
    int images = 0;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int colourCount = 0;          // as the directory entry says
    std::vector<QRgb> palette;
    bool maskOpaque = false;      // every AND mask bit clear
};
std::optional<IconFacts> readIcon(const QByteArray& bytes);

// The catalogue's rows, each a map from column name to field.
std::vector<QHash<QString, QString>> catalogueRows(const QString& path);

QByteArray fileBytes(const QString& path);
