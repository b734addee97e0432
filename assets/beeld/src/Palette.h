#pragma once

// Colour reduction to a fixed colour table, the same result on every run and machine.

#include <QImage>
#include <QRgb>

#include <cstdint>
#include <optional>
#include <vector>

namespace beeld {

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<QRgb> palette;            // exactly the table's size
    std::vector<std::uint8_t> pixels;     // row by row, top to bottom
    std::optional<int> transparentIndex;
    int coloursUsed = 0;                  // entries that some pixel uses, the transparent one included
};

// Reduces an image whose pixels are fully drawn or fully empty (alpha 255 or 0) to a table of
// tableSize entries. With a transparent colour, empty pixels take that entry (index 0) and no
// drawn pixel keeps that very colour: it is moved by one step per channel, so that it stays
// drawn. Without one, every pixel must be drawn.
//
// Method: a weighted median cut of the colour histogram (the box with the largest squared
// error is split at the median of its widest channel) gives the first table, which a few
// rounds of k-means on the histogram refine; every pixel then takes its nearest entry, with
// no dithering, so that flat areas stay flat. Distances weigh red, green and blue 2:4:3.
// Integer arithmetic throughout, ties go to the lower index.
IndexedImage reduceColours(const QImage& image, int tableSize, std::optional<QRgb> transparent);

// A colour that looks the same as c but differs from key (c itself unless it equals key).
QRgb awayFrom(QRgb c, QRgb key);

} // namespace beeld
