// Rendering the pictures of the orchestra screen: its eighteen instrument pictures (fourteen
// metafiles and four GIFs) at their control sizes, once at 1x and once at 2x the device pixel
// ratio, each from a picture that has not been rendered before. The sizes, frames and byte
// counts come from assets/beeld/catalogue.tsv; the drawings are made up of shapes in the
// manner of the program's drawings (filled outlines, a brush per shape) until each metafile
// is as large as the catalogue says.

#include "PictureFixtures.h"

#include "pictures/Metafile.h"
#include "pictures/MetafileRecords.h"
#include "pictures/StretchedPicture.h"

#include <QFile>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>

using namespace pictures;
using namespace pictures::wmf;

namespace {

struct CataloguePicture {
    QString name;
    QString format;
    QSize natural;  // pixels, or a metafile's frame in units
    int perInch = 0;
    QSize control;  // twips
    int bytes = 0;
};

QList<CataloguePicture> orchestraPictures()
{
    QFile file(QStringLiteral(ROZ_SOURCE_DIR "/assets/beeld/catalogue.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the picture catalogue");
    QList<CataloguePicture> pictures;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (line.startsWith('#') || f.size() < 15 || f[8] != "frmOrkest4" || !f[9].startsWith("pic"))
            continue;
        pictures.append({QString::fromUtf8(f[0]), QString::fromUtf8(f[1]), QSize(f[2].toInt(), f[3].toInt()),
                         f[4].toInt(), QSize(f[12].toInt(), f[13].toInt()), f[14].toInt()});
    }
    if (pictures.size() != 18)
        qFatal("the catalogue lists %d pictures of the orchestra screen, not 18", int(pictures.size()));
    return pictures;
}

// Blobs of 16 to 40 points in the colours of the brass family, each with a brush of its own,
// outlined by one dark pen of one pixel, until the file has `bytes` bytes.
QByteArray drawingLike(const CataloguePicture& picture, std::mt19937& random)
{
    const QList<QColor> colours{QColor(0x9c, 0x6b, 0x12), QColor(0xd9, 0xa5, 0x20), QColor(0xf2, 0xcf, 0x5b),
                                QColor(0xff, 0xf4, 0xb8), QColor(0xc8, 0xc8, 0xc8), QColor(0x80, 0x80, 0x80)};
    const int w = picture.natural.width();
    const int h = picture.natural.height();
    std::uniform_real_distribution<double> unit(0, 1);

    MetafileWriter writer(0, 0, w, h, picture.perInch, 8);
    writer.windowOrg(0, 0).windowExt(w, h).fillMode(WINDING).createPen(PS_SOLID, 0, QColor(0x1a, 0x1a, 0x1a)).select(0);
    while (writer.bytes().size() < picture.bytes) {
        const QPointF centre(unit(random) * w, unit(random) * h);
        const double rx = (0.03 + 0.2 * unit(random)) * w;
        const double ry = (0.03 + 0.2 * unit(random)) * h;
        const int count = 16 + int(unit(random) * 24);
        QList<QPoint> blob;
        for (int i = 0; i < count; ++i) {
            const double angle = 2 * std::numbers::pi * i / count;
            const double wobble = 0.85 + 0.3 * unit(random);
            blob << QPoint(int(centre.x() + rx * wobble * std::cos(angle)), int(centre.y() + ry * wobble * std::sin(angle)));
        }
        writer.createBrush(BS_SOLID, colours[int(unit(random) * colours.size()) % colours.size()]).select(1).polygon(blob).remove(1);
    }
    return writer.bytes();
}

// A woodwind GIF: a dark tube on a transparent ground.
QByteArray gifLike(const CataloguePicture& picture)
{
    const int w = picture.natural.width();
    const int h = picture.natural.height();
    QByteArray pixels(qsizetype(w) * h, '\0');
    for (int y = 0; y < h; ++y)
        for (int x = w / 3; x < w - w / 3; ++x)
            pixels[qsizetype(y) * w + x] = char(1 + (x + y) % 3);
    return gifFile(w, h, {0xffffffff, 0xff1e1e1e, 0xff3c3c3c, 0xff6a6a6a}, pixels, 0);
}

struct Loaded {
    QString name;
    StretchedPicture picture;
    QSize controlPixels; // at the design size: twips / 15
    bool metafile;
    int shapes; // drawing commands of a metafile
};

const QList<Loaded>& loaded()
{
    static const QList<Loaded> all = [] {
        QList<Loaded> out;
        std::mt19937 random(4);
        for (const CataloguePicture& p : orchestraPictures()) {
            const QByteArray bytes = p.format == QLatin1String("wmf") ? drawingLike(p, random) : gifLike(p);
            QString error;
            StretchedPicture picture = StretchedPicture::fromBytes(bytes, error, p.name);
            if (picture.isNull())
                qFatal("%s: %s", qPrintable(p.name), qPrintable(error));
            int shapes = 0;
            if (picture.isMetafile()) {
                const auto metafile = readMetafile(bytes, error);
                for (const Command& command : metafile->drawing.commands)
                    shapes += std::holds_alternative<draw::Polygon>(command);
            }
            out.append({p.name, picture, QSize(p.control.width() / 15, p.control.height() / 15), picture.isMetafile(), shapes});
        }
        return out;
    }();
    return all;
}

void render(benchmark::State& state, bool metafilesOnly)
{
    const qreal ratio = qreal(state.range(0));
    int pictures = 0;
    int shapes = 0;
    for (auto _ : state) {
        pictures = 0;
        shapes = 0;
        for (const Loaded& l : loaded()) {
            if (metafilesOnly && !l.metafile)
                continue;
            const StretchedPicture fresh = l.picture; // nothing rendered yet
            const QImage image = fresh.imageFor(l.controlPixels, ratio);
            if (image.isNull()) {
                state.SkipWithError("a picture was not rendered");
                return;
            }
            benchmark::DoNotOptimize(image.constBits());
            ++pictures;
            shapes += l.shapes;
        }
    }
    state.counters["pictures"] = pictures;
    state.counters["shapes"] = shapes;
    state.counters["ratio"] = ratio;
}

// The figure to keep under 5 ms at 2x: all eighteen pictures of the orchestra screen.
void BM_RenderOrchestraPictures(benchmark::State& state) { render(state, false); }
BENCHMARK(BM_RenderOrchestraPictures)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_RenderOrchestraMetafiles(benchmark::State& state) { render(state, true); }
BENCHMARK(BM_RenderOrchestraMetafiles)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Reading the fourteen metafiles (what a screen does once when it is made).
void BM_ReadOrchestraMetafiles(benchmark::State& state)
{
    std::mt19937 random(4);
    QList<QByteArray> files;
    qint64 bytes = 0;
    for (const CataloguePicture& p : orchestraPictures())
        if (p.format == QLatin1String("wmf")) {
            files << drawingLike(p, random);
            bytes += files.last().size();
        }
    for (auto _ : state)
        for (const QByteArray& file : files) {
            QString error;
            benchmark::DoNotOptimize(readMetafile(file, error));
        }
    state.counters["files"] = double(files.size());
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ReadOrchestraMetafiles)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
