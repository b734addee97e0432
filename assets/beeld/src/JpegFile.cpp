/*
 * Scales a master picture to a given size and encodes it as the JPEG whose length comes nearest to
 * a wanted number of bytes. jpegBytes scales once through scaleByArea, then encodes that one image
 * at every quality in its range and keeps the best. scaleByArea averages source pixels by the area
 * they cover, first across and then down, with spans supplying the weights for both directions. It
 * works in whole numbers and divides only at the end.
 */
#include "JpegFile.h"

#include "Refused.h"

#include <QBuffer>
#include <QImageWriter>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace beeld {

namespace {

constexpr int kLowestQuality = 50;
constexpr int kHighestQuality = 95;
constexpr int kDotsPerMeter = 3780;  // 96 per inch

// How much of source cell i (of n) falls in target cell j (of m), both scaled to n * m units.
struct Span {
    int first = 0;
    std::vector<std::int64_t> weights;
};

// From 5 cells to 2, the first target cell covers units 0 to 5 and gets weights 2, 2, 1 from cell
// 0 on; the second covers 5 to 10 and gets 1, 2, 2 from cell 2 on. The middle cell is shared, and
// each set adds up to n = 5.
std::vector<Span> spans(int n, int m)
{
    std::vector<Span> out(static_cast<size_t>(m));
    for (int j = 0; j < m; ++j) {
        const std::int64_t lo = std::int64_t(j) * n;  // in units of 1/m source cell
        const std::int64_t hi = std::int64_t(j + 1) * n;
        out[size_t(j)].first = int(lo / m);
        for (std::int64_t i = lo / m; i * m < hi && i < n; ++i)
            out[size_t(j)].weights.push_back(std::min(hi, (i + 1) * m) - std::max(lo, i * m));
    }
    return out;
}

} // namespace

QImage scaleByArea(const QImage& source, QSize size)
{
    // RGB32 stores a pixel in exactly one QRgb, which the casts of the scan lines below depend on.
    const QImage in = source.convertToFormat(QImage::Format_RGB32);
    if (in.size() == size)
        return in.copy();
    const int n = in.width(), h = in.height(), m = size.width(), k = size.height();
    const std::vector<Span> across = spans(n, m);
    const std::vector<Span> down = spans(h, k);

    // Rows first: sums weighted in units of 1/m (each target cell's weights add up to n).
    std::vector<std::int64_t> rows(size_t(h) * size_t(m) * 3);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(in.constScanLine(y));
        for (int x = 0; x < m; ++x) {
            std::int64_t sum[3] = {0, 0, 0};
            const Span& s = across[size_t(x)];
            for (size_t t = 0; t < s.weights.size(); ++t) {
                const QRgb p = line[s.first + int(t)];
                sum[0] += qRed(p) * s.weights[t];
                sum[1] += qGreen(p) * s.weights[t];
                sum[2] += qBlue(p) * s.weights[t];
            }
            for (int c = 0; c < 3; ++c)
                rows[(size_t(y) * size_t(m) + size_t(x)) * 3 + size_t(c)] = sum[c];
        }
    }
    QImage out(size, QImage::Format_RGB32);
    // The weights across add up to n and those down to h, so a full sum is n * h times the
    // average. Adding half of that rounds to the nearest: 10 and 11 merged into one pixel give (21
    // + 1) / 2 = 11.
    const std::int64_t whole = std::int64_t(n) * h;
    for (int y = 0; y < k; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const Span& s = down[size_t(y)];
        for (int x = 0; x < m; ++x) {
            std::int64_t sum[3] = {0, 0, 0};
            for (size_t t = 0; t < s.weights.size(); ++t)
                for (int c = 0; c < 3; ++c)
                    sum[c] += rows[(size_t(s.first + int(t)) * size_t(m) + size_t(x)) * 3 + size_t(c)] * s.weights[t];
            line[x] = qRgb(int((sum[0] + whole / 2) / whole), int((sum[1] + whole / 2) / whole),
                           int((sum[2] + whole / 2) / whole));
        }
    }
    return out;
}

Jpeg jpegBytes(const QImage& master, QSize size, int wantedBytes)
{
    // A fresh image: no text keys or colour space of the master's file end up in the JPEG.
    QImage image = scaleByArea(master, size);
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);

    Jpeg best;
    // Every quality is tried, so the choice does not rely on the length growing steadily with the
    // quality.
    for (int quality = kLowestQuality; quality <= kHighestQuality; ++quality) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(quality);
        writer.setProgressiveScanWrite(true);
        writer.setOptimizedWrite(true);
        if (!writer.write(image))
            throw Refused(QStringLiteral("JPEG writer: ") + writer.errorString());
        const QByteArray& bytes = buffer.data();
        // The <= lets the higher quality win a tie: with 1000 wanted, 1010 bytes at 71 replace 990
        // at 70. The first result is taken whatever its length.
        if (best.bytes.isEmpty() || std::llabs(bytes.size() - wantedBytes) <= std::llabs(best.bytes.size() - wantedBytes))
            best = {bytes, quality};
    }
    return best;
}

} // namespace beeld
