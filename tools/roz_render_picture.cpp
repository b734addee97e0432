// Renders any picture the program can show to a PNG file, the way a picture control shows it:
//
//   roz_render_picture IN OUT.png [WIDTHxHEIGHT]   stretched to the size given, or at its natural
//                                                  size (a metafile's frame at 96 per inch)
//   roz_render_picture --records IN                lists a metafile's records and what became of them
//
// A file it cannot read or write: one line on standard error, exit status 1, no output file.
// Wrong arguments: the usage on standard error, exit status 2.

#include "pictures/Metafile.h"
#include "pictures/StretchedPicture.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageWriter>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstdio>

namespace {

constexpr int MaxSide = 16384;

int usage()
{
    std::fputs("usage: roz_render_picture IN OUT.png [WIDTHxHEIGHT]\n"
               "       roz_render_picture --records IN\n",
               stderr);
    return 2;
}

int fail(const QString& path, const QString& why)
{
    std::fprintf(stderr, "roz_render_picture: %s: %s\n", qPrintable(path), qPrintable(QString(why).replace('\n', ' ')));
    return 1;
}

int listRecords(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(path, file.errorString());
    const QByteArray bytes = file.read(pictures::MaxMetafileBytes + 1);
    if (!pictures::looksLikeMetafile(bytes))
        return fail(path, QStringLiteral("not a metafile"));
    QString error;
    QStringList listing;
    const auto metafile = pictures::readMetafile(bytes, error, &listing);
    for (const QString& line : listing)
        std::printf("%s\n", qPrintable(line));
    if (!metafile)
        return fail(path, error);
    const QSize natural = metafile->naturalSize();
    std::printf("frame (%d,%d) %d x %d at %d units per inch: %d x %d pixels\n", metafile->frameOrigin.x(),
                metafile->frameOrigin.y(), metafile->frameExtent.width(), metafile->frameExtent.height(),
                metafile->unitsPerInch, natural.width(), natural.height());
    for (const QString& problem : metafile->problems)
        std::printf("problem: %s\n", qPrintable(problem));
    return 0;
}

int render(const QString& in, const QString& out, const QString& sizeArgument)
{
    QSize size;
    if (!sizeArgument.isEmpty()) {
        const auto match = QRegularExpression(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$")).match(sizeArgument);
        if (!match.hasMatch())
            return usage();
        size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
        if (size.isEmpty() || size.width() > MaxSide || size.height() > MaxSide)
            return fail(sizeArgument, QStringLiteral("each side must be from 1 to %1 pixels").arg(MaxSide));
    }

    QString error;
    const pictures::StretchedPicture picture = pictures::StretchedPicture::fromFile(in, error);
    if (picture.isNull())
        return fail(in, error);
    if (size.isEmpty())
        size = picture.naturalSize();
    const QImage image = picture.imageFor(size, 1);
    if (image.isNull())
        return fail(in, QStringLiteral("cannot render it at %1 x %2 pixels").arg(size.width()).arg(size.height()));

    // Written whole or not at all.
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly))
        return fail(out, file.errorString());
    QImageWriter writer(&file, "png");
    if (!writer.write(image)) {
        file.cancelWriting();
        return fail(out, writer.errorString());
    }
    if (!file.commit())
        return fail(out, file.errorString());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--records"))
        return listRecords(args[1]);
    if ((args.size() == 2 || args.size() == 3) && !args[0].startsWith(QLatin1String("--")))
        return render(args[0], args[1], args.value(2));
    return usage();
}
