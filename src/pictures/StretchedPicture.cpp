#include "pictures/StretchedPicture.h"

#include "core/Log.h"
#include "pictures/Metafile.h"
#include "pictures/MetafilePainter.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <cmath>
#include <optional>

namespace pictures {

namespace {
// A picture file of the program is a few kilobytes; a file this large is not one.
constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;
} // namespace

struct StretchedPicture::Source {
    std::optional<Metafile> metafile;
    QImage raster; // premultiplied, so that stretching it blends transparent edges right
};

StretchedPicture StretchedPicture::fromFile(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return {};
    }
    if (file.size() > MaxFileBytes) {
        error = QStringLiteral("the file is larger than %1 MB").arg(MaxFileBytes / (1024 * 1024));
        return {};
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return {};
    }
    return fromBytes(bytes, error, path);
}

StretchedPicture StretchedPicture::fromBytes(const QByteArray& bytes, QString& error, const QString& name)
{
    auto source = std::make_shared<Source>();
    if (looksLikeMetafile(bytes)) {
        source->metafile = readMetafile(bytes, error);
        if (!source->metafile)
            return {};
        for (const QString& problem : source->metafile->problems)
            qCWarning(lcPictures, "picture %s: %s", qPrintable(name), qPrintable(problem));
    } else {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QByteArray format = reader.format();
        if (format.isEmpty()) {
            error = QStringLiteral("not a picture that can be shown (GIF, JPEG, ICO or Windows metafile)");
            return {};
        }
        QImage image = reader.read();
        if (image.isNull()) {
            error = QStringLiteral("%1 picture: %2").arg(QString::fromLatin1(format.toUpper()), reader.errorString());
            return {};
        }
        source->raster = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    StretchedPicture picture;
    picture.source_ = std::move(source);
    return picture;
}

bool StretchedPicture::isMetafile() const
{
    return source_ && source_->metafile;
}

QSize StretchedPicture::naturalSize() const
{
    if (!source_)
        return {};
    return source_->metafile ? source_->metafile->naturalSize() : source_->raster.size();
}

void StretchedPicture::forgetImage() const
{
    cached_ = QImage();
    cachedSize_ = QSize();
    cachedRatio_ = 0;
}

QImage StretchedPicture::imageFor(QSize size, qreal devicePixelRatio) const
{
    if (!source_ || size.isEmpty() || !(devicePixelRatio > 0))
        return {};
    if (size == cachedSize_ && devicePixelRatio == cachedRatio_)
        return cached_;

    const QSize pixels(std::max(1, int(std::lround(size.width() * devicePixelRatio))),
                       std::max(1, int(std::lround(size.height() * devicePixelRatio))));
    if (qint64(pixels.width()) * pixels.height() > MaxPixels)
        return {};

    QImage image;
    if (source_->metafile) {
        image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return {};
        image.fill(Qt::transparent);
        QPainter painter(&image);
        drawMetafile(*source_->metafile, painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    } else if (pixels == source_->raster.size()) {
        image = source_->raster;
    } else {
        image = source_->raster.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    image.setDevicePixelRatio(devicePixelRatio);

    cached_ = image;
    cachedSize_ = size;
    cachedRatio_ = devicePixelRatio;
    return image;
}

} // namespace pictures
