// Coverage-guided fuzzing of the metafile reader and painter (libFuzzer): every input is read,
// and what was read is drawn at the size of a small picture control. Nothing may crash, trip
// a sanitizer, run away with memory or take long.
//
// Time is the processor time of this thread, so that other programs on a busy machine do not
// count. When ROZ_FUZZ_SLOW_MS is set, an input that takes longer than that many milliseconds
// aborts the run (libFuzzer keeps it as a crash). At the end, the slowest input is told and
// written to slowest-input.wmf in the current directory.

#include "pictures/Metafile.h"
#include "pictures/MetafilePainter.h"

#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Slowest {
    double ms = 0;
    QByteArray input;
    ~Slowest()
    {
        std::fprintf(stderr, "fuzz_metafile: slowest input %.2f ms (%lld bytes, in slowest-input.wmf)\n", ms,
                     static_cast<long long>(input.size()));
        if (FILE* file = std::fopen("slowest-input.wmf", "wb")) {
            std::fwrite(input.constData(), 1, std::size_t(input.size()), file);
            std::fclose(file);
        }
    }
};
Slowest slowest;

const double slowLimitMs = [] {
    const char* limit = std::getenv("ROZ_FUZZ_SLOW_MS");
    return limit ? std::atof(limit) : 0.0;
}();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const double start = threadMilliseconds();

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    QStringList listing;
    const std::optional<pictures::Metafile> metafile = pictures::readMetafile(bytes, error, &listing);
    if (metafile) {
        (void)metafile->naturalSize();
        QImage image(48, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        pictures::drawMetafile(*metafile, painter, QRectF(0, 0, 48, 40));
    }

    const double ms = threadMilliseconds() - start;
    if (ms > slowest.ms) {
        slowest.ms = ms;
        slowest.input = QByteArray(bytes.constData(), bytes.size());
    }
    if (slowLimitMs > 0 && ms > slowLimitMs) {
        std::fprintf(stderr, "fuzz_metafile: an input of %zu bytes took %.1f ms\n", size, ms);
        std::abort();
    }
    return 0;
}
