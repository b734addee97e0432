#include "Palette.h"

#include "Refused.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace beeld {

namespace {

constexpr std::array<std::int64_t, 3> kWeight = {2, 4, 3};
constexpr int kRefinements = 16;

struct Colour {
    std::array<int, 3> c{};
    std::int64_t count = 0;
    QRgb rgb() const { return qRgb(c[0], c[1], c[2]); }
};

std::int64_t distance(const std::array<int, 3>& a, const std::array<int, 3>& b)
{
    std::int64_t d = 0;
    for (int i = 0; i < 3; ++i)
        d += kWeight[size_t(i)] * std::int64_t(a[size_t(i)] - b[size_t(i)]) * (a[size_t(i)] - b[size_t(i)]);
    return d;
}

struct Box {
    size_t begin = 0;
    size_t end = 0;
    std::int64_t error = 0;
    int widest = 0;
};

// The weighted squared error of a box and the channel along which it spreads most.
void measure(const std::vector<Colour>& colours, Box& box)
{
    std::array<std::int64_t, 3> sum{}, sum2{};
    std::int64_t count = 0;
    for (size_t i = box.begin; i < box.end; ++i) {
        const Colour& k = colours[i];
        count += k.count;
        for (size_t ch = 0; ch < 3; ++ch) {
            sum[ch] += k.c[ch] * k.count;
            sum2[ch] += std::int64_t(k.c[ch]) * k.c[ch] * k.count;
        }
    }
    box.error = 0;
    std::int64_t widest = -1;
    for (size_t ch = 0; ch < 3; ++ch) {
        const std::int64_t spread = kWeight[ch] * (sum2[ch] - sum[ch] * sum[ch] / count);
        box.error += spread;
        if (spread > widest) {
            widest = spread;
            box.widest = int(ch);
        }
    }
    if (box.end - box.begin < 2)
        box.error = 0;
}

std::array<int, 3> meanOf(const std::vector<Colour>& colours, size_t begin, size_t end)
{
    std::array<std::int64_t, 3> sum{};
    std::int64_t count = 0;
    for (size_t i = begin; i < end; ++i) {
        count += colours[i].count;
        for (size_t ch = 0; ch < 3; ++ch)
            sum[ch] += colours[i].c[ch] * colours[i].count;
    }
    std::array<int, 3> mean{};
    for (size_t ch = 0; ch < 3; ++ch)
        mean[ch] = int((sum[ch] + count / 2) / count);
    return mean;
}

std::vector<std::array<int, 3>> medianCut(std::vector<Colour> colours, size_t wanted)
{
    std::vector<Box> boxes{{0, colours.size(), 0, 0}};
    measure(colours, boxes[0]);
    while (boxes.size() < wanted) {
        size_t pick = 0;
        for (size_t i = 1; i < boxes.size(); ++i)
            if (boxes[i].error > boxes[pick].error)
                pick = i;
        Box& box = boxes[pick];
        if (box.error <= 0)
            break;
        const int ch = box.widest;
        std::sort(colours.begin() + std::ptrdiff_t(box.begin), colours.begin() + std::ptrdiff_t(box.end),
                  [ch](const Colour& a, const Colour& b) {
                      return a.c[size_t(ch)] != b.c[size_t(ch)] ? a.c[size_t(ch)] < b.c[size_t(ch)] : a.rgb() < b.rgb();
                  });
        std::int64_t total = 0;
        for (size_t i = box.begin; i < box.end; ++i)
            total += colours[i].count;
        std::int64_t below = 0;
        size_t split = box.begin + 1;
        for (size_t i = box.begin; i + 1 < box.end; ++i) {
            below += colours[i].count;
            split = i + 1;
            if (2 * below >= total)
                break;
        }
        Box upper{split, box.end, 0, 0};
        box.end = split;
        measure(colours, box);
        measure(colours, upper);
        boxes.push_back(upper);
    }
    std::vector<std::array<int, 3>> centres;
    for (const Box& box : boxes)
        centres.push_back(meanOf(colours, box.begin, box.end));
    return centres;
}

size_t nearest(const std::vector<std::array<int, 3>>& centres, const std::array<int, 3>& c)
{
    size_t best = 0;
    std::int64_t bestDistance = distance(centres[0], c);
    for (size_t i = 1; i < centres.size() && bestDistance > 0; ++i) {
        const std::int64_t d = distance(centres[i], c);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

} // namespace

QRgb awayFrom(QRgb c, QRgb key)
{
    if ((c & 0xffffff) != (key & 0xffffff))
        return c;
    return qRgb(qRed(c) ^ 1, qGreen(c) ^ 1, qBlue(c) ^ 1);
}

IndexedImage reduceColours(const QImage& source, int tableSize, std::optional<QRgb> transparent)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    IndexedImage out;
    out.width = image.width();
    out.height = image.height();

    // The histogram of the drawn pixels, in colour order.
    std::unordered_map<QRgb, std::int64_t> counts;
    bool anyEmpty = false;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                anyEmpty = true;
            else
                ++counts[line[x] | 0xff000000];
        }
    }
    if (anyEmpty && !transparent)
        throw Refused(QStringLiteral("the picture has empty pixels but no transparent colour"));
    std::vector<Colour> histogram;
    histogram.reserve(counts.size());
    for (const auto& [rgb, count] : counts)
        histogram.push_back({{qRed(rgb), qGreen(rgb), qBlue(rgb)}, count});
    std::sort(histogram.begin(), histogram.end(), [](const Colour& a, const Colour& b) { return a.rgb() < b.rgb(); });

    const size_t wanted = size_t(tableSize - (transparent ? 1 : 0));
    std::vector<std::array<int, 3>> centres;
    std::vector<size_t> owner(histogram.size());
    if (histogram.size() <= wanted) {
        for (size_t i = 0; i < histogram.size(); ++i) {
            centres.push_back(histogram[i].c);
            owner[i] = i;
        }
    } else {
        centres = medianCut(histogram, wanted);
        for (int round = 0; round <= kRefinements; ++round) {
            bool moved = false;
            for (size_t i = 0; i < histogram.size(); ++i) {
                const size_t n = nearest(centres, histogram[i].c);
                moved = moved || n != owner[i] || round == 0;
                owner[i] = n;
            }
            if (!moved || round == kRefinements)
                break;
            std::vector<std::array<std::int64_t, 3>> sum(centres.size(), {0, 0, 0});
            std::vector<std::int64_t> count(centres.size(), 0);
            for (size_t i = 0; i < histogram.size(); ++i) {
                count[owner[i]] += histogram[i].count;
                for (size_t ch = 0; ch < 3; ++ch)
                    sum[owner[i]][ch] += histogram[i].c[ch] * histogram[i].count;
            }
            for (size_t k = 0; k < centres.size(); ++k)
                if (count[k] > 0)
                    for (size_t ch = 0; ch < 3; ++ch)
                        centres[k][ch] = int((sum[k][ch] + count[k] / 2) / count[k]);
            // An entry that lost all its colours moves to the colour worst served.
            for (size_t k = 0; k < centres.size(); ++k) {
                if (count[k] > 0)
                    continue;
                size_t worst = 0;
                std::int64_t worstError = -1;
                for (size_t i = 0; i < histogram.size(); ++i) {
                    const std::int64_t e = distance(centres[owner[i]], histogram[i].c) * histogram[i].count;
                    if (e > worstError) {
                        worstError = e;
                        worst = i;
                    }
                }
                if (worstError <= 0)
                    break;
                centres[k] = histogram[worst].c;
                owner[worst] = k;
            }
        }
    }

    // Table order: the transparent colour first, then the entries by how many pixels use
    // them, most first; entries that no pixel uses fill the rest of the table.
    std::vector<std::int64_t> uses(centres.size(), 0);
    for (size_t i = 0; i < histogram.size(); ++i)
        uses[owner[i]] += histogram[i].count;
    std::vector<size_t> order(centres.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const QRgb ca = qRgb(centres[a][0], centres[a][1], centres[a][2]);
        const QRgb cb = qRgb(centres[b][0], centres[b][1], centres[b][2]);
        return uses[a] != uses[b] ? uses[a] > uses[b] : ca < cb;
    });
    const QRgb key = transparent.value_or(0);
    const int first = transparent ? 1 : 0;
    std::vector<int> indexOf(centres.size(), 0);
    out.palette.assign(size_t(tableSize), transparent ? awayFrom(qRgb(0, 0, 0), key) : qRgb(0, 0, 0));
    if (transparent) {
        out.palette[0] = key | 0xff000000;
        out.transparentIndex = 0;
    }
    for (size_t rank = 0; rank < order.size(); ++rank) {
        const size_t k = order[rank];
        indexOf[k] = first + int(rank);
        const QRgb c = qRgb(centres[k][0], centres[k][1], centres[k][2]);
        out.palette[size_t(indexOf[k])] = transparent ? awayFrom(c, key) : c;
        if (uses[k] > 0)
            ++out.coloursUsed;
    }
    if (anyEmpty)
        ++out.coloursUsed;

    std::unordered_map<QRgb, std::uint8_t> index;
    for (size_t i = 0; i < histogram.size(); ++i)
        index[histogram[i].rgb()] = std::uint8_t(indexOf[owner[i]]);
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            out.pixels[size_t(y) * size_t(out.width) + size_t(x)] =
                qAlpha(line[x]) == 0 ? 0 : index.at(line[x] | 0xff000000);
    }
    return out;
}

} // namespace beeld
