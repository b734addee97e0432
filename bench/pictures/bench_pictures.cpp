// Rendering the pictures of the orchestra screen: its eighteen instrument pictures (fourteen
// metafiles and four GIFs) at their control sizes, once at 1x and once at 2x the device pixel
// ratio, each from a picture that has not been rendered before; and reading its metafiles.
// The pictures are the ones the program holds, found through assets/beeld/catalogue.tsv.

#include "pictures/Metafile.h"
#include "pictures/StretchedPicture.h"

#include <QFile>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

using namespace pictures;

namespace {

struct CataloguePicture {
    QString name;
    QString resource; // :/beeld/...
    QSize control;    // twips
};

QList<CataloguePicture> orchestraPictures()
{
    QFile file(QStringLiteral(ROZ_SOURCE_DIR "/assets/beeld/catalogue.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the picture catalogue");
    QList<CataloguePicture> pictures;
    QList<QByteArray> header;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (line.startsWith("# ")) {
            header = line.mid(2).split('\t');
            continue;
        }
        const auto column = [&](const char* name) {
            const qsizetype i = header.indexOf(name);
            return i >= 0 && i < f.size() ? f[i] : QByteArray();
        };
        if (column("screen") != "frmOrkest4" || !column("control").startsWith("pic"))
            continue;
        pictures.append({QString::fromUtf8(column("name")),
                         QStringLiteral(":/") + QString::fromUtf8(column("file")).section(QLatin1Char('/'), 2),
                         QSize(column("control_width").toInt(), column("control_height").toInt())});
    }
    if (pictures.size() != 18)
        qFatal("the catalogue lists %d pictures of the orchestra screen, not 18", int(pictures.size()));
    return pictures;
}

QByteArray bytesOf(const QString& resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("%s: %s", qPrintable(resource), qPrintable(file.errorString()));
    return file.readAll();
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
        for (const CataloguePicture& p : orchestraPictures()) {
            const QByteArray bytes = bytesOf(p.resource);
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
    QList<QByteArray> files;
    qint64 bytes = 0;
    for (const CataloguePicture& p : orchestraPictures())
        if (p.resource.endsWith(QLatin1String(".wmf"))) {
            files << bytesOf(p.resource);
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
