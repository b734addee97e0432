// The made pictures of the catalogue (assets/beeld/catalogue.tsv): every file that is there
// decodes and is what its row says: format, natural size, colour table, transparent colour,
// interlacing, progressive coding, a metafile's frame and units per inch, the icons' size and
// colours. A picture has its made file exactly when it has its source: a drawing without its
// file means the generator was not run, a file without its drawing cannot be made again.

#include "PictureFacts.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QtTest>

namespace {

const QString kRoot = QStringLiteral(ROZ_SOURCE_DIR);
const QString kAssets = kRoot + QStringLiteral("/assets/beeld/");

using Row = QHash<QString, QString>;

QImage decoded(const QByteArray& bytes, const char* format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, format);
    return reader.read();
}

QRgb colourOf(const QString& hex)
{
    return qRgb(hex.mid(0, 2).toInt(nullptr, 16), hex.mid(2, 2).toInt(nullptr, 16), hex.mid(4, 2).toInt(nullptr, 16));
}

} // namespace

class BeeldBestanden : public QObject {
    Q_OBJECT

private slots:
    void catalogue();
    void madeFiles_data();
    void madeFiles();
};

// The catalogue lists the program's 34 pictures once each, every one made into a file of its
// format under src/resources/beeld (held in the program) or data/Beeld (beside it).
void BeeldBestanden::catalogue()
{
    const std::vector<Row> rows = catalogueRows(kAssets + "catalogue.tsv");
    QCOMPARE(rows.size(), size_t(34));
    const QHash<QString, QString> extension = {{"gif", ".gif"}, {"jpeg", ".jpg"}, {"wmf", ".wmf"}, {"ico", ".ico"}};
    QSet<QString> names, files;
    for (const Row& row : rows) {
        const QString name = row.value("name");
        QVERIFY2(extension.contains(row.value("format")), qPrintable(name));
        QVERIFY2(row.value("file") == "src/resources/beeld/" + name + extension.value(row.value("format")) ||
                     row.value("file") == "data/Beeld/" + name + ".gif",
                 qPrintable(name + ": " + row.value("file")));
        names << name;
        files << row.value("file");
    }
    QCOMPARE(names.size(), 34);
    QCOMPARE(files.size(), 34);
    QVERIFY(files.contains("data/Beeld/kat1.gif"));
}

void BeeldBestanden::madeFiles_data()
{
    QTest::addColumn<Row>("row");
    for (const Row& row : catalogueRows(kAssets + "catalogue.tsv"))
        QTest::newRow(qPrintable(row.value("name"))) << row;
}

void BeeldBestanden::madeFiles()
{
    QFETCH(Row, row);
    const QString format = row.value("format");
    const int width = row.value("width").toInt();
    const int height = row.value("height").toInt();
    const bool made = QFile::exists(kRoot + "/" + row.value("file"));
    if (!QFile::exists(kAssets + row.value("source"))) {
        QVERIFY2(!made, qPrintable(row.value("file") + " has no source " + row.value("source")));
        return;
    }
    QVERIFY2(made, qPrintable(row.value("file") + " is missing: run bash assets/beeld/make.sh"));
    const QByteArray bytes = fileBytes(kRoot + "/" + row.value("file"));

    if (format == "gif") {
        const auto gif = readGif(bytes);
        QVERIFY2(gif, "not a well-formed GIF");
        QCOMPARE(gif->version, QByteArray("89a"));
        QCOMPARE(gif->images, 1);
        QCOMPARE(gif->width, width);
        QCOMPARE(gif->height, height);
        QCOMPARE(int(gif->table.size()), row.value("colours").toInt());
        if (row.value("transparent") == "-") {
            QVERIFY(!gif->transparentIndex);
        } else {
            QVERIFY(gif->transparentIndex);
            QCOMPARE(gif->table[size_t(*gif->transparentIndex)], colourOf(row.value("transparent")));
        }
        QCOMPARE(gif->interlaced, row.value("interlaced") == "yes");
        QCOMPARE(decoded(bytes, "gif").size(), QSize(width, height));
    } else if (format == "jpeg") {
        const auto jpeg = readJpeg(bytes);
        QVERIFY2(jpeg, "not a well-formed JPEG");
        QCOMPARE(jpeg->jfifMajor, 1);
        QCOMPARE(jpeg->jfifMinor, 1);
        QVERIFY(jpeg->progressive);
        QCOMPARE(jpeg->sampling, (std::vector<std::pair<int, int>>{{2, 2}, {1, 1}, {1, 1}}));
        QCOMPARE(QSize(jpeg->width, jpeg->height), QSize(width, height));
        QCOMPARE(decoded(bytes, "jpeg").size(), QSize(width, height));
    } else if (format == "wmf") {
        const auto wmf = readWmf(bytes);
        QVERIFY2(wmf, "not a well-formed placeable metafile");
        QCOMPARE(wmf->frame, QRect(0, 0, width, height));
        QCOMPARE(wmf->unitsPerInch, row.value("per_inch").toInt());
        QVERIFY(wmf->checksumOk);
        QCOMPARE(wmf->headerWords, 9);
        QCOMPARE(wmf->sizeWords, std::uint32_t((bytes.size() - 22) / 2));
        QCOMPARE(wmf->largestRecord, largestRecordFound(*wmf));
    } else if (format == "ico") {
        QCOMPARE(bytes.size(), 766);
        const auto icon = readIcon(bytes);
        QVERIFY2(icon, "not a well-formed icon");
        QCOMPARE(icon->images, 1);
        QCOMPARE(QSize(icon->width, icon->height), QSize(32, 32));
        QCOMPARE(icon->bitsPerPixel, 4);
        QCOMPARE(icon->colourCount, 16);
        QCOMPARE(int(icon->palette.size()), 16);
        QVERIFY(icon->maskOpaque);
        QCOMPARE(decoded(bytes, "ico").size(), QSize(32, 32));
    } else {
        QFAIL(qPrintable("unknown format " + format));
    }
}

QTEST_GUILESS_MAIN(BeeldBestanden)
#include "tst_beeldbestanden.moc"
