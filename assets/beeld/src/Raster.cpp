#include "Raster.h"

#include <QPainter>
#include <QSvgRenderer>

namespace beeld {

QImage renderDrawing(const Drawing& drawing, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(drawing.svg);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

QImage settleEdges(const QImage& premultiplied, bool keepTransparency)
{
    const QImage in = premultiplied.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(in.size(), QImage::Format_ARGB32);
    for (int y = 0; y < in.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(in.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < in.width(); ++x) {
            const QRgb p = src[x];
            const int a = qAlpha(p);
            if (keepTransparency) {
                if (a < 128) {
                    dst[x] = 0;
                    continue;
                }
                const auto unpremultiply = [a](int c) { return std::min(255, (c * 255 + a / 2) / a); };
                dst[x] = qRgb(unpremultiply(qRed(p)), unpremultiply(qGreen(p)), unpremultiply(qBlue(p)));
            } else {
                dst[x] = qRgb(qRed(p) + 255 - a, qGreen(p) + 255 - a, qBlue(p) + 255 - a);
            }
        }
    }
    return out;
}

} // namespace beeld
