#include "PictureFixtures.h"

#include "pictures/Metafile.h"
#include "pictures/MetafileRecords.h"

#include <QTest>

using namespace pictures;
using namespace pictures::wmf;

namespace {

int shapeCount(const Metafile& metafile)
{
    int shapes = 0;
    for (const Command& command : metafile.drawing.commands)
        shapes += std::holds_alternative<draw::Polygon>(command) || std::holds_alternative<draw::Polyline>(command) ||
                  std::holds_alternative<draw::PolyPolygon>(command) || std::holds_alternative<draw::Rectangle>(command) ||
                  std::holds_alternative<draw::Ellipse>(command) || std::holds_alternative<draw::LineTo>(command);
    return shapes;
}

const QList<QPoint> triangle{{0, 0}, {100, 0}, {0, 100}};

MetafileWriter square() { return MetafileWriter(0, 0, 100, 100); }

} // namespace

class tst_MetafileReader : public QObject {
    Q_OBJECT

private slots:
    void readsOrReportsEachFault_data();
    void readsOrReportsEachFault();
    void createdObjectsTakeTheLowestFreeSlot();
    void selectedObjectsBecomePensAndBrushes();
    void frameAndNaturalSize_data();
    void frameAndNaturalSize();
    void readsAMetafileWrittenByteByByte();
    void listsEveryRecord();
    void readsNoRecordPastItsWords();
};

void tst_MetafileReader::readsOrReportsEachFault_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");   // empty: the file is read
    QTest::addColumn<QString>("problem"); // empty: no problem told
    QTest::addColumn<int>("shapes");

    QTest::newRow("well formed")
        << square().createBrush(BS_SOLID, Qt::red).select(0).polygon(triangle).rectangle(10, 10, 20, 20).bytes()
        << QString() << QString() << 2;

    QTest::newRow("zero-size record ends the reading")
        << square().polygon(triangle).recordWithSize(0, META_RECTANGLE, {20, 20, 10, 10}).rectangle(1, 1, 2, 2).bytes()
        << QString() << "META_RECTANGLE at byte 60 gives its size as 0 words" << 1;
    QTest::newRow("record of two words ends the reading")
        << square().polygon(triangle).recordWithSize(2, META_RECTANGLE, {20, 20, 10, 10}).rectangle(1, 1, 2, 2).bytes()
        << QString() << "gives its size as 2 words" << 1;
    QTest::newRow("record past the end ends the reading")
        << square().polygon(triangle).recordWithSize(1000, META_POLYGON, {3, 0, 0, 10, 0, 0, 10}).bytes(false)
        << QString() << "META_POLYGON at byte 60 runs 1980 bytes past the end of the file" << 1;
    QTest::newRow("size beyond 32 bits of bytes")
        << square().recordWithSize(0xFFFFFFFF, META_POLYGON, {3, 0, 0, 10, 0, 0, 10}).bytes(false)
        << QString() << "past the end of the file" << 0;

    QTest::newRow("huge point count")
        << square().record(META_POLYGON, {32767, 0, 0, 10, 0, 0, 10}).rectangle(1, 1, 2, 2).bytes()
        << QString() << "META_POLYGON at byte 40 has 7 parameter words, too few for 32767 points; skipped" << 1;
    QTest::newRow("negative point count")
        << square().record(META_POLYLINE, {-3, 0, 0, 10, 0, 0, 10}).rectangle(1, 1, 2, 2).bytes()
        << QString() << "too few for -3 points" << 1;
    QTest::newRow("huge polygon sizes")
        << square().record(META_POLYPOLYGON, {2, 30000, 30000, 0, 0, 10, 0, 0, 10}).rectangle(1, 1, 2, 2).bytes()
        << QString() << "too few for 2 polygons of 60000 points in all" << 1;
    QTest::newRow("more polygons than words")
        << square().record(META_POLYPOLYGON, {32767, 3, 0, 0, 10, 0, 0, 10}).rectangle(1, 1, 2, 2).bytes()
        << QString() << "too few for 32767 polygons" << 1;
    QTest::newRow("record too short for its parameters")
        << square().record(META_RECTANGLE, {20, 20}).polygon(triangle).bytes()
        << QString() << "META_RECTANGLE at byte 40 has 2 parameter words, too few for 4 parameter words" << 1;

    QTest::newRow("object table overflow")
        << MetafileWriter(0, 0, 100, 100, 1440, 1).createPen(PS_SOLID, 0, Qt::red).createBrush(BS_SOLID, Qt::blue).select(1).polygon(triangle).bytes()
        << QString() << "META_CREATEBRUSHINDIRECT at byte 56 finds the object table of 1 slots full; dropped" << 1;
    QTest::newRow("selecting an empty slot")
        << square().createPen(PS_SOLID, 0, Qt::red).select(3).polygon(triangle).bytes()
        << QString() << "META_SELECTOBJECT at byte 56 selects object 3, which is empty; ignored" << 1;
    QTest::newRow("deleting beyond the table")
        << square().remove(40).polygon(triangle).bytes()
        << QString() << "deletes object 40, which is beyond the object table; ignored" << 1;

    QTest::newRow("bad checksum")
        << square().checksum(0x1234).polygon(triangle).bytes()
        << QString() << "the placeable header's checksum is 0x1234 where its words give" << 1;
    QTest::newRow("RestoreDC beyond the saved states")
        << square().saveDC().restoreDC(-2).polygon(triangle).bytes()
        << QString() << "META_RESTOREDC at byte 46 asks for state -2 of 1 saved; ignored" << 1;
    QTest::newRow("RestoreDC of a state never saved")
        << square().saveDC().restoreDC(2).polygon(triangle).bytes()
        << QString() << "asks for state 2 of 1 saved" << 1;
    QTest::newRow("negative extent")
        << square().windowOrg(0, 100).windowExt(100, -100).polygon(triangle).bytes()
        << QString() << QString() << 1;
    QTest::newRow("zero extent")
        << square().windowExt(0, 100).polygon(triangle).bytes()
        << QString() << QString() << 1;
    QTest::newRow("unknown record skipped")
        << square().record(0x0999, {1, 2}).polygon(triangle).bytes()
        << QString() << "unknown record 0x0999 at byte 40 skipped" << 1;
    QTest::newRow("no end record")
        << square().polygon(triangle).bytes(false)
        << QString() << "the file ends without an end record" << 1;
    QTest::newRow("ends inside a record")
        << square().polygon(triangle).raw("\x05\x00\x00").bytes(false)
        << QString() << "the file ends inside a record at byte 60" << 1;

    QTest::newRow("not a metafile: text")
        << QByteArray("These are not the shapes of a harp, only words in a file.")
        << "not a metafile: it does not begin with a metafile header" << QString() << 0;
    QTest::newRow("not a metafile: a few bytes")
        << QByteArray("\x01\x00\x09", 3) << "not a metafile: too short for a metafile header" << QString() << 0;
    QTest::newRow("empty file") << QByteArray() << "not a metafile: too short" << QString() << 0;
    QTest::newRow("placeable header cut short")
        << square().bytes().left(12) << "the placeable header is cut short after 12 bytes" << QString() << 0;
    QTest::newRow("placeable header followed by something else")
        << square().bytes().left(22) + QByteArray(40, 'x')
        << "the metafile header after the placeable header is not valid" << QString() << 0;
    QTest::newRow("nothing to draw and no frame")
        << MetafileWriter::plain().bytes() << "the metafile draws nothing" << QString() << 0;
}

void tst_MetafileReader::readsOrReportsEachFault()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QFETCH(QString, problem);
    QFETCH(int, shapes);

    QString why;
    const std::optional<Metafile> metafile = readMetafile(bytes, why);
    if (!error.isEmpty()) {
        QVERIFY(!metafile);
        QVERIFY2(why.startsWith(error), qPrintable(why));
        return;
    }
    QVERIFY2(metafile, qPrintable(why));
    if (problem.isEmpty())
        QCOMPARE(metafile->problems, QStringList());
    else
        QVERIFY2(metafile->problems.join('\n').contains(problem), qPrintable(metafile->problems.join('\n')));
    QCOMPARE(shapeCount(*metafile), shapes);
}

void tst_MetafileReader::createdObjectsTakeTheLowestFreeSlot()
{
    const QByteArray bytes = square()
                                 .createPen(PS_SOLID, 0, Qt::red)   // 0
                                 .createPen(PS_SOLID, 0, Qt::green) // 1
                                 .createPen(PS_SOLID, 0, Qt::blue)  // 2
                                 .remove(1)
                                 .remove(0)
                                 .createPen(PS_SOLID, 0, Qt::yellow) // 0 again
                                 .createPen(PS_SOLID, 0, Qt::cyan)   // 1 again
                                 .createPen(PS_SOLID, 0, Qt::white)  // 3
                                 .select(0)
                                 .select(1)
                                 .select(2)
                                 .select(3)
                                 .bytes();
    QString error;
    const auto metafile = readMetafile(bytes, error);
    QVERIFY2(metafile, qPrintable(error));
    QStringList selected;
    for (const Command& command : metafile->drawing.commands)
        if (const auto* pen = std::get_if<draw::SelectPen>(&command))
            selected << pen->pen.color().name();
    QCOMPARE(selected, (QStringList{"#ffff00", "#00ffff", "#0000ff", "#ffffff"}));
    QCOMPARE(metafile->problems, QStringList());
}

void tst_MetafileReader::selectedObjectsBecomePensAndBrushes()
{
    const QByteArray bytes = square()
                                 .createPen(PS_DASH | PS_ENDCAP_FLAT | PS_JOIN_MITER, 7, QColor(0x12, 0x34, 0x56))
                                 .createBrush(BS_HATCHED, QColor(0xab, 0xcd, 0xef), HS_CROSS)
                                 .createPen(PS_NULL, 0, Qt::black)
                                 .createBrush(BS_NULL, Qt::black)
                                 .select(0)
                                 .select(1)
                                 .select(2)
                                 .select(3)
                                 .bytes();
    QString error;
    const auto metafile = readMetafile(bytes, error);
    QVERIFY2(metafile, qPrintable(error));
    const auto& commands = metafile->drawing.commands;
    QCOMPARE(commands.size(), std::size_t(4));

    const QPen dashed = std::get<draw::SelectPen>(commands[0]).pen;
    QCOMPARE(dashed.color(), QColor(0x12, 0x34, 0x56));
    QCOMPARE(dashed.widthF(), 7.0);
    QVERIFY(!dashed.isCosmetic());
    QCOMPARE(dashed.style(), Qt::DashLine);
    QCOMPARE(dashed.capStyle(), Qt::FlatCap);
    QCOMPARE(dashed.joinStyle(), Qt::MiterJoin);

    const QBrush hatched = std::get<draw::SelectBrush>(commands[1]).brush;
    QCOMPARE(hatched.color(), QColor(0xab, 0xcd, 0xef));
    QCOMPARE(hatched.style(), Qt::CrossPattern);

    QCOMPARE(std::get<draw::SelectPen>(commands[2]).pen.style(), Qt::NoPen);
    QCOMPARE(std::get<draw::SelectBrush>(commands[3]).brush.style(), Qt::NoBrush);
}

void tst_MetafileReader::frameAndNaturalSize_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QPoint>("origin");
    QTest::addColumn<QSize>("extent");
    QTest::addColumn<QSize>("natural");

    QTest::newRow("placeable, 1440 per inch")
        << MetafileWriter(0, 0, 2962, 5996).polygon(triangle).bytes() << QPoint(0, 0) << QSize(2962, 5996) << QSize(197, 400);
    QTest::newRow("placeable, 606 per inch, not at the origin")
        << MetafileWriter(-10, 20, 3000, 1839, 606).polygon(triangle).bytes() << QPoint(-10, 20) << QSize(3010, 1819) << QSize(477, 288);
    QTest::newRow("placeable with an empty frame takes the window")
        << MetafileWriter(0, 0, 0, 100).windowExt(300, 150).polygon(triangle).bytes() << QPoint(0, 0) << QSize(300, 150) << QSize(20, 10);
    QTest::newRow("plain: the window when the first shape is drawn")
        << MetafileWriter::plain().windowExt(300, 150).windowOrg(10, 20).polygon(triangle).windowExt(5, 5).bytes()
        << QPoint(10, 20) << QSize(300, 150) << QSize(20, 10);
    QTest::newRow("plain, in pixels")
        << MetafileWriter::plain().record(META_SETMAPMODE, {MM_TEXT}).windowExt(300, -150).polygon(triangle).bytes()
        << QPoint(0, 0) << QSize(300, -150) << QSize(300, 150);
    QTest::newRow("plain, in hundredths of a millimetre")
        << MetafileWriter::plain().record(META_SETMAPMODE, {MM_HIMETRIC}).windowExt(2540, 5080).polygon(triangle).bytes()
        << QPoint(0, 0) << QSize(2540, 5080) << QSize(96, 192);
    QTest::newRow("plain without a window: what it draws")
        << MetafileWriter::plain().polygon({{10, 10}, {110, 10}, {10, 60}}).bytes() << QPoint(10, 10) << QSize(100, 50) << QSize(7, 3);
}

void tst_MetafileReader::frameAndNaturalSize()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QPoint, origin);
    QFETCH(QSize, extent);
    QFETCH(QSize, natural);

    QString error;
    const auto metafile = readMetafile(bytes, error);
    QVERIFY2(metafile, qPrintable(error));
    QCOMPARE(metafile->frameOrigin, origin);
    QCOMPARE(metafile->frameExtent, extent);
    QCOMPARE(metafile->naturalSize(), natural);
}

void tst_MetafileReader::readsAMetafileWrittenByteByByte()
{
    // A placeable metafile laid out by hand from the format, not by the test writer: a frame
    // of 200 x 100 at 1440 per inch, a red pen, a green brush and one triangle.
    const QByteArray bytes = QByteArray::fromHex(
        "d7cdc69a" "0000" "0000" "0000" "c800" "6400" "a005" "00000000" "1d52" // placeable; checksum
        "0100" "0900" "0003" "32000000" "0200" "0a000000" "0000"            // header: 50 words, 2 objects
        "05000000" "0c02" "6400" "c800"                                     // SETWINDOWEXT 200 x 100
        "08000000" "fa02" "0000" "0000" "0000" "ff00" "0000"                // CREATEPENINDIRECT red
        "07000000" "fc02" "0000" "00ff" "0000" "0000"                       // CREATEBRUSHINDIRECT green
        "04000000" "2d01" "0000"                                            // SELECTOBJECT 0
        "04000000" "2d01" "0100"                                            // SELECTOBJECT 1
        "0a000000" "2403" "0300" "0000" "0000" "c800" "0000" "0000" "6400"  // POLYGON 3 points
        "03000000" "0000");                                                 // EOF
    QString error;
    const auto metafile = readMetafile(bytes, error);
    QVERIFY2(metafile, qPrintable(error));
    QCOMPARE(metafile->problems, QStringList());
    QCOMPARE(metafile->frameExtent, QSize(200, 100));
    QCOMPARE(metafile->unitsPerInch, 1440);

    const auto& commands = metafile->drawing.commands;
    QCOMPARE(commands.size(), std::size_t(4));
    QCOMPARE(std::get<draw::SetWindowExt>(commands[0]).extent, QSize(200, 100));
    QCOMPARE(std::get<draw::SelectPen>(commands[1]).pen.color(), QColor(Qt::red));
    QCOMPARE(std::get<draw::SelectBrush>(commands[2]).brush.color(), QColor(Qt::green));
    const auto points = metafile->drawing.pointsOf(std::get<draw::Polygon>(commands[3]).points);
    QCOMPARE(std::vector<QPoint>(points.begin(), points.end()), (std::vector<QPoint>{{0, 0}, {200, 0}, {0, 100}}));
}

void tst_MetafileReader::listsEveryRecord()
{
    const QByteArray bytes = square().createPen(PS_SOLID, 0, Qt::red).select(0).record(META_TEXTOUT, {0}).polygon(triangle).bytes();
    QString error;
    QStringList listing;
    QVERIFY(readMetafile(bytes, error, &listing));
    const QStringList names{"placeable header", "header", "META_CREATEPENINDIRECT", "META_SELECTOBJECT",
                            "META_TEXTOUT", "META_POLYGON", "META_EOF"};
    QCOMPARE(listing.size(), names.size());
    for (int i = 0; i < names.size(); ++i)
        QVERIFY2(listing[i].trimmed().section("  ", 1).startsWith(names[i]), qPrintable(listing[i]));
    QVERIFY(listing[4].contains("text is not drawn"));
}

// Every record the reader knows, with every number of parameter words up to more than any
// case uses: each case asks for the words it reads before it reads them, so no reading runs
// past a record (a case that asks too few would read the next record's words).
void tst_MetafileReader::readsNoRecordPastItsWords()
{
    int kinds = 0;
    for (int function = 0; function <= 0xFFFF; ++function) {
        if (!recordName(std::uint16_t(function)) || function == META_EOF)
            continue;
        ++kinds;
        for (int words = 0; words <= 12; ++words) {
            // Word values of 1: one point, one polygon of one point, object slot 1.
            const QList<int> params(words, 1);
            const QByteArray bytes = square().createBrush(BS_SOLID, Qt::red).createPen(PS_SOLID, 0, Qt::red)
                                         .record(std::uint16_t(function), params).polygon(triangle).bytes();
            QString error;
            const auto metafile = readMetafile(bytes, error);
            QVERIFY2(metafile, qPrintable(error));
            QVERIFY2(metafile->readsPastRecords == 0,
                     qPrintable(QStringLiteral("%1 with %2 words: ").arg(recordName(std::uint16_t(function))).arg(words)
                                + metafile->problems.join(QLatin1String("; "))));
        }
    }
    QVERIFY(kinds > 60);
}

QTEST_APPLESS_MAIN(tst_MetafileReader)
#include "tst_metafilereader.moc"
