#include "PictureFacts.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>

namespace {

struct Bytes {
    const QByteArray& data;
    qsizetype at = 0;

    bool has(qsizetype n) const { return at >= 0 && n >= 0 && at + n <= data.size(); }
    int u8() { return std::uint8_t(data[at++]); }
    int u16le()
    {
        const int v = qFromLittleEndian<quint16>(data.constData() + at);
        at += 2;
        return v;
    }
    int u16be()
    {
        const int v = qFromBigEndian<quint16>(data.constData() + at);
        at += 2;
        return v;
    }
    std::uint32_t u32le()
    {
        const std::uint32_t v = qFromLittleEndian<quint32>(data.constData() + at);
        at += 4;
        return v;
    }
};

} // namespace

std::optional<GifFacts> readGif(const QByteArray& bytes)
{
    Bytes b{bytes};
    if (!b.has(13) || !bytes.startsWith("GIF"))
        return std::nullopt;
    GifFacts f;
    f.version = bytes.mid(3, 3);
    b.at = 6;
    f.width = b.u16le();
    f.height = b.u16le();
    const int packed = b.u8();
    b.at += 2;  // background, aspect
    if (packed & 0x80) {
        const int entries = 2 << (packed & 0x07);
        if (!b.has(3 * entries))
            return std::nullopt;
        for (int i = 0; i < entries; ++i) {
            const int r = b.u8(), g = b.u8(), bl = b.u8();
            f.table.push_back(qRgb(r, g, bl));
        }
    }
    const auto skipSubBlocks = [&b]() {
        while (b.has(1)) {
            const int n = b.u8();
            if (n == 0)
                return true;
            if (!b.has(n))
                return false;
            b.at += n;
        }
        return false;
    };
    while (b.has(1)) {
        const int kind = b.u8();
        if (kind == 0x3B)
            return f;
        if (kind == 0x21) {
            if (!b.has(1))
                return std::nullopt;
            const int label = b.u8();
            if (label == 0xF9 && b.has(6) && bytes[b.at] == 4) {
                const int flags = std::uint8_t(bytes[b.at + 1]);
                if (flags & 0x01)
                    f.transparentIndex = std::uint8_t(bytes[b.at + 4]);
            }
            if (!skipSubBlocks())
                return std::nullopt;
        } else if (kind == 0x2C) {
            if (!b.has(9))
                return std::nullopt;
            b.at += 8;
            const int flags = b.u8();
            f.interlaced = flags & 0x40;
            if (flags & 0x80)
                b.at += 3 * (2 << (flags & 0x07));
            if (!b.has(1))
                return std::nullopt;
            b.at += 1;  // LZW minimum code size
            if (!skipSubBlocks())
                return std::nullopt;
            ++f.images;
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;  // no trailer
}

std::optional<JpegFacts> readJpeg(const QByteArray& bytes)
{
    Bytes b{bytes};
    if (!b.has(2) || b.u16be() != 0xFFD8)
        return std::nullopt;
    JpegFacts f;
    bool frame = false;
    while (b.has(4)) {
        const int marker = b.u16be();
        const int length = b.u16be();
        if ((marker & 0xFF00) != 0xFF00 || length < 2 || !b.has(length - 2))
            return std::nullopt;
        const qsizetype next = b.at + length - 2;
        if (marker == 0xFFE0 && length >= 16 && bytes.mid(b.at, 5) == QByteArray("JFIF", 5)) {
            f.jfifMajor = std::uint8_t(bytes[b.at + 5]);
            f.jfifMinor = std::uint8_t(bytes[b.at + 6]);
        } else if (marker >= 0xFFC0 && marker <= 0xFFCF && marker != 0xFFC4 && marker != 0xFFC8 && marker != 0xFFCC) {
            f.progressive = marker == 0xFFC2;
            b.at += 1;  // precision
            f.height = b.u16be();
            f.width = b.u16be();
            const int components = b.u8();
            if (!b.has(3 * components))
                return std::nullopt;
            for (int i = 0; i < components; ++i) {
                b.at += 1;
                const int s = b.u8();
                b.at += 1;
                f.sampling.emplace_back(s >> 4, s & 0x0F);
            }
            frame = true;
        } else if (marker == 0xFFDA) {
            return frame ? std::optional(f) : std::nullopt;
        }
        b.at = next;
    }
    return std::nullopt;
}

std::optional<WmfFacts> readWmf(const QByteArray& bytes)
{
    Bytes b{bytes};
    if (!b.has(40) || b.u32le() != 0x9AC6CDD7u)
        return std::nullopt;
    WmfFacts f;
    b.at = 6;
    const int left = std::int16_t(b.u16le()), top = std::int16_t(b.u16le());
    const int right = std::int16_t(b.u16le()), bottom = std::int16_t(b.u16le());
    f.frame = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    f.unitsPerInch = b.u16le();
    std::uint16_t checksum = 0;
    for (int i = 0; i < 10; ++i)
        checksum ^= qFromLittleEndian<quint16>(bytes.constData() + 2 * i);
    b.at = 20;
    f.checksumOk = b.u16le() == checksum;
    f.headerType = b.u16le();
    f.headerWords = b.u16le();
    f.version = b.u16le();
    f.sizeWords = b.u32le();
    f.objects = b.u16le();
    f.largestRecord = b.u32le();
    b.at = 22 + 2 * qsizetype(f.headerWords);
    while (b.has(6)) {
        WmfRecord r;
        r.words = b.u32le();
        r.function = std::uint16_t(b.u16le());
        if (r.words < 3 || !b.has(2 * qsizetype(r.words - 3)))
            return std::nullopt;
        for (std::uint32_t i = 3; i < r.words; ++i)
            r.params.push_back(std::int16_t(b.u16le()));
        f.records.push_back(r);
        if (r.function == 0)
            return b.at == bytes.size() ? std::optional(f) : std::nullopt;
    }
    return std::nullopt;  // no end record
}

std::uint32_t largestRecordFound(const WmfFacts& wmf)
{
    std::uint32_t largest = 0;
    for (const WmfRecord& r : wmf.records)
        largest = std::max(largest, r.words);
    return largest;
}

std::optional<IconFacts> readIcon(const QByteArray& bytes)
{
    Bytes b{bytes};
    if (!b.has(22) || b.u16le() != 0 || b.u16le() != 1)
        return std::nullopt;
    IconFacts f;
    f.images = b.u16le();
    f.width = b.u8();
    f.height = b.u8();
    f.colourCount = b.u8();
    b.at += 1 + 2;  // reserved, planes
    f.bitsPerPixel = b.u16le();
    const std::uint32_t size = b.u32le();
    const std::uint32_t offset = b.u32le();
    b.at = qsizetype(offset);
    if (!b.has(qsizetype(size)) || size < 40)
        return std::nullopt;
    const qsizetype start = b.at;
    b.at += 14;  // header size, width, height, planes
    const int bits = b.u16le();
    if (bits != f.bitsPerPixel || bits > 8)
        return std::nullopt;
    b.at = start + 32;
    int colours = int(b.u32le());
    if (colours == 0)
        colours = 1 << bits;
    b.at = start + 40;
    if (!b.has(4 * colours))
        return std::nullopt;
    for (int i = 0; i < colours; ++i) {
        const int bl = b.u8(), g = b.u8(), r = b.u8();
        b.at += 1;
        f.palette.push_back(qRgb(r, g, bl));
    }
    const qsizetype rowBytes = ((f.width * bits + 31) / 32) * 4;
    const qsizetype maskRowBytes = ((f.width + 31) / 32) * 4;
    b.at += rowBytes * f.height;
    if (!b.has(maskRowBytes * f.height))
        return std::nullopt;
    f.maskOpaque = bytes.mid(b.at, maskRowBytes * f.height).count('\0') == maskRowBytes * f.height;
    return f;
}

std::vector<QHash<QString, QString>> catalogueRows(const QString& path)
{
    std::vector<QHash<QString, QString>> rows;
    QStringList header;
    for (const QString& line : QString::fromUtf8(fileBytes(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (header.isEmpty()) {
            header = QString(line).remove(0, 2).split(QLatin1Char('\t'));
            continue;
        }
        QHash<QString, QString> row;
        for (int i = 0; i < header.size() && i < fields.size(); ++i)
            row.insert(header[i], fields[i]);
        rows.push_back(row);
    }
    return rows;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
