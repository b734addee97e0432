// Coverage-guided fuzzing of the metafile reader and painter (libFuzzer): every input is read,
// and what was read is drawn at the size of a picture control of the orchestra screen (the
// piccolo's at 1x for inputs of an even length, the double bass's at 2x for the others).
// Nothing may crash, trip a sanitizer, run away with memory or take long, and no record may be
// read past its parameter words (a case of the reader that asks too few): an input that takes
// longer than 100 ms (ROZ_FUZZ_SLOW_MS, 0 for no limit) aborts the run, and libFuzzer keeps it
// as a crash.
//
// Time is the processor time of this thread, so that other programs on a busy machine do not
// count; with ROZ_FUZZ_REPEAT=n each input runs n times and the quickest run counts, which
// takes out the odd page fault or cache miss (an input over the limit is always tried thrice).
// At the end, the slowest input is told, and written to the file that ROZ_FUZZ_SLOWEST names,
// if it names one.

#include "pictures/Metafile.h"
#include "pictures/MetafilePainter.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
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
        std::fprintf(stderr, "fuzz_metafile: slowest input %.2f ms (%lld bytes)\n", ms,
                     static_cast<long long>(input.size()));
        const char* path = std::getenv("ROZ_FUZZ_SLOWEST");
        if (path && *path)
            if (FILE* file = std::fopen(path, "wb")) {
                std::fwrite(input.constData(), 1, std::size_t(input.size()), file);
                std::fclose(file);
            }
    }
};
Slowest slowest;

double fromEnvironment(const char* name, double otherwise)
{
    const char* value = std::getenv(name);
    return value ? std::atof(value) : otherwise;
}
const double slowLimitMs = fromEnvironment("ROZ_FUZZ_SLOW_MS", 100);
const int repeat = std::max(1, int(fromEnvironment("ROZ_FUZZ_REPEAT", 1)));

void readAndDraw(const QByteArray& bytes)
{
    QString error;
    QStringList listing;
    const std::optional<pictures::Metafile> metafile = pictures::readMetafile(bytes, error, &listing);
    if (metafile) {
        if (metafile->readsPastRecords > 0) {
            std::fprintf(stderr, "fuzz_metafile: %s\n", qPrintable(metafile->problems.join(QLatin1Char('\n'))));
            std::abort();
        }
        (void)metafile->naturalSize();
        const QSize size = bytes.size() % 2 == 0 ? QSize(57, 9) : QSize(162, 354);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        pictures::drawMetafile(*metafile, painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    double ms = 0;
    // An input over the limit gets two more tries before it fails: on a busy machine a run now
    // and then takes three times its processor time.
    const int tries = std::max(repeat, 3);
    for (int i = 0; i < tries; ++i) {
        if (i >= repeat && !(slowLimitMs > 0 && ms > slowLimitMs))
            break;
        const double start = threadMilliseconds();
        readAndDraw(bytes);
        const double took = threadMilliseconds() - start;
        ms = i == 0 ? took : std::min(ms, took);
    }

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
