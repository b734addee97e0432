#include "PictureFixtures.h"

#include "pictures/MetafileRecords.h"
#include "pictures/StretchedPicture.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace pictures;
using namespace pictures::wmf;

namespace {

constexpr QRgb Red = 0xffff0000;
constexpr QRgb Blue = 0xff0000ff;
constexpr QRgb White = 0xffffffff;

// 4 x 2: red on the left, the transparent white on the right, one blue pixel.
QByteArray halfTransparentGif()
{
    return gifFile(4, 2, {Red, White, Blue}, QByteArray("\x00\x00\x01\x01\x00\x02\x01\x01", 8), 1);
}

QImage twoColourImage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < size.height(); ++y)
        for (int x = size.width() / 2; x < size.width(); ++x)
            image.setPixel(x, y, Blue);
    return image;
}

// A frame of 100 x 100 with a red square over its left half and a one-pixel black line
// across the right half.
QByteArray halvesMetafile()
{
    return MetafileWriter(0, 0, 100, 100)
        .createBrush(BS_SOLID, Qt::red).createPen(PS_NULL, 0, Qt::black).select(0).select(1)
        .rectangle(0, 0, 50, 100)
        .createPen(PS_SOLID, 0, Qt::black).select(2)
        .polyline({{50, 50}, {100, 50}})
        .bytes();
}

StretchedPicture picture(const QByteArray& bytes)
{
    QString error;
    StretchedPicture loaded = StretchedPicture::fromBytes(bytes, error, QStringLiteral("fixture"));
    if (loaded.isNull())
        qFatal("fixture not read: %s", qPrintable(error));
    return loaded;
}

bool near(QRgb a, QRgb b, int tolerance = 24)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

} // namespace

class tst_StretchedPicture : public QObject {
    Q_OBJECT

private slots:
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void readsEachFormatAtItsNaturalSize_data();
    void readsEachFormatAtItsNaturalSize();
    void gifTransparentColourStaysTransparentWhenStretched();
    void stretchesWithoutKeepingTheAspect_data();
    void stretchesWithoutKeepingTheAspect();
    void metafileIsSharpAtTwiceTheDensity();
    void rendersOncePerSizeAndRatio();
    void refusesWhatItCannotShow_data();
    void refusesWhatItCannotShow();
    void readsFromAFileAndSaysWhyNot();
    void tellsTheProblemsOfAMetafileItStillShows();
    void noImageForAnEmptyOrUnreasonableSize();
};

void tst_StretchedPicture::readsEachFormatAtItsNaturalSize_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<bool>("metafile");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<uint>("colour");

    QTest::newRow("GIF") << halfTransparentGif() << QSize(4, 2) << false << QPoint(0, 0) << uint(Red);
    QTest::newRow("GIF, its transparent colour") << halfTransparentGif() << QSize(4, 2) << false << QPoint(3, 1) << 0u;
    QTest::newRow("progressive JPEG") << jpegFile(twoColourImage({32, 16})) << QSize(32, 16) << false << QPoint(4, 8) << uint(Red);
    QTest::newRow("ICO") << icoFile(twoColourImage({32, 32})) << QSize(32, 32) << false << QPoint(28, 4) << uint(Blue);
    QTest::newRow("placeable metafile at 96 per inch")
        << halvesMetafile() << QSize(7, 7) << true << QPoint(1, 1) << uint(Red);
}

void tst_StretchedPicture::readsEachFormatAtItsNaturalSize()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, natural);
    QFETCH(bool, metafile);
    QFETCH(QPoint, at);
    QFETCH(uint, colour);

    const StretchedPicture loaded = picture(bytes);
    QCOMPARE(loaded.naturalSize(), natural);
    QCOMPARE(loaded.isMetafile(), metafile);
    const QImage image = loaded.imageFor(natural, 1);
    QCOMPARE(image.size(), natural);
    QVERIFY2(near(image.pixel(at), colour), qPrintable(QString::number(image.pixel(at), 16)));
}

void tst_StretchedPicture::gifTransparentColourStaysTransparentWhenStretched()
{
    const QImage image = picture(halfTransparentGif()).imageFor({40, 10}, 1);
    QCOMPARE(image.size(), QSize(40, 10));
    // Smooth stretching blends neighbours a little; the middle of each source pixel keeps its own.
    QCOMPARE(image.pixel(5, 2), Red);
    QCOMPARE(qAlpha(image.pixel(35, 2)), 0);
    QCOMPARE(qAlpha(image.pixel(25, 8)), 0);
    QVERIFY2(near(image.pixel(15, 8), Blue, 32), qPrintable(QString::number(image.pixel(15, 8), 16)));
}

void tst_StretchedPicture::stretchesWithoutKeepingTheAspect_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");

    // Squeezed hard one way and the other, as the oboe and the piccolo are.
    for (const QSize size : {QSize(9, 105), QSize(57, 9), QSize(3, 3)}) {
        const QString name = QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
        QTest::newRow(qPrintable("JPEG " + name)) << jpegFile(twoColourImage({64, 64})) << size;
        QTest::newRow(qPrintable("metafile " + name)) << halvesMetafile() << size;
    }
}

void tst_StretchedPicture::stretchesWithoutKeepingTheAspect()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);

    const QImage image = picture(bytes).imageFor(size, 1);
    QCOMPARE(image.size(), size);
    // The left column is red from top to bottom: the picture fills the whole height, and the
    // whole width as the right column shows.
    for (int y = 0; y < size.height(); ++y)
        QVERIFY2(near(image.pixel(0, y), Red, 40), qPrintable(QStringLiteral("row %1").arg(y)));
    QVERIFY(image.pixel(size.width() - 1, 0) != image.pixel(0, 0));
}

void tst_StretchedPicture::metafileIsSharpAtTwiceTheDensity()
{
    const StretchedPicture loaded = picture(halvesMetafile());
    for (const qreal ratio : {1.0, 2.0}) {
        const QImage image = loaded.imageFor({40, 20}, ratio);
        QCOMPARE(image.size(), QSize(40, 20) * ratio);
        QCOMPARE(image.devicePixelRatio(), ratio);
        // The line across the right half is one device pixel thick at either density.
        int darkRows = 0;
        for (int y = 0; y < image.height(); ++y)
            darkRows += image.pixel(image.width() - 3, y) == 0xff000000;
        QCOMPARE(darkRows, 1);
        QCOMPARE(image.pixel(2, 2), Red);
        QCOMPARE(qAlpha(image.pixel(image.width() - 3, 2)), 0);
    }
}

void tst_StretchedPicture::rendersOncePerSizeAndRatio()
{
    const StretchedPicture loaded = picture(halvesMetafile());
    const QImage first = loaded.imageFor({30, 40}, 1);
    QCOMPARE(loaded.imageFor({30, 40}, 1).cacheKey(), first.cacheKey());
    const QImage dense = loaded.imageFor({30, 40}, 2);
    QVERIFY(dense.cacheKey() != first.cacheKey());
    QCOMPARE(loaded.imageFor({30, 40}, 2).cacheKey(), dense.cacheKey());
    QVERIFY(loaded.imageFor({31, 40}, 2).cacheKey() != dense.cacheKey());
}

void tst_StretchedPicture::refusesWhatItCannotShow_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    QTest::newRow("empty") << QByteArray() << "not a picture that can be shown (GIF, JPEG, ICO or Windows metafile)";
    QTest::newRow("text") << QByteArray("Geen plaatje, alleen woorden.") << "not a picture that can be shown";
    QTest::newRow("GIF cut short") << halfTransparentGif().left(20) << "GIF picture: ";
    QTest::newRow("metafile that draws nothing") << MetafileWriter::plain().bytes() << "the metafile draws nothing";
    QTest::newRow("placeable header alone") << halvesMetafile().left(22) << "the metafile header after the placeable header is cut short";
}

void tst_StretchedPicture::refusesWhatItCannotShow()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);

    QString why;
    const StretchedPicture loaded = StretchedPicture::fromBytes(bytes, why);
    QVERIFY(loaded.isNull());
    QVERIFY2(why.startsWith(error), qPrintable(why));
    QVERIFY(loaded.imageFor({10, 10}, 1).isNull());
}

void tst_StretchedPicture::readsFromAFileAndSaysWhyNot()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("harp.wmf");
    QString why;
    QVERIFY(StretchedPicture::fromFile(path, why).isNull());
    QVERIFY2(why.contains("No such file"), qPrintable(why));

    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(halvesMetafile());
    file.close();
    why.clear();
    const StretchedPicture loaded = StretchedPicture::fromFile(path, why);
    QVERIFY2(!loaded.isNull(), qPrintable(why));
    QVERIFY(loaded.isMetafile());
}

void tst_StretchedPicture::tellsTheProblemsOfAMetafileItStillShows()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^picture fixture: the placeable header's checksum is 0x0001"));
    const StretchedPicture loaded = picture(MetafileWriter(0, 0, 10, 10).checksum(1).rectangle(0, 0, 5, 5).bytes());
    QVERIFY(!loaded.imageFor({10, 10}, 1).isNull());
}

void tst_StretchedPicture::noImageForAnEmptyOrUnreasonableSize()
{
    const StretchedPicture loaded = picture(halvesMetafile());
    QVERIFY(loaded.imageFor({0, 10}, 1).isNull());
    QVERIFY(loaded.imageFor({10, 10}, 0).isNull());
    QVERIFY(loaded.imageFor({100000, 100000}, 1).isNull());
    QVERIFY(!loaded.imageFor({10, 10}, 1).isNull());
}

QTEST_GUILESS_MAIN(tst_StretchedPicture)
#include "tst_stretchedpicture.moc"
