#include "Maker.h"

#include "Drawing.h"
#include "GifFile.h"
#include "IconFile.h"
#include "JpegFile.h"
#include "Metafile.h"
#include "Palette.h"
#include "Raster.h"
#include "Refused.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>

namespace beeld {

namespace {

constexpr double kAspectTolerance = 0.02;
constexpr int kJpegBytesWithoutTarget = 60000;

QByteArray readSource(const QString& assetsDir, const QString& name)
{
    QFile file(assetsDir + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        throw Refused(name + QStringLiteral(": cannot be read: ") + file.errorString());
    return file.readAll();
}

Drawing drawingOf(const PictureRow& row, const QString& assetsDir)
{
    if (!row.source.endsWith(QLatin1String(".svg")))
        throw Refused(QStringLiteral("%1: a %2 is made from an SVG drawing, not %3").arg(row.name, formatName(row.format), row.source));
    return prepareDrawing(row.source, readSource(assetsDir, row.source), row.options);
}

void checkAspect(const Drawing& d, const PictureRow& row)
{
    const double drawn = d.viewBox.width() / d.viewBox.height();
    const double natural = double(row.width) / row.height;
    if (std::abs(drawn / natural - 1.0) > kAspectTolerance)
        throw Refused(QStringLiteral("%1: the viewBox (%2 x %3) has not the shape of the picture (%4 x %5 pixels); "
                                     "it would be stretched")
                          .arg(d.name)
                          .arg(d.viewBox.width())
                          .arg(d.viewBox.height())
                          .arg(row.width)
                          .arg(row.height));
}

QString hex(QRgb c)
{
    return QStringLiteral("%1").arg(c & 0xffffff, 6, 16, QLatin1Char('0'));
}

MadePicture makeGif(const PictureRow& row, const QString& assetsDir)
{
    const Drawing d = drawingOf(row, assetsDir);
    checkAspect(d, row);
    const QImage pixels = settleEdges(renderDrawing(d, {row.width, row.height}), row.transparent.has_value());
    const IndexedImage indexed = reduceColours(pixels, row.colours, row.transparent);
    QString details = QStringLiteral("%1 of %2 colours").arg(indexed.coloursUsed).arg(row.colours);
    if (row.transparent)
        details += QStringLiteral(", transparent %1").arg(hex(*row.transparent));
    if (row.interlaced)
        details += QStringLiteral(", interlaced");
    return {gifBytes(indexed, row.interlaced), details};
}

MadePicture makeIcon(const PictureRow& row, const QString& assetsDir)
{
    const Drawing d = drawingOf(row, assetsDir);
    checkAspect(d, row);
    const QImage pixels = settleEdges(renderDrawing(d, {row.width, row.height}), false);
    const IndexedImage indexed = reduceColours(pixels, row.colours, std::nullopt);
    return {iconBytes(indexed), QStringLiteral("%1 of %2 colours").arg(indexed.coloursUsed).arg(row.colours)};
}

MadePicture makeMetafile(const PictureRow& row, const QString& assetsDir)
{
    const Drawing d = drawingOf(row, assetsDir);
    if (d.viewBox != QRectF(0, 0, row.width, row.height))
        throw Refused(QStringLiteral("%1: the viewBox must be the metafile's frame, \"0 0 %2 %3\" (one unit a metafile unit)")
                          .arg(d.name)
                          .arg(row.width)
                          .arg(row.height));
    const std::vector<MetaShape> shapes = recordDrawing(d, {row.width, row.height});
    return {metafileBytes(shapes, {row.width, row.height}, row.unitsPerInch),
            QStringLiteral("%1 shapes, %2 per inch").arg(shapes.size()).arg(row.unitsPerInch)};
}

// The master render of a rendered scene lies beside the scene as a PNG.
QString masterOf(const QString& source)
{
    return QFileInfo(source).path() + QLatin1Char('/') + QFileInfo(source).completeBaseName() + QStringLiteral(".png");
}

MadePicture makeJpeg(const PictureRow& row, const QString& assetsDir)
{
    const QString master = masterOf(row.source);
    QImageReader reader(assetsDir + QLatin1Char('/') + master);
    const QImage image = reader.read();
    if (image.isNull())
        throw Refused(master + QStringLiteral(": the master render cannot be read: ") + reader.errorString());
    const Jpeg jpeg = jpegBytes(image, {row.width, row.height}, row.catalogueBytes.value_or(kJpegBytesWithoutTarget));
    return {jpeg.bytes, QStringLiteral("from %1 (%2 x %3), quality %4")
                            .arg(master)
                            .arg(image.width())
                            .arg(image.height())
                            .arg(jpeg.quality)};
}

QString provenance(const PictureRow& row, const QString& assetsDir)
{
    if (row.format == Format::Jpeg)
        return QStringLiteral("a 3D scene made for this program, rendered with POV-Ray into %1").arg(masterOf(row.source));
    return provenanceOf(row.source, readSource(assetsDir, row.source));
}

} // namespace

MadePicture makePicture(const PictureRow& row, const QString& assetsDir)
{
    switch (row.format) {
    case Format::Gif: return makeGif(row, assetsDir);
    case Format::Icon: return makeIcon(row, assetsDir);
    case Format::Metafile: return makeMetafile(row, assetsDir);
    case Format::Jpeg: return makeJpeg(row, assetsDir);
    }
    return {};
}

QString manifestText(const std::vector<PictureRow>& rows, const QString& assetsDir)
{
    QString text = QStringLiteral(
        "# Where the pictures come from\n"
        "\n"
        "Written by `roz_make_pictures` (`bash assets/beeld/make.sh`) from the drawings in this folder and\n"
        "their first comment; do not edit it by hand.\n"
        "\n"
        "Drawings marked openclipart are adapted from the Open Clip Art Library 0.18 (Debian's\n"
        "`openclipart-svg`, under `/usr/share/openclipart/svg`), whose every drawing its makers have\n"
        "dedicated to the public domain (Creative Commons Public Domain Dedication, as the package's\n"
        "copyright file states). All other drawings, and the 3D scene, were made for this program.\n"
        "\n"
        "| picture | made file | made from | where the drawing comes from |\n"
        "|---|---|---|---|\n");
    for (const PictureRow& row : rows) {
        QString from = QLatin1Char('`') + row.source + QLatin1Char('`');
        if (!row.options.isEmpty())
            from += QStringLiteral(", ") + row.options.join(QStringLiteral("; "));
        text += QStringLiteral("| %1 | `%2` | %3 | %4 |\n").arg(row.name, row.file, from, provenance(row, assetsDir));
    }
    return text;
}

} // namespace beeld
