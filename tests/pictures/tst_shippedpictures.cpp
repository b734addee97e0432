#include "PictureCatalogue.h"

#include "pictures/StretchedPicture.h"

#include <QIcon>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

// Every picture the program holds or reads beside itself, through the program's own readers:
// it reads without a problem and draws something at the size its control shows it.
class tst_ShippedPictures : public QObject {
    Q_OBJECT
private slots:
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void readsAndDrawsAtItsControlSize_data();
    void readsAndDrawsAtItsControlSize();
    void iconsAre32By32();
};

void tst_ShippedPictures::readsAndDrawsAtItsControlSize_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("metafile");
    int rows = 0;
    for (const CatalogueRow& row : pictureCatalogue()) {
        if (row.value("format") == "ico")
            continue;
        ++rows;
        QTest::newRow(qPrintable(row.value("name")))
            << catalogueFile(row) << catalogueControlSize(row) << (row.value("format") == "wmf");
    }
    // 31 different pictures held in the program, and the cat beside it.
    QCOMPARE(rows, 32);
}

void tst_ShippedPictures::readsAndDrawsAtItsControlSize()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(bool, metafile);

    QString error;
    const pictures::StretchedPicture picture = pictures::StretchedPicture::fromFile(path, error);
    QVERIFY2(!picture.isNull(), qPrintable(path + ": " + error));
    QCOMPARE(picture.isMetafile(), metafile);

    for (const qreal ratio : {1.0, 2.0}) {
        const QImage image = picture.imageFor(size, ratio);
        QCOMPARE(image.size(), size * ratio);
        // Drawn, and more than one colour: not an empty or a flat rectangle. Even the hardest
        // squeezed instrument covers a good part of its control.
        qint64 drawn = 0;
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 127) {
                    ++drawn;
                    if (colours.size() < 3)
                        colours.insert(image.pixel(x, y));
                }
        const qint64 all = qint64(image.width()) * image.height();
        QVERIFY2(drawn * 10 >= all, qPrintable(QStringLiteral("%1 of %2 pixels drawn at %3x").arg(drawn).arg(all).arg(ratio)));
        QVERIFY2(colours.size() >= 2, qPrintable(QStringLiteral("one colour at %1x").arg(ratio)));
    }
}

void tst_ShippedPictures::iconsAre32By32()
{
    for (const QString name : {"icoon_start", "icoon_intro"}) {
        const QIcon icon(QStringLiteral(":/beeld/%1.ico").arg(name));
        QVERIFY2(!icon.isNull(), qPrintable(name));
        QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
    }
}

QTEST_MAIN(tst_ShippedPictures)
#include "tst_shippedpictures.moc"
