#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace beeld {

struct Jpeg {
    QByteArray bytes;
    int quality = 0;
};

// The master image brought to the natural size (averaged over the area each new pixel
// covers) and written as a progressive JFIF 1.01 JPEG with 4:2:0 chroma, at the quality
// from 50 to 95 whose size lies nearest the wanted bytes (the higher on a tie).
Jpeg jpegBytes(const QImage& master, QSize size, int wantedBytes);

// Area-average scaling in integer arithmetic, so that every machine gets the same pixels.
QImage scaleByArea(const QImage& image, QSize size);

} // namespace beeld
