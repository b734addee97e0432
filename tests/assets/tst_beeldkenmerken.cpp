// What tells each picture of the orchestra screen from its neighbours, looked for in the made
// files as the screen shows them: stretched to their control at scale 1 and 2 by the picture
// control's own code. The woodwinds are squeezed to a few pixels' width there, so a drawing or
// a generator that loses a telling part (the flute's mouth-hole plate, the oboe's reed beside
// the trombone, the clarinet's bell, the bassoon's double body and crook) is caught here, as
// are a viola drawn as a small cello, a cello without its breadth and endpin, a seating plan whose
// arcs or colours leave the catalogue's order, and a photograph whose conductor no longer sits.

#include "PictureFacts.h"

#include "pictures/StretchedPicture.h"

#include <QImage>
#include <QtTest>

#include <cmath>

namespace {

const QString kRoot = QStringLiteral(ROZ_SOURCE_DIR);
using Row = QHash<QString, QString>;

Row catalogueRow(const QString& name)
{
    for (const Row& row : catalogueRows(kRoot + QStringLiteral("/assets/beeld/catalogue.tsv")))
        if (row.value("name") == name)
            return row;
    return {};
}

QRect controlTwips(const Row& row)
{
    return {row.value("left").toInt(), row.value("top").toInt(), row.value("control_width").toInt(),
            row.value("control_height").toInt()};
}

// The picture as its control shows it at `scale` (1: 15 twips to a pixel).
QImage onScreen(const QString& name, int scale)
{
    const Row row = catalogueRow(name);
    QString error;
    const auto picture = pictures::StretchedPicture::fromFile(kRoot + '/' + row.value("file"), error);
    if (picture.isNull())
        return {};
    const QRect twips = controlTwips(row);
    const QSize size(int(std::lround(twips.width() / 15.0)), int(std::lround(twips.height() / 15.0)));
    QImage image = picture.imageFor(size, scale);
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage natural(const QString& name)
{
    return QImage(kRoot + '/' + catalogueRow(name).value("file")).convertToFormat(QImage::Format_ARGB32);
}

bool drawn(QRgb p) { return qAlpha(p) >= 128; }
int lightness(QRgb p) { return (qRed(p) + qGreen(p) + qBlue(p)) / 3; }
// The keys' and reeds' silver (#b4b4b4), against the dark grey bodies (#1e1e1e to #6a6a6a).
bool pale(QRgb p) { return drawn(p) && lightness(p) >= 140; }
bool dark(QRgb p) { return drawn(p) && lightness(p) < 70; }

// How many pixels of row y are drawn, from the leftmost drawn one to the rightmost.
int span(const QImage& image, int y)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (drawn(image.pixel(x, y))) {
            if (first < 0)
                first = x;
            last = x;
        }
    return first < 0 ? 0 : last - first + 1;
}

int widestSpan(const QImage& image, int y0, int y1)
{
    int widest = 0;
    for (int y = y0; y < y1; ++y)
        widest = std::max(widest, span(image, y));
    return widest;
}

int firstDrawnRow(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        if (span(image, y) > 0)
            return y;
    return image.height();
}

// Separate runs of pale pixels down column x between rows y0 and y1.
int paleRunsDown(const QImage& image, int x, int y0, int y1)
{
    int runs = 0;
    bool in = false;
    for (int y = y0; y < y1; ++y) {
        const bool p = pale(image.pixel(x, y));
        if (p && !in)
            ++runs;
        in = p;
    }
    return runs;
}

double meanLightness(const QImage& image)
{
    qint64 sum = 0, n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (drawn(image.pixel(x, y))) {
                sum += lightness(image.pixel(x, y));
                ++n;
            }
    return n ? double(sum) / n : 0;
}

} // namespace

class BeeldKenmerken : public QObject {
    Q_OBJECT

private slots:
    void fluteHasItsMouthHolePlateKeysAndNoBell_data();
    void fluteHasItsMouthHolePlateKeysAndNoBell();
    void oboeReedShowsBesideTheTrombone_data();
    void oboeReedShowsBesideTheTrombone();
    void clarinetHasBeakAndWideBell_data();
    void clarinetHasBeakAndWideBell();
    void bassoonHasDoubleBodyAndLongCrook_data();
    void bassoonHasDoubleBodyAndLongCrook();
    void violaIsAViolinAboveTheConductor_data();
    void violaIsAViolinAboveTheConductor();
    void celloIsBroadWithItsEndpin_data();
    void celloIsBroadWithItsEndpin();
    void planArcsRunVioletGreenYellowRedFromOutside_data();
    void planArcsRunVioletGreenYellowRedFromOutside();
    void picturesLieOverTheirGroupsArc_data();
    void picturesLieOverTheirGroupsArc();
    void conductorSitsOnHisRedChairInFrontInTheMiddle();
};

void BeeldKenmerken::fluteHasItsMouthHolePlateKeysAndNoBell_data()
{
    QTest::addColumn<int>("scale");
    QTest::newRow("the file itself") << 0;
    QTest::newRow("scale 1") << 1;
    QTest::newRow("scale 2") << 2;
}

// Drawn pixel by pixel in its 10 x 54 pixels: the screen enlarges and smooths it, and the plate
// wider than the tube, its dark hole and the row of keys must come through.
void BeeldKenmerken::fluteHasItsMouthHolePlateKeysAndNoBell()
{
    QFETCH(int, scale);
    const QImage flute = scale ? onScreen("fluit", scale) : natural("fluit");
    QVERIFY(!flute.isNull());
    const int h = flute.height();
    const int tube = span(flute, h * 7 / 10);
    QVERIFY2(tube > 0 && tube <= flute.width() / 2, qPrintable(QString::number(tube)));

    // The plate, in the top fifth: the row with the most pale pixels, wider than the tube on
    // both sides, with a dark hole in its middle.
    int plateRow = -1, paleInPlate = 0;
    for (int y = 0; y < h / 5; ++y) {
        int n = 0;
        for (int x = 0; x < flute.width(); ++x)
            n += pale(flute.pixel(x, y));
        if (n > paleInPlate) {
            paleInPlate = n;
            plateRow = y;
        }
    }
    QVERIFY(plateRow >= 0);
    const int plate = span(flute, plateRow);
    QVERIFY2(plate >= tube + flute.width() / 4, qPrintable(QString("plate %1, tube %2").arg(plate).arg(tube)));
    QVERIFY2(paleInPlate >= tube, qPrintable(QString::number(paleInPlate)));
    const int middle = flute.width() / 2;
    bool hole = false;
    for (int y = std::max(0, plateRow - 2 * std::max(1, scale)); y <= std::min(h - 1, plateRow + 2 * std::max(1, scale)); ++y)
        hole = hole || dark(flute.pixel(middle, y)) || dark(flute.pixel(middle - 1, y));
    QVERIFY2(hole, "no dark mouth hole in the plate");

    // The closed keys: pale spots one below the other down the tube's middle.
    int keys = 0;
    for (int x = middle - 1; x <= middle; ++x)
        keys = std::max(keys, paleRunsDown(flute, x, h / 3, h));
    QVERIFY2(keys >= 6, qPrintable(QString::number(keys)));

    // No bell: the foot is no wider than the tube.
    QVERIFY(widestSpan(flute, h - h / 10, h) <= tube);
}

void BeeldKenmerken::oboeReedShowsBesideTheTrombone_data()
{
    QTest::addColumn<int>("scale");
    QTest::newRow("scale 1") << 1;
    QTest::newRow("scale 2") << 2;
}

// The trombone lies in front of the oboe's top. Nothing of the oboe is drawn where the
// trombone's control covers it, and what shows first below is the pale double reed; under it
// a narrow body and, at its foot, a bell wider than the body but small.
void BeeldKenmerken::oboeReedShowsBesideTheTrombone()
{
    QFETCH(int, scale);
    const QRect oboeTwips = controlTwips(catalogueRow("hobo"));
    const QRect tromboneTwips = controlTwips(catalogueRow("trombone"));
    QVERIFY(oboeTwips.intersects(tromboneTwips));
    const QImage oboe = onScreen("hobo", scale);
    QVERIFY(!oboe.isNull());
    const int h = oboe.height();
    const int covered = int(std::ceil(double(tromboneTwips.bottom() + 1 - oboeTwips.top()) / oboeTwips.height() * h));
    const int top = firstDrawnRow(oboe);
    QVERIFY2(top >= covered, qPrintable(QString("oboe drawn from row %1, trombone covers %2 rows").arg(top).arg(covered)));

    int paleRows = 0;
    for (int y = top; y < top + h / 20; ++y)
        for (int x = 0; x < oboe.width(); ++x)
            if (pale(oboe.pixel(x, y))) {
                ++paleRows;
                break;
            }
    QVERIFY2(paleRows >= h / 40, qPrintable(QString::number(paleRows)));

    const int body = span(oboe, (top + h) / 2);
    QVERIFY2(body > 0 && body * 2 <= oboe.width(), qPrintable(QString::number(body)));
    const int bell = widestSpan(oboe, h - h / 30, h);
    QVERIFY2(bell > body && bell < oboe.width(), qPrintable(QString("bell %1, body %2").arg(bell).arg(body)));
}

void BeeldKenmerken::clarinetHasBeakAndWideBell_data()
{
    QTest::addColumn<int>("scale");
    QTest::newRow("scale 1") << 1;
    QTest::newRow("scale 2") << 2;
}

// A dark mouthpiece narrowing to its beak at the top, and a bell flaring to the picture's
// whole width, twice the body's.
void BeeldKenmerken::clarinetHasBeakAndWideBell()
{
    QFETCH(int, scale);
    const QImage clarinet = onScreen("klarinet", scale);
    QVERIFY(!clarinet.isNull());
    const int h = clarinet.height();
    const int top = firstDrawnRow(clarinet);
    QVERIFY(top < h / 40 + 1);
    int darkTop = 0, drawnTop = 0;
    for (int y = top; y < top + h / 20; ++y)
        for (int x = 0; x < clarinet.width(); ++x) {
            drawnTop += drawn(clarinet.pixel(x, y));
            darkTop += dark(clarinet.pixel(x, y));
        }
    QVERIFY2(darkTop * 3 >= drawnTop * 2, qPrintable(QString("%1 of %2").arg(darkTop).arg(drawnTop)));
    QVERIFY(span(clarinet, top) < span(clarinet, top + h / 20));

    const int body = span(clarinet, h / 2);
    const int bell = widestSpan(clarinet, h - h / 30, h);
    QVERIFY2(bell >= clarinet.width() * 9 / 10 && bell >= 2 * body, qPrintable(QString("bell %1, body %2").arg(bell).arg(body)));
}

void BeeldKenmerken::bassoonHasDoubleBodyAndLongCrook_data()
{
    QTest::addColumn<int>("scale");
    QTest::newRow("scale 1") << 1;
    QTest::newRow("scale 2") << 2;
}

// Two thick tubes side by side fill the width, each with its light edge; above the shorter
// one, on the left, the long pale crook rises and bends over to the other side.
void BeeldKenmerken::bassoonHasDoubleBodyAndLongCrook()
{
    QFETCH(int, scale);
    const QImage bassoon = onScreen("fagot", scale);
    QVERIFY(!bassoon.isNull());
    const int w = bassoon.width(), h = bassoon.height();
    QVERIFY2(span(bassoon, h / 2) >= w - 1, qPrintable(QString::number(span(bassoon, h / 2))));
    // Two light edges across the middle row: two tubes, not one.
    int edges = 0;
    bool in = false;
    for (int x = 0; x < w; ++x) {
        const QRgb p = bassoon.pixel(x, h / 2);
        const bool light = drawn(p) && lightness(p) >= 85;
        edges += light && !in;
        in = light;
    }
    QVERIFY2(edges >= 2, qPrintable(QString::number(edges)));

    // The crook: pale down the left half over at least a fifth of the height above the tubes'
    // middle, and at its top bent over into the right half.
    int crookRows = 0;
    bool left = false, right = false;
    for (int y = 0; y < h * 35 / 100; ++y) {
        bool any = false;
        for (int x = 0; x < w; ++x)
            if (pale(bassoon.pixel(x, y))) {
                any = any || x < w / 2;
                if (y < h / 10) {
                    left = left || x < w / 2;
                    right = right || x >= w / 2;
                }
            }
        crookRows += any;
    }
    QVERIFY2(crookRows >= h / 5, qPrintable(QString("%1 pale rows").arg(crookRows)));
    QVERIFY2(left && right, "the crook does not bend over");
}

namespace {

// The outline of a violin-shaped body: its rows at least half the picture wide, and in them
// the widest upper bout, the narrowest waist between the corners and the widest lower bout.
struct Body {
    int top = -1, bottom = -1;
    int upper = 0, waist = 0, lower = 0;
};

Body bodyOf(const QImage& image)
{
    Body body;
    for (int y = 0; y < image.height(); ++y)
        if (span(image, y) >= image.width() / 2) {
            if (body.top < 0)
                body.top = y;
            body.bottom = y;
        }
    if (body.top < 0)
        return body;
    const int length = body.bottom - body.top + 1;
    const auto narrowest = [&](int y0, int y1) {
        int least = image.width();
        for (int y = y0; y < y1; ++y)
            least = std::min(least, span(image, y));
        return least;
    };
    body.upper = widestSpan(image, body.top, body.top + length * 35 / 100);
    body.waist = narrowest(body.top + length * 30 / 100, body.top + length * 60 / 100);
    body.lower = widestSpan(image, body.top + length * 55 / 100, body.bottom + 1);
    return body;
}

int lastDrawnRow(const QImage& image)
{
    for (int y = image.height() - 1; y >= 0; --y)
        if (span(image, y) > 0)
            return y;
    return -1;
}

} // namespace

void BeeldKenmerken::violaIsAViolinAboveTheConductor_data()
{
    QTest::addColumn<int>("scale");
    QTest::newRow("scale 1") << 1;
    QTest::newRow("scale 2") << 2;
}

// The viola is told from the cello by a violin's shape: a narrow waist between the corners, an
// upper bout narrower than the lower, a chin rest on the left of the tailpiece and no endpin
// below; from the violins by the larger box it is shown in, in their amber-brown. Its body
// ends above the conductor's picture, which lies in front of it, so his notes fall beside it.
void BeeldKenmerken::violaIsAViolinAboveTheConductor()
{
    QFETCH(int, scale);
    const QImage viola = onScreen("altviool", scale);
    QVERIFY(!viola.isNull());
    const int w = viola.width();
    const Body body = bodyOf(viola);
    const QString seen = QString("body rows %1 to %2, bouts %3 / %4 / %5 of %6")
                             .arg(body.top).arg(body.bottom).arg(body.upper).arg(body.waist).arg(body.lower).arg(w);
    QVERIFY2(body.top >= 0 && body.waist * 4 <= body.lower * 3, qPrintable(seen));
    QVERIFY2(body.upper * 100 <= body.lower * 92, qPrintable(seen));
    // No endpin: the picture ends in the round of the lower bout.
    QVERIFY2(span(viola, lastDrawnRow(viola)) >= w / 5, qPrintable(QString::number(span(viola, lastDrawnRow(viola)))));
    // The chin rest, dark, left of the tailpiece at the foot of the body.
    int chinRest = 0;
    for (int y = body.bottom - (body.bottom - body.top) / 7; y <= body.bottom; ++y)
        for (int x = 0; x < w * 38 / 100; ++x)
            chinRest += dark(viola.pixel(x, y));
    QVERIFY2(chinRest >= 2 * scale * scale, qPrintable(QString("%1 dark pixels").arg(chinRest)));
    const QImage second = onScreen("viool2", scale);
    QVERIFY2(std::abs(meanLightness(viola) - meanLightness(second)) <= 12,
             qPrintable(QString("viola %1, violin %2").arg(meanLightness(viola)).arg(meanLightness(second))));
    // Larger than the second violins' box: wider and taller on the screen.
    const Body violin = bodyOf(second);
    QVERIFY2(w > second.width() && body.bottom - body.top > violin.bottom - violin.top,
             qPrintable(seen + QString("; the violin's %1 to %2 of %3").arg(violin.top).arg(violin.bottom).arg(second.width())));
    const QRect violaBox = controlTwips(catalogueRow("altviool"));
    const int bottomTwips = violaBox.top() + (lastDrawnRow(viola) + 1) * 15 / scale;
    QVERIFY2(bottomTwips <= controlTwips(catalogueRow("dirigent")).top(), qPrintable(QString::number(bottomTwips)));
}

void BeeldKenmerken::celloIsBroadWithItsEndpin_data()
{
    QTest::addColumn<int>("scale");
    QTest::newRow("scale 1") << 1;
    QTest::newRow("scale 2") << 2;
}

// The cello's body fills nearly its control's width; below it the endpin, a thin spike down to
// the bottom of the picture.
void BeeldKenmerken::celloIsBroadWithItsEndpin()
{
    QFETCH(int, scale);
    const QImage cello = onScreen("cello", scale);
    QVERIFY(!cello.isNull());
    const int w = cello.width(), h = cello.height();
    QVERIFY2(widestSpan(cello, h / 2, h * 5 / 6) >= w * 9 / 10, qPrintable(QString::number(widestSpan(cello, h / 2, h * 5 / 6))));
    // Upper body broad too, not a violin's narrow shoulders.
    QVERIFY(widestSpan(cello, h / 4, h / 2) >= w * 7 / 10);
    for (int y = h - h / 10; y < h - 2 * scale; ++y) {
        const int s = span(cello, y);
        QVERIFY2(s >= 1 && s <= std::max(2, w / 10), qPrintable(QString("row %1: %2").arg(y).arg(s)));
    }
}

void BeeldKenmerken::planArcsRunVioletGreenYellowRedFromOutside_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plan") << "plan";
    QTest::newRow("plan_genummerd") << "plan_genummerd";
}

// Down every column of the half circle's middle, from the outside in: the percussion's violet
// (the legend's magenta), the brass's green, the woodwinds' yellow, the strings' red.
void BeeldKenmerken::planArcsRunVioletGreenYellowRedFromOutside()
{
    QFETCH(QString, name);
    const QImage plan = natural(name);
    QCOMPARE(plan.size(), QSize(900, 500));
    const QList<QRgb> legend = {qRgb(0xff, 0x00, 0xff), qRgb(0x00, 0xff, 0x00), qRgb(0xff, 0xff, 0x00), qRgb(0xff, 0x00, 0x00)};
    for (int x = 280; x <= 640; x += 20) {
        QList<QRgb> order;
        for (int y = 0; y < plan.height(); ++y) {
            const QRgb p = plan.pixel(x, y) | 0xff000000;
            if (drawn(plan.pixel(x, y)) && legend.contains(p) && (order.isEmpty() || order.last() != p))
                order << p;
        }
        QVERIFY2(order.mid(0, 4) == legend, qPrintable(QString("column %1").arg(x)));
    }
}

void BeeldKenmerken::picturesLieOverTheirGroupsArc_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRgb>("group");
    const QRgb strings = qRgb(0xff, 0, 0), woodwinds = qRgb(0xff, 0xff, 0), brass = qRgb(0, 0xff, 0),
               percussion = qRgb(0xff, 0, 0xff), other = qRgb(0xff, 0xe0, 0xc0), conductor = qRgb(0, 0xc0, 0xc0);
    for (const char* n : {"viool1", "viool2", "altviool", "cello", "contrabas"})
        QTest::newRow(n) << QString(n) << strings;
    for (const char* n : {"piccolo", "fluit", "hobo", "klarinet", "fagot", "saxofoon"})
        QTest::newRow(n) << QString(n) << woodwinds;
    for (const char* n : {"hoorn", "trompet", "trombone", "tuba"})
        QTest::newRow(n) << QString(n) << brass;
    QTest::newRow("pauk") << QString("pauk") << percussion;
    QTest::newRow("harp") << QString("harp") << other;
    QTest::newRow("dirigent") << QString("dirigent") << conductor;
}

// The plan under the middle of each instrument's control has the colour of its group.
void BeeldKenmerken::picturesLieOverTheirGroupsArc()
{
    QFETCH(QString, name);
    QFETCH(QRgb, group);
    const QImage plan = natural("plan");
    const QRect planTwips = controlTwips(catalogueRow("plan"));
    const QRect twips = controlTwips(catalogueRow(name));
    QVERIFY(!twips.isEmpty());
    const QPointF centre = QRectF(twips).center();
    const int x = int((centre.x() - planTwips.left()) * plan.width() / planTwips.width());
    const int y = int((centre.y() - planTwips.top()) * plan.height() / planTwips.height());
    QCOMPARE(plan.pixel(x, y) | 0xff000000, group);
}

// The photograph of the orchestra on stage: the conductor sits in front in the middle, on a red
// chair that shows beside and under him, seen a little from the side (nowhere else on the
// stage is there such a red).
void BeeldKenmerken::conductorSitsOnHisRedChairInFrontInTheMiddle()
{
    const QImage stage = natural("orkest");
    QCOMPARE(stage.size(), QSize(700, 361));
    const auto red = [](QRgb p) { return qRed(p) > 90 && qRed(p) > 2.2 * qGreen(p) && qRed(p) > 2.2 * qBlue(p); };
    int inFront = 0, elsewhere = 0;
    const QRect front(stage.width() * 35 / 100, stage.height() / 2, stage.width() / 5, stage.height() * 35 / 100);
    for (int y = 0; y < stage.height(); ++y)
        for (int x = 0; x < stage.width(); ++x)
            if (red(stage.pixel(x, y)))
                (front.contains(x, y) ? inFront : elsewhere) += 1;
    QVERIFY2(inFront >= 300 && inFront > 2 * elsewhere, qPrintable(QString("%1 in front, %2 elsewhere").arg(inFront).arg(elsewhere)));
}

QTEST_MAIN(BeeldKenmerken)
#include "tst_beeldkenmerken.moc"
