// roz_make_pictures: makes every picture of the program from its source (catalogue.tsv).
//
//   roz_make_pictures [--assets DIR] [--root DIR] [--only NAME]...
//
// --assets is the folder of catalogue.tsv and the drawings (assets/beeld), --root the
// project's root, under which each row's made file is written. --only makes just the named
// pictures (and leaves MANIFEST.md alone). A file whose bytes would not change is not
// touched. The output is the same byte for byte on every run; see ../README.md.

#include "Catalogue.h"
#include "Maker.h"
#include "Refused.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>

#include <cstdio>

using namespace beeld;

namespace {

// Writes the bytes unless the file holds them already; says which.
bool writeIfChanged(const QString& path, const QByteArray& bytes)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return false;
    existing.close();
    QDir().mkpath(QFileInfo(path).path());
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush())
        throw Refused(path + QStringLiteral(": cannot be written: ") + out.errorString());
    return true;
}

int run(const QString& assets, const QString& root, const QStringList& only)
{
    const std::vector<PictureRow> rows = readCatalogue(assets + QStringLiteral("/catalogue.tsv"));
    for (const QString& name : only)
        if (std::none_of(rows.begin(), rows.end(), [&](const PictureRow& r) { return r.name == name; }))
            throw Refused(name + QStringLiteral(": not in the catalogue"));

    QElapsedTimer clock;
    clock.start();
    int failures = 0;
    for (const PictureRow& row : rows) {
        if (!only.isEmpty() && !only.contains(row.name))
            continue;
        try {
            const MadePicture made = makePicture(row, assets);
            const bool changed = writeIfChanged(root + QLatin1Char('/') + row.file, made.bytes);
            const QString catalogued = row.catalogueBytes ? QStringLiteral(" (catalogue %1)").arg(*row.catalogueBytes) : QString();
            std::printf("%-16s %-8s %6lld bytes%-18s %s%s\n", qPrintable(row.name), qPrintable(formatName(row.format)),
                        qlonglong(made.bytes.size()), qPrintable(catalogued), qPrintable(made.details),
                        changed ? "  [written]" : "");
        } catch (const Refused& e) {
            std::fprintf(stderr, "roz_make_pictures: %s: %s\n", qPrintable(row.name), e.what());
            ++failures;
        }
    }
    if (failures > 0) {
        std::fprintf(stderr, "roz_make_pictures: %d of the pictures could not be made\n", failures);
        return 1;
    }
    if (only.isEmpty())
        writeIfChanged(assets + QStringLiteral("/MANIFEST.md"), manifestText(rows, assets).toUtf8());
    std::printf("made in %.1f s\n", double(clock.elapsed()) / 1000.0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Pictures are painted into images and our own paint device only: no display is needed.
    QCoreApplication app(argc, argv);

    QString assets = QStringLiteral(ROZ_BEELD_DIR);
    QString root = QStringLiteral(ROZ_SOURCE_DIR);
    QStringList only;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--assets") && i + 1 < args.size())
            assets = args[++i];
        else if (args[i] == QLatin1String("--root") && i + 1 < args.size())
            root = args[++i];
        else if (args[i] == QLatin1String("--only") && i + 1 < args.size())
            only << args[++i];
        else {
            std::fprintf(stderr, "usage: roz_make_pictures [--assets DIR] [--root DIR] [--only NAME]...\n");
            return 2;
        }
    }
    try {
        return run(assets, root, only);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "roz_make_pictures: %s\n", e.what());
        return 1;
    }
}
