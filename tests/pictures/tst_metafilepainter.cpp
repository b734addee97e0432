/*
 * Checks how metafile records turn into drawing, in two ways. Records built with MetafileWriter
 * are parsed by read() and then either played onto a RecordingCanvas, whose lines of text are
 * compared, or drawn with QPainter into a small image, whose pixels are compared. The first way
 * pins down state and geometry exactly; the second shows that the result lands on the right
 * pixels, also when shapes are cut to the target. The data functions hold the cases, and the test
 * of the same name runs once for each row.
 */
#include "PictureFixtures.h"
#include "RecordingCanvas.h"

#include "pictures/MetafilePainter.h"
#include "pictures/MetafileRecords.h"

#include <QRegularExpression>
#include <QTest>

using namespace pictures;
using namespace pictures::wmf;

namespace {

// The shortest shape that draws something. Device context state reaches the canvas when a shape is
// drawn, so the state tests follow each change with this line; it also serves as a polygon of two
// points.
const QList<QPoint> line{{0, 0}, {10, 0}};

// On the 100 x 100 target used by most tests one logical unit is one pixel, so expected numbers
// can be read straight from the records.
MetafileWriter square() { return MetafileWriter(0, 0, 100, 100); }

// For fixtures that must be readable: an error here ends the whole test program with the reader's
// message, not just the current row.
Metafile read(const QByteArray& bytes)
{
    QString error;
    std::optional<Metafile> metafile = readMetafile(bytes, error);
    if (!metafile)
        qFatal("fixture not read: %s", qPrintable(error));
    return std::move(*metafile);
}

// One character per pixel: '.' transparent, 'R' red, 'B' blue, 'K' black.
QImage expectedImage(const QStringList& rows)
{
    // All rows must be as long as the first, and there must be at least one. The colours are
    // opaque or fully clear, so premultiplied storage keeps them exact.
    QImage image(int(rows.first().size()), int(rows.size()), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const char c = rows[y][x].toLatin1();
            image.setPixel(x, y, c == 'R' ? 0xffff0000 : c == 'B' ? 0xff0000ff : c == 'K' ? 0xff000000 : 0);
        }
    return image;
}

// The inverse of expectedImage(), so that a failing comparison shows the picture as text. Any
// other colour, such as a half-covered edge pixel, becomes '?' and matches no expected row.
QStringList asRows(const QImage& image)
{
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QString row;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            row += p == 0xffff0000 ? 'R' : p == 0xff0000ff ? 'B' : p == 0xff000000 ? 'K' : qAlpha(p) == 0 ? '.' : '?';
        }
        rows << row;
    }
    return rows;
}

} // namespace

// Qt Test runs the private slots in the order of declaration and pairs each slot with the one that
// has the same name plus _data.
class tst_MetafilePainter : public QObject {
    Q_OBJECT

private slots:
    void startsFromAFreshDeviceContext();
    void stateReachesTheCanvas_data();
    void stateReachesTheCanvas();
    void shapes_data();
    void shapes();
    void drawsTheExpectedPixels_data();
    void drawsTheExpectedPixels();
    void shapesFarBeyondTheTargetDrawAsQtDrawsThemWhole_data();
    void shapesFarBeyondTheTargetDrawAsQtDrawsThemWhole();
    void keepsToTheTargetAndThePaintersState();
};

void tst_MetafilePainter::startsFromAFreshDeviceContext()
{
    RecordingCanvas canvas;
    // The frame of 100 x 100 is stretched to 50 x 200, hence scales of 0.5 and 2. Nothing is
    // selected beforehand, so the list shows the defaults: opaque white background, thin black
    // pen, white brush and alternate fill. The whole list is compared, which also fixes the order:
    // state first, then the shape.
    playMetafile(read(square().polygon({{0, 0}, {100, 0}, {0, 100}}).bytes()), canvas, QRectF(0, 0, 50, 200));
    QCOMPARE(canvas.calls, (QStringList{
                               "transform 0.5 2 0 0",
                               "clip 0,0 50x200",
                               "background opaque #ffffff",
                               "pen #000000 cosmetic solid",
                               "brush #ffffff solid",
                               "polygon odd-even (0,0) (100,0) (0,100)",
                           }));
}

void tst_MetafilePainter::stateReachesTheCanvas_data()
{
    // The "kind" column is the first word of the calls to compare, or "state" or "rop" for a
    // mixture whose relative order matters. A call is expected only where a value has changed
    // since the last shape.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("expected");

    // Objects are numbered from 0 in the order of creation, and select() takes that number. The
    // null pen ignores both its width and its colour.
    QTest::newRow("pens of 0 and 1 are one device pixel, wider ones scale")
        << square()
               .createPen(PS_SOLID, 0, Qt::red).select(0).polyline(line)
               .createPen(PS_SOLID, 1, Qt::green).select(1).polyline(line)
               .createPen(PS_DOT, 5, Qt::blue).select(2).polyline(line)
               .createPen(PS_NULL, 3, Qt::blue).select(3).polyline(line)
               .bytes()
        << "pen"
        << QStringList{"pen #ff0000 cosmetic solid", "pen #00ff00 cosmetic solid", "pen #0000ff width 5 dot", "pen none"};
    // The window of 50 x 200 makes the x scale 100 / 50 = 2 and the y scale 0.5; the width follows
    // x, so 4 becomes 8. The last pen would be 60000 pixels wide and is held to the diagonal of
    // the target, 141.421, plus 2.
    QTest::newRow("wide pens: device pixels measured along x, at most the target's diagonal")
        << square()
               .createPen(PS_SOLID, 4, Qt::red).select(0).polyline(line)
               .windowExt(50, 200).polyline(line)
               .createPen(PS_SOLID, 30000, Qt::blue).select(1).polyline(line)
               .bytes()
        << "pen" << QStringList{"pen #ff0000 width 4 solid", "pen #ff0000 width 8 solid", "pen #0000ff width 143.421 solid"};
    QTest::newRow("solid, hollow and hatched brushes")
        << square()
               .createBrush(BS_SOLID, Qt::red).select(0).polygon(line)
               .createBrush(BS_NULL, Qt::red).select(1).polygon(line)
               .createBrush(BS_HATCHED, Qt::blue, HS_FDIAGONAL).select(2).polygon(line)
               .bytes()
        << "brush"
        << QStringList{"brush #ff0000 solid", "brush none", QStringLiteral("brush #0000ff pattern %1").arg(int(Qt::FDiagPattern))};
    // The closing poly-polygon reaches the canvas as a "path" and so adds no line to this list.
    QTest::newRow("fill modes: alternate is odd-even, winding is non-zero")
        << square()
               .polygon(line).fillMode(WINDING).polygon(line).fillMode(ALTERNATE).polygon(line)
               .fillMode(WINDING).fillMode(7).polyPolygon({line, line})
               .bytes()
        << "polygon"
        << QStringList{"polygon odd-even (0,0) (10,0)", "polygon winding (0,0) (10,0)", "polygon odd-even (0,0) (10,0)"};
    // A poly-polygon of a single polygon still goes out as a path, not as a polygon.
    QTest::newRow("poly-polygons fill by the fill mode")
        << square().fillMode(WINDING).polyPolygon({line, line}).fillMode(ALTERNATE).polyPolygon({line}).bytes()
        << "path" << QStringList{"path winding 2 figures 0,0 10x0", "path odd-even 1 figures 0,0 10x0"};
    // The offset is minus the origin times the scale: origin 50 at scales 0.5 and 0.25 gives -25
    // and -12.5. The raw records store y before x, so {-10, 10} moves the origin to (60, 40).
    // Scaling stores divisor before multiplier: {1, 2, 1, 4} doubles the y extent to -200 and
    // makes the x extent 400, hence 0.25 and -0.5. The shapes after a zero extent or a zero
    // divisor add no line, as the transform stays as it was.
    QTest::newRow("window origin and extent; zero ignored, negative flips")
        << square()
               .polyline(line)
               .windowOrg(50, 50).polyline(line)
               .windowExt(200, 400).polyline(line)
               .windowExt(0, 10).windowExt(10, 0).polyline(line)
               .windowExt(100, -100).polyline(line)
               .record(META_OFFSETWINDOWORG, {-10, 10}).polyline(line)
               .record(META_SCALEWINDOWEXT, {1, 2, 1, 4}).polyline(line)
               .record(META_SCALEWINDOWEXT, {0, 0, 1, 1}).polyline(line)
               .bytes()
        << "transform"
        << QStringList{"transform 1 1 0 0", "transform 1 1 -50 -50", "transform 0.5 0.25 -25 -12.5",
                       "transform 1 -1 -50 50", "transform 1 -1 -60 40", "transform 0.25 -0.5 -15 20"};
    // The scale is 0.5, so 20 to 120 becomes 10 to 60, and the hole from 40 to 60 becomes 20 to
    // 30. The region lists what is left in bands from top to bottom: above the hole, left and
    // right of it, and below.
    QTest::newRow("clip rectangles in device pixels")
        << MetafileWriter(0, 0, 200, 200)
               .polyline(line)
               .intersectClip(20, 20, 120, 120).polyline(line)
               .excludeClip(40, 40, 60, 60).polyline(line)
               .bytes()
        << "clip"
        << QStringList{"clip 0,0 100x100", "clip 10,10 50x50", "clip 10,10 50x10; 10,20 10x10; 30,20 30x10; 10,30 50x30"};
    // A clip is turned into device pixels when its record is played. Doubling the window
    // afterwards halves the scale, yet the clip stays 50 pixels wide.
    QTest::newRow("clip kept when the window changes afterwards")
        << square().intersectClip(0, 0, 50, 50).windowExt(200, 200).polyline(line).bytes()
        << "clip" << QStringList{"clip 0,0 50x50"};
    // One restore brings back pen, window and clip together. The inner clip of 100 units is 50
    // pixels because the window was doubled before it.
    QTest::newRow("saved states restored by relative index")
        << square()
               .createPen(PS_SOLID, 0, Qt::red).select(0)
               .saveDC()
               .createPen(PS_SOLID, 0, Qt::blue).select(1).windowExt(200, 200).intersectClip(0, 0, 100, 100).polyline(line)
               .restoreDC(-1).polyline(line)
               .bytes()
        << "state"
        << QStringList{"transform 0.5 0.5 0 0", "clip 0,0 50x50", "pen #0000ff cosmetic solid",
                       "transform 1 1 0 0", "clip 0,0 100x100", "pen #ff0000 cosmetic solid"};
    // A positive index counts from the first save and a negative one back from the latest.
    // Restoring state 1 discards the later ones too, which leaves the final -1 with nothing to
    // restore.
    QTest::newRow("saved states restored by absolute index")
        << square()
               .createPen(PS_SOLID, 0, Qt::red).createPen(PS_SOLID, 0, Qt::blue).createPen(PS_SOLID, 0, Qt::green)
               .select(0).saveDC()                   // state 1: red
               .select(1).saveDC()                   // state 2: blue
               .select(2).saveDC().polyline(line)    // state 3: green
               .restoreDC(1).polyline(line)          // red, nothing saved any more
               .select(2).restoreDC(-1).polyline(line) // ignored: still green
               .bytes()
        << "pen" << QStringList{"pen #00ff00 cosmetic solid", "pen #ff0000 cosmetic solid", "pen #00ff00 cosmetic solid"};
    // The no-op mode sends nothing, not even its pen. Black and inverted copy are done by changing
    // the pen's colour, red becoming cyan, and need no composition mode. XOR does need one; after
    // each change of composition the pen is sent again, although its red is the same.
    QTest::newRow("raster operations")
        << square()
               .createPen(PS_SOLID, 0, Qt::red).select(0)
               .rop2(R2_NOP).polyline(line)
               .rop2(R2_BLACK).polyline(line)
               .rop2(R2_NOTCOPYPEN).polyline(line)
               .rop2(R2_XORPEN).polyline(line)
               .rop2(R2_COPYPEN).polyline(line)
               .bytes()
        << "rop"
        << QStringList{"pen #000000 cosmetic solid", "polyline (0,0) (10,0)",
                       "pen #00ffff cosmetic solid", "polyline (0,0) (10,0)",
                       QStringLiteral("composition %1").arg(int(QPainter::RasterOp_SourceXorDestination)),
                       "pen #ff0000 cosmetic solid", "polyline (0,0) (10,0)",
                       QStringLiteral("composition %1").arg(int(QPainter::CompositionMode_SourceOver)),
                       "pen #ff0000 cosmetic solid", "polyline (0,0) (10,0)"};
    // The colour words hold red in the low byte of the first, so 0x00ff, 0x0000 is red. Until a
    // record sets it, the background colour is white.
    QTest::newRow("background mode and colour")
        << square()
               .backgroundMode(TRANSPARENT).polyline(line)
               .record(META_SETBKCOLOR, {0x00ff, 0x0000}).backgroundMode(OPAQUE).polyline(line)
               .bytes()
        << "background" << QStringList{"background transparent #ffffff", "background opaque #ff0000"};
}

void tst_MetafilePainter::stateReachesTheCanvas()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, kind);
    QFETCH(QStringList, expected);

    RecordingCanvas canvas;
    playMetafile(read(bytes), canvas, QRectF(0, 0, 100, 100));
    QStringList seen;
    // The mixed kinds are filtered in one pass over the calls, so the order between pen, clip,
    // transform and shape is compared as well.
    if (kind == "state")
        for (const QString& call : canvas.calls) {
            if (call.startsWith("transform") || call.startsWith("clip") || call.startsWith("pen"))
                seen << call;
        }
    else if (kind == "rop")
        seen = canvas.calls.filter(QRegularExpression("^(pen|composition|polyline) "));
    else
        seen = canvas.callsOf(kind);
    QCOMPARE(seen, expected);
}

void tst_MetafilePainter::shapes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    // The second rectangle swaps both pairs of corners and must give the same path.
    QTest::newRow("rectangle, corners in any order")
        << square().rectangle(10, 20, 40, 60).rectangle(40, 60, 10, 20).bytes()
        << QStringList{"path odd-even 1 figures 10,20 30x40", "path odd-even 1 figures 10,20 30x40"};
    // The rounded rectangle's words are the corner's height and width, then bottom, right, top and
    // left.
    QTest::newRow("ellipse and rounded rectangle")
        << square().ellipse(0, 0, 100, 50).record(META_ROUNDRECT, {10, 10, 50, 100, 0, 0}).bytes()
        << QStringList{"path odd-even 1 figures 0,0 100x50", "path odd-even 1 figures 0,0 100x50"};
    // The first four words are the end point and then the start point, each y before x: start
    // (100, 50), end (50, 0). In the ellipse of 100 x 100 that is the upper right quarter, hence
    // bounds of 50,0 50x50. The arc stays open and is stroked; pie and chord are closed and
    // filled.
    QTest::newRow("arc, pie and chord: a quarter counter-clockwise from three o'clock")
        << square()
               .record(META_ARC, {0, 50, 50, 100, 100, 100, 0, 0})
               .record(META_PIE, {0, 50, 50, 100, 100, 100, 0, 0})
               .record(META_CHORD, {0, 50, 50, 100, 100, 100, 0, 0})
               .bytes()
        << QStringList{"stroke 50,0 50x50", "path odd-even 1 figures 50,0 50x50", "path odd-even 1 figures 50,0 50x50"};
    // Start and end are both (100, 50), which means a full turn and not an arc of no length.
    QTest::newRow("the same ray twice is the whole ellipse")
        << square().record(META_ARC, {50, 100, 50, 100, 100, 100, 0, 0}).bytes() << QStringList{"stroke 0,0 100x100"};
    // The current position starts at (0, 0), and every lineTo() leaves it at the line's end. A
    // moveTo() changes it without a call to the canvas.
    QTest::newRow("lines from the current position")
        << square().lineTo(5, 5).moveTo(10, 10).lineTo(20, 30).lineTo(40, 30).bytes()
        << QStringList{"polyline (0,0) (5,5)", "polyline (10,10) (20,30)", "polyline (20,30) (40,30)"};
    QTest::newRow("a polygon of one point draws nothing")
        << square().polygon({{5, 5}}).polyline({{5, 5}}).bytes() << QStringList{};
}

void tst_MetafilePainter::shapes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);

    RecordingCanvas canvas;
    // State calls are left out by shapes(), so these rows depend only on the geometry.
    playMetafile(read(bytes), canvas, QRectF(0, 0, 100, 100));
    QCOMPARE(canvas.shapes(), expected);
}

void tst_MetafilePainter::drawsTheExpectedPixels_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rows");

    // The left half red, a one-pixel black line across the middle of the right half.
    const QByteArray halves = MetafileWriter(0, 0, 200, 100)
                                  .createBrush(BS_SOLID, Qt::red).createPen(PS_NULL, 0, Qt::black).select(0).select(1)
                                  .rectangle(0, 0, 100, 100)
                                  .createPen(PS_SOLID, 0, Qt::black).select(2)
                                  .polyline({{100, 50}, {200, 50}})
                                  .bytes();
    // At 8 x 4 the scale is 0.04 both ways: the red edge at 100 falls on column 4, and the line at
    // y 50 falls on 2, which fills the third row.
    QTest::newRow("halves at 8 x 4") << halves << QStringList{
        "RRRR....",
        "RRRR....",
        "RRRRKKKK",
        "RRRR....",
    };
    // Scales of 0.08 and 0.06 put the same edge on column 8 and the line on row 3, counted from 0.
    QTest::newRow("halves at 16 x 6") << halves << QStringList{
        "RRRRRRRR........",
        "RRRRRRRR........",
        "RRRRRRRR........",
        "RRRRRRRRKKKKKKKK",
        "RRRRRRRR........",
        "RRRRRRRR........",
    };

    // A square with a square inside it, both drawn the same way round.
    const auto nested = [](int mode) {
        // The null pen leaves the edges to the brush alone, and with 8 units on 8 pixels they fall
        // exactly between pixels.
        return MetafileWriter(0, 0, 8, 8)
            .createBrush(BS_SOLID, Qt::blue).createPen(PS_NULL, 0, Qt::black).select(0).select(1)
            .fillMode(mode)
            .polyPolygon({{{0, 0}, {8, 0}, {8, 8}, {0, 8}}, {{2, 2}, {6, 2}, {6, 6}, {2, 6}}})
            .bytes();
    };
    // A ray from the middle crosses two edges, an even number, so the middle stays clear.
    QTest::newRow("alternate leaves a hole") << nested(ALTERNATE) << QStringList{
        "BBBBBBBB",
        "BBBBBBBB",
        "BB....BB",
        "BB....BB",
        "BB....BB",
        "BB....BB",
        "BBBBBBBB",
        "BBBBBBBB",
    };
    // Both squares turn the same way, so the middle is wound twice, which is not zero and is
    // filled.
    QTest::newRow("winding fills it") << nested(WINDING) << QStringList(8, "BBBBBBBB");
}

void tst_MetafilePainter::drawsTheExpectedPixels()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);

    const QImage expected = expectedImage(rows);
    // The image takes its size from the expected rows, so the same metafile can be tested at
    // several scales.
    QImage image(expected.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        drawMetafile(read(bytes), painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
    }
    QCOMPARE(asRows(image), rows);
}

// Shapes and wide lines reaching far beyond the target are cut to it before they are drawn:
// the pixels are those of the whole shape.
void tst_MetafilePainter::shapesFarBeyondTheTargetDrawAsQtDrawsThemWhole_data()
{
    // A fill mode of 0 means that no such record is written and the default applies.
    QTest::addColumn<QList<QPoint>>("points");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("penStyle");
    QTest::addColumn<int>("penWidth");
    QTest::addColumn<int>("brushStyle");
    QTest::addColumn<int>("fillMode");

    // Far enough for the shapes to be cut, near enough for Qt to draw the whole shape exactly.
    const QList<QPoint> across{{-2000, 10}, {2000, 14}};
    // The corner at (12, 12) lies inside the target, so the round join must survive the cutting of
    // both arms.
    const QList<QPoint> turning{{-2000, 3}, {12, 12}, {5, 2000}};
    const QList<QPoint> ring{{-300, -300}, {15, 12}, {300, -300}, {4, 4}};
    // A five-pointed star around the target: its middle (wound twice) crosses it.
    const QList<QPoint> star{{10, -30}, {34, 42}, {-28, -2}, {48, -2}, {-14, 42}};

    QTest::newRow("a wide line across") << across << false << int(PS_SOLID) << 6 << int(BS_NULL) << 0;
    // The dashes are counted from the start at x -2000, so a line that is cut must keep its place
    // in the pattern or the gaps shift.
    QTest::newRow("a wide dashed line across") << across << false << int(PS_DASH) << 6 << int(BS_NULL) << 0;
    QTest::newRow("a wide line that turns inside") << turning << false << int(PS_SOLID) << 6 << int(BS_NULL) << 0;
    QTest::newRow("a wide ring with corners far out") << ring << true << int(PS_SOLID) << 6 << int(BS_NULL) << 0;
    QTest::newRow("a filled ring with corners far out") << ring << true << int(PS_NULL) << 0 << int(BS_SOLID) << int(ALTERNATE);
    // This row and the next differ only in the middle of the star, which alternate leaves clear
    // and winding fills.
    QTest::newRow("a star, alternate") << star << true << int(PS_NULL) << 0 << int(BS_SOLID) << int(ALTERNATE);
    QTest::newRow("a star, winding") << star << true << int(PS_NULL) << 0 << int(BS_SOLID) << int(WINDING);
    QTest::newRow("a star, filled and outlined wide") << star << true << int(PS_SOLID) << 4 << int(BS_SOLID) << int(WINDING);
}

void tst_MetafilePainter::shapesFarBeyondTheTargetDrawAsQtDrawsThemWhole()
{
    QFETCH(QList<QPoint>, points);
    QFETCH(bool, closed);
    QFETCH(int, penStyle);
    QFETCH(int, penWidth);
    QFETCH(int, brushStyle);
    QFETCH(int, fillMode);

    MetafileWriter writer(0, 0, 20, 20);
    // With an opaque background the gaps of a dashed line would be painted too, which the plain Qt
    // drawing below does not do. The pen is created first and is object 0, the brush object 1.
    writer.backgroundMode(TRANSPARENT).createPen(penStyle, penWidth, Qt::black).createBrush(brushStyle, Qt::black)
        .select(0).select(1);
    if (fillMode)
        writer.fillMode(fillMode);
    if (closed)
        writer.polygon(points);
    else
        writer.polyline(points);
    QImage drawn(20, 20, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        drawMetafile(read(writer.bytes()), painter, QRectF(0, 0, 20, 20));
    }

    // The reference: the same points given to QPainter uncut. One unit is one pixel here, so they
    // need no transform.
    QImage whole(20, 20, QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    {
        QPainter painter(&whole);
        painter.setRenderHint(QPainter::Antialiasing);
        if (penStyle == PS_NULL) {
            painter.setPen(Qt::NoPen);
        } else {
            // Wide metafile pens have round ends and joins, and the reference must have them too,
            // or every corner would count as different.
            QPen pen(Qt::black, penWidth, penStyle == PS_DASH ? Qt::DashLine : Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            pen.setCosmetic(true);
            painter.setPen(pen);
        }
        // A default QBrush paints nothing, which matches the null brush.
        painter.setBrush(brushStyle == BS_SOLID ? QBrush(Qt::black) : QBrush());
        if (closed)
            painter.drawPolygon(points.data(), int(points.size()), fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        else
            painter.drawPolyline(points.data(), int(points.size()));
    }

    int differing = 0;
    int drawnPixels = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // Everything is black on a clear ground, so comparing alpha is enough. A difference of
            // up to 8 out of 255 is accepted as rounding at smoothed edges.
            differing += std::abs(qAlpha(drawn.pixel(x, y)) - qAlpha(whole.pixel(x, y))) > 8;
            drawnPixels += qAlpha(drawn.pixel(x, y)) > 0;
        }
    QCOMPARE(differing, 0);
    // Two empty images would also agree, so something must have been drawn.
    QVERIFY(drawnPixels > 0);
}

void tst_MetafilePainter::keepsToTheTargetAndThePaintersState()
{
    // A square drawn beyond its frame on every side stays inside the target rectangle.
    const Metafile metafile = read(MetafileWriter(0, 0, 10, 10)
                                       .createBrush(BS_SOLID, Qt::blue).createPen(PS_NULL, 0, Qt::black).select(0).select(1)
                                       .rectangle(-100, -100, 100, 100)
                                       .bytes());
    QImage image(12, 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The translation adds to the target's corner: (2, 1) becomes (3, 3) on the image, and 4 x 6
    // pixels cover columns 3 to 6 and rows 3 to 8.
    painter.translate(1, 2);
    painter.setPen(Qt::green);
    drawMetafile(metafile, painter, QRectF(2, 1, 4, 6));
    // The caller's pen and transform must come back unchanged, and the clip that held the square
    // to the target must be gone.
    QCOMPARE(painter.pen().color(), QColor(Qt::green));
    QCOMPARE(painter.transform(), QTransform::fromTranslate(1, 2));
    QVERIFY(!painter.hasClipping());
    // Drawing has to be finished before the image is read.
    painter.end();

    QCOMPARE(asRows(image), (QStringList{
                                "............",
                                "............",
                                "............",
                                "...BBBB.....",
                                "...BBBB.....",
                                "...BBBB.....",
                                "...BBBB.....",
                                "...BBBB.....",
                                "...BBBB.....",
                                "............",
                                "............",
                                "............",
                            }));
}

// No application object is created; painting into a QImage without text works without one. The moc
// output is included below because the class with Q_OBJECT is declared in a source file.
QTEST_APPLESS_MAIN(tst_MetafilePainter)
#include "tst_metafilepainter.moc"
