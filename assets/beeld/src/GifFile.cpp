/*
 * Encodes one palette image as a GIF in memory through giflib. gifBytes opens an encoder that
 * writes through appendTo into a QByteArray, then puts the screen descriptor, the optional
 * transparency extension, the image descriptor and the rows, in the order the format demands. The
 * bytes are complete only after the encoder has been closed, and an error from a writing call is
 * thrown as Refused.
 */
#include "GifFile.h"

#include "Refused.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace beeld {

namespace {

// UserData is the address given to EGifOpen. giflib compares the returned count with the length,
// so returning it in full reports success.
int appendTo(GifFileType* gif, const GifByteType* bytes, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
    return length;
}

// The smallest number of bits that can index the table, at least 1: 16 entries give 4, 256 give 8.
int bitsFor(size_t entries)
{
    int bits = 1;
    while ((size_t(1) << bits) < entries)
        ++bits;
    return bits;
}

[[noreturn]] void fail(int error)
{
    throw Refused(QStringLiteral("giflib: ") + QString::fromUtf8(GifErrorString(error)));
}

} // namespace

QByteArray gifBytes(const IndexedImage& image, bool interlaced)
{
    const size_t entries = image.palette.size();
    // A power of two shares no bit with the number below it: 16 & 15 is 0, while 12 & 11 is 8 and
    // is refused.
    if (entries < 2 || entries > 256 || (entries & (entries - 1)) != 0)
        throw Refused(QStringLiteral("a GIF colour table has 2, 4, ..., 256 entries, not %1").arg(entries));

    // Must be declared before the encoder: when an exception unwinds, the encoder is closed first
    // and may still write into this array.
    QByteArray out;
    int error = 0;
    struct Closer {
        void operator()(GifFileType* g) const
        {
            // Runs only when a Refused is already on its way, so a second error is dropped.
            int ignored = 0;
            EGifCloseFile(g, &ignored);
        }
    };
    std::unique_ptr<GifFileType, Closer> gif(EGifOpen(&out, appendTo, &error));
    if (!gif)
        fail(error);
    std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(GifMakeMapObject(int(entries), nullptr), GifFreeMapObject);
    for (size_t i = 0; i < entries; ++i)
        map->Colors[i] = {GifByteType(qRed(image.palette[i])), GifByteType(qGreen(image.palette[i])),
                          GifByteType(qBlue(image.palette[i]))};
    map->BitsPerPixel = bitsFor(entries);

    // Selects GIF89a, and has to come before the screen descriptor, because that call writes the
    // header.
    EGifSetGifVersion(gif.get(), true);
    if (EGifPutScreenDesc(gif.get(), image.width, image.height, 8, image.transparentIndex.value_or(0), map.get()) == GIF_ERROR)
        fail(gif->Error);
    if (image.transparentIndex) {
        // The extension applies to the image that follows it, so it is written before the image
        // descriptor.
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, *image.transparentIndex};
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_ERROR)
            fail(gif->Error);
    }
    if (EGifPutImageDesc(gif.get(), 0, 0, image.width, image.height, interlaced, nullptr) == GIF_ERROR)
        fail(gif->Error);

    // giflib writes rows in the order given: an interlaced image goes pass by pass.
    std::vector<int> rows;
    if (interlaced) {
        // For a height of 10 the passes give rows 0 8, then 4, then 2 6, then 1 3 5 7 9.
        for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int y = start; y < image.height; y += step)
                rows.push_back(y);
    } else {
        for (int y = 0; y < image.height; ++y)
            rows.push_back(y);
    }
    std::vector<GifPixelType> line(size_t(image.width));
    for (const int y : rows) {
        std::copy_n(image.pixels.begin() + std::ptrdiff_t(size_t(y) * size_t(image.width)), image.width, line.begin());
        if (EGifPutLine(gif.get(), line.data(), image.width) == GIF_ERROR)
            fail(gif->Error);
    }
    // Closing writes the trailer, so its result counts. release() keeps the unique_ptr from
    // closing the encoder a second time.
    if (EGifCloseFile(gif.release(), &error) == GIF_ERROR)
        fail(error);
    return out;
}

} // namespace beeld
