#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

namespace pictures {

struct Metafile;

// A picture as a picture control shows it. It is read once, from a file or from bytes: GIF,
// JPEG, ICO (and whatever else Qt's image readers know) through Qt, a Windows metafile (with
// or without the placeable header) through our own reader. It is then drawn stretched to
// whatever rectangle it is given, its aspect not kept; what it leaves transparent (a GIF's
// transparent colour, everything a metafile does not draw) stays transparent.
//
// The image for one size and device pixel ratio is made once and kept until another size or
// ratio is asked for; it has as many pixels as the screen has there, so it stays sharp on a
// high-density display.
class StretchedPicture {
public:
    // No picture: draws nothing.
    StretchedPicture() = default;

    // On failure returns no picture and says why in `error`. Problems that do not keep a
    // metafile from being drawn are told as warnings of the pictures category.
    static StretchedPicture fromFile(const QString& path, QString& error);
    static StretchedPicture fromBytes(const QByteArray& bytes, QString& error, const QString& name = {});

    bool isNull() const { return !source_; }
    bool isMetafile() const;
    // Pixels for a raster picture; a metafile's frame at 96 pixels per inch.
    QSize naturalSize() const;

    // The picture filling `size` device-independent pixels at `devicePixelRatio`: an image of
    // size x ratio pixels that carries the ratio. Null when there is no picture, the size is
    // empty, or the image would be unreasonably large (more than MaxPixels).
    QImage imageFor(QSize size, qreal devicePixelRatio) const;

    // Lets go of the image made last (an image handed out lives on with its holder).
    void forgetImage() const;

    static constexpr qint64 MaxPixels = 64 * 1024 * 1024;

private:
    struct Source;
    std::shared_ptr<const Source> source_;
    mutable QImage cached_;
    mutable QSize cachedSize_;
    mutable qreal cachedRatio_ = 0;
};

} // namespace pictures
