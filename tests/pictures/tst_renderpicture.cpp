#include "PictureFixtures.h"

#include "pictures/MetafileRecords.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace pictures::wmf;

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run renderPicture(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(ROZ_RENDER_PICTURE), arguments);
    if (!process.waitForFinished(30000))
        qFatal("roz_render_picture did not finish");
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()), QString::fromLocal8Bit(process.readAllStandardError())};
}

QImage twoColourImage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

QByteArray redSquareMetafile(int right, int bottom)
{
    return MetafileWriter(0, 0, right, bottom)
        .createBrush(BS_SOLID, Qt::red).select(0).rectangle(0, 0, right, bottom)
        .bytes();
}

} // namespace

class tst_RenderPicture : public QObject {
    Q_OBJECT

private slots:
    void init();
    void rendersEachFormat_data();
    void rendersEachFormat();
    void listsTheRecordsOfAMetafile();
    void failsWithOneLineAndNoFile_data();
    void failsWithOneLineAndNoFile();
    void wrongArgumentsShowTheUsage_data();
    void wrongArgumentsShowTheUsage();

private:
    QString write(const QString& name, const QByteArray& bytes);
    std::unique_ptr<QTemporaryDir> dir_;
};

void tst_RenderPicture::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

QString tst_RenderPicture::write(const QString& name, const QByteArray& bytes)
{
    const QString path = dir_->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
    return path;
}

void tst_RenderPicture::rendersEachFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QSize>("expected");

    const QByteArray gif = gifFile(4, 2, {0xffff0000, 0xffffffff}, QByteArray(8, '\0'), 1);
    QTest::newRow("GIF") << "fluit.gif" << gif << QString() << QSize(4, 2);
    QTest::newRow("GIF, stretched") << "fluit.gif" << gif << "17x73" << QSize(17, 73);
    QTest::newRow("JPEG") << "orkest.jpg" << jpegFile(twoColourImage({32, 16})) << QString() << QSize(32, 16);
    QTest::newRow("ICO") << "icoon.ico" << icoFile(twoColourImage({32, 32})) << QString() << QSize(32, 32);
    QTest::newRow("placeable metafile: its frame at 96 per inch")
        << "harp.wmf" << redSquareMetafile(1440, 720) << QString() << QSize(96, 48);
    QTest::newRow("placeable metafile, squeezed") << "harp.wmf" << redSquareMetafile(1440, 720) << "9x105" << QSize(9, 105);
    QTest::newRow("metafile without the placeable header: its window")
        << "plain.wmf"
        << MetafileWriter::plain().windowExt(2880, 1440).createBrush(BS_SOLID, Qt::red).select(0).rectangle(0, 0, 2880, 1440).bytes()
        << QString() << QSize(192, 96);
}

void tst_RenderPicture::rendersEachFormat()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, size);
    QFETCH(QSize, expected);

    const QString in = write(name, bytes);
    const QString out = dir_->filePath("out.png");
    QStringList arguments{in, out};
    if (!size.isEmpty())
        arguments << size;
    const Run run = renderPicture(arguments);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    const QImage image(out, "png");
    QCOMPARE(image.size(), expected);
    // Red in the middle (a metafile's rectangle has the default black outline at the edge).
    const QRgb middle = image.pixel(expected.width() / 2, expected.height() / 2);
    QVERIFY2(qRed(middle) > 240 && qGreen(middle) < 16 && qBlue(middle) < 16 && qAlpha(middle) == 255,
             qPrintable(QString::number(middle, 16)));
}

void tst_RenderPicture::listsTheRecordsOfAMetafile()
{
    const QString in = write("harp.wmf", MetafileWriter(0, 0, 2962, 5996).checksum(7).createPen(PS_SOLID, 0, Qt::black).select(0)
                                             .polygon({{0, 0}, {10, 0}, {0, 10}}).bytes());
    const Run run = renderPicture({"--records", in});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 8);
    QVERIFY2(lines[0].contains("placeable header: frame (0,0)-(2962,5996), 1440 units per inch"), qPrintable(lines[0]));
    QVERIFY2(lines[2].contains("META_CREATEPENINDIRECT") && lines[2].contains("-> object 0"), qPrintable(lines[2]));
    QVERIFY2(lines[4].contains("META_POLYGON 3 points"), qPrintable(lines[4]));
    QVERIFY2(lines[5].contains("META_EOF"), qPrintable(lines[5]));
    QCOMPARE(lines[6], "frame (0,0) 2962 x 5996 at 1440 units per inch: 197 x 400 pixels");
    QVERIFY2(lines[7].startsWith("problem: the placeable header's checksum is 0x0007"), qPrintable(lines[7]));
}

void tst_RenderPicture::failsWithOneLineAndNoFile_data()
{
    QTest::addColumn<QStringList>("arguments"); // "IN" and "OUT" stand for the paths
    QTest::addColumn<QByteArray>("bytes");      // of IN; none: IN does not exist
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing file") << QStringList{"IN", "OUT"} << QByteArray() << "IN: No such file or directory";
    QTest::newRow("not a picture") << QStringList{"IN", "OUT"} << QByteArray("hallo") << "IN: not a picture that can be shown";
    QTest::newRow("broken metafile") << QStringList{"IN", "OUT", "20x20"} << redSquareMetafile(100, 100).left(30)
                                     << "IN: the metafile header after the placeable header is cut short";
    QTest::newRow("records of a GIF")
        << QStringList{"--records", "IN"} << gifFile(1, 1, {0xff000000}, QByteArray(1, '\0')) << "IN: not a metafile";
    QTest::newRow("output folder missing")
        << QStringList{"IN", "OUT/nowhere/out.png"} << redSquareMetafile(100, 100) << "OUT/nowhere/out.png: ";
    QTest::newRow("size too large") << QStringList{"IN", "OUT", "20000x10"} << redSquareMetafile(100, 100)
                                    << "20000x10: each side must be from 1 to 16384 pixels";
}

void tst_RenderPicture::failsWithOneLineAndNoFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);

    const QString in = dir_->filePath("in.wmf");
    if (!bytes.isEmpty())
        write("in.wmf", bytes);
    const QString out = dir_->filePath("out");
    arguments.replaceInStrings(QRegularExpression("^IN$"), in).replaceInStrings(QRegularExpression("^OUT"), out);
    reason.replace(QRegularExpression("^IN"), in).replace(QRegularExpression("^OUT"), out);

    const Run run = renderPicture(arguments);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith("roz_render_picture: " + reason), qPrintable(run.err));
    QVERIFY2(run.err.endsWith('\n') && run.err.count('\n') == 1, qPrintable(run.err));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
             bytes.isEmpty() ? QStringList() : QStringList{"in.wmf"});
}

void tst_RenderPicture::wrongArgumentsShowTheUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList{};
    QTest::newRow("one") << QStringList{"harp.wmf"};
    QTest::newRow("size not as WIDTHxHEIGHT") << QStringList{"harp.wmf", "harp.png", "20by30"};
    QTest::newRow("unknown option") << QStringList{"--list", "harp.wmf"};
}

void tst_RenderPicture::wrongArgumentsShowTheUsage()
{
    QFETCH(QStringList, arguments);
    const Run run = renderPicture(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith("usage: roz_render_picture IN OUT.png [WIDTHxHEIGHT]"), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(tst_RenderPicture)
#include "tst_renderpicture.moc"
