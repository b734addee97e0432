// The picture generator (roz_make_pictures) on small drawings made here: what each format
// holds, the options, the metafile's records and objects, the same bytes on every run, the
// drawings it refuses; and the committed pictures are what it makes of their sources.

#include "Catalogue.h"
#include "Drawing.h"
#include "JpegFile.h"
#include "Maker.h"
#include "Metafile.h"
#include "Palette.h"
#include "PictureFacts.h"
#include "Refused.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <map>
#include <set>

using namespace beeld;

namespace {

const QString kRoot = QStringLiteral(ROZ_SOURCE_DIR);
const QString kAssets = kRoot + QStringLiteral("/assets/beeld");
const QString kOutline = QStringLiteral(R"x(stroke="#1a1a1a" stroke-width="1" vector-effect="non-scaling-stroke")x");

QByteArray svg(const QString& viewBox, const QString& body, const QString& first = "<!-- source: drawn for this program -->")
{
    return (first + "\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + viewBox + "\">\n" + body + "\n</svg>\n").toUtf8();
}

// A catalogue row, written as the catalogue writes it.
PictureRow rowOf(const QStringList& fields)
{
    const QString header = "# name\tformat\twidth\theight\tper_inch\tcolours\ttransparent\tinterlaced\tcatalogue_bytes\tsource\toptions\tfile\tshows";
    return parseCatalogue(header + "\n" + fields.join('\t'), "fixture.tsv").front();
}

PictureRow gifRow(int w, int h, int colours, const QString& transparent, bool interlaced, const QString& options = "-")
{
    return rowOf({"fixture", "gif", QString::number(w), QString::number(h), "-", QString::number(colours), transparent,
                  interlaced ? "yes" : "no", "-", "svg/fixture.svg", options, "fixture.gif", "a fixture"});
}

PictureRow wmfRow(int w, int h, int perInch)
{
    return rowOf({"fixture", "wmf", QString::number(w), QString::number(h), QString::number(perInch), "-", "-", "-", "-",
                  "svg/fixture.svg", "-", "fixture.wmf", "a fixture"});
}

class Fixture {
public:
    Fixture() { QDir().mkpath(dir_.path() + "/svg"); }
    QString path() const { return dir_.path(); }
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(dir_.path() + "/" + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray make(const PictureRow& row, const QByteArray& drawing) const
    {
        write(row.source, drawing);
        return makePicture(row, dir_.path()).bytes;
    }
    // The message with which the generator refuses the drawing (empty if it does not).
    QString refusal(const PictureRow& row, const QByteArray& drawing) const
    {
        try {
            make(row, drawing);
        } catch (const Refused& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

private:
    QTemporaryDir dir_;
};

QImage decoded(const QByteArray& bytes, const char* format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    return QImageReader(&buffer, format).read().convertToFormat(QImage::Format_ARGB32);
}

// Two JPEGs are the same picture when they are coded alike (JFIF version, progressive, chroma
// sampling, size) and decode to the same pixels in the same colour space. Only their colour
// profile's bytes may differ: each Qt release writes its own description of sRGB.
bool sameJpeg(const QByteArray& a, const QByteArray& b)
{
    const auto factsA = readJpeg(a);
    const auto factsB = readJpeg(b);
    if (!factsA || !factsB)
        return false;
    if (factsA->jfifMajor != factsB->jfifMajor || factsA->jfifMinor != factsB->jfifMinor
        || factsA->progressive != factsB->progressive || factsA->sampling != factsB->sampling
        || factsA->width != factsB->width || factsA->height != factsB->height)
        return false;
    QBuffer bufferA;
    bufferA.setData(a);
    QBuffer bufferB;
    bufferB.setData(b);
    const QImage imageA = QImageReader(&bufferA, "jpeg").read();
    const QImage imageB = QImageReader(&bufferB, "jpeg").read();
    return !imageA.isNull() && imageA.colorSpace() == imageB.colorSpace()
        && imageA.convertToFormat(QImage::Format_RGB32) == imageB.convertToFormat(QImage::Format_RGB32);
}

// Plays a metafile's records as a metafile player keeps its state, noting the pen, brush and
// fill mode of every drawing record, and every misuse of the object table.
struct Pen {
    int style = 0;
    int width = 0;
    QRgb colour = 0;
};
struct Drawn {
    std::uint16_t function = 0;
    std::vector<std::int16_t> params;
    std::optional<Pen> pen;
    std::optional<QRgb> brush;
    int fillMode = 0;
};
struct Playback {
    std::vector<Drawn> drawn;
    std::set<std::uint16_t> functions;
    QStringList problems;
    size_t mostLive = 0;
};

QRgb colourRef(std::int16_t a, std::int16_t b)
{
    const auto lo = std::uint16_t(a), hi = std::uint16_t(b);
    return qRgb(lo & 0xff, lo >> 8, hi & 0xff);
}

Playback play(const WmfFacts& wmf)
{
    struct Object {
        bool isPen = false;
        Pen pen;
        QRgb brush = 0;
    };
    struct State {
        int pen = -1;
        int brush = -1;
        int fillMode = 0;
    };
    Playback out;
    std::vector<std::optional<Object>> table(size_t(wmf.objects));
    State state;
    std::vector<State> saved;
    const auto create = [&](const Object& o) {
        auto free = std::find(table.begin(), table.end(), std::nullopt);
        if (free == table.end())
            out.problems << "object table full";
        else
            *free = o;
        out.mostLive = std::max<size_t>(out.mostLive, size_t(std::count_if(table.begin(), table.end(), [](auto& t) { return bool(t); })));
    };
    for (const WmfRecord& r : wmf.records) {
        out.functions.insert(r.function);
        const auto& p = r.params;
        switch (r.function) {
        case wmf::META_CREATEPENINDIRECT: create({true, {p.at(0), p.at(1), colourRef(p.at(3), p.at(4))}, 0}); break;
        case wmf::META_CREATEBRUSHINDIRECT:
            if (p.at(0) != 0)
                out.problems << "a brush that is not solid";
            create({false, {}, colourRef(p.at(1), p.at(2))});
            break;
        case wmf::META_SELECTOBJECT: {
            const auto slot = size_t(p.at(0));
            if (slot >= table.size() || !table[slot])
                out.problems << "select of an empty slot";
            else
                (table[slot]->isPen ? state.pen : state.brush) = int(slot);
            break;
        }
        case wmf::META_DELETEOBJECT: {
            const auto slot = size_t(p.at(0));
            if (slot >= table.size() || !table[slot])
                out.problems << "delete of an empty slot";
            else if (int(slot) == state.pen || int(slot) == state.brush)
                out.problems << "delete of a selected object";
            else
                table[slot].reset();
            break;
        }
        case wmf::META_SAVEDC: saved.push_back(state); break;
        case wmf::META_RESTOREDC:
            if (saved.empty())
                out.problems << "restore without save";
            else {
                state = saved.back();
                saved.pop_back();
            }
            break;
        case wmf::META_SETPOLYFILLMODE: state.fillMode = p.at(0); break;
        case wmf::META_POLYGON:
        case wmf::META_POLYPOLYGON:
        case wmf::META_POLYLINE: {
            Drawn d{r.function, p, std::nullopt, std::nullopt, state.fillMode};
            if (state.pen >= 0)
                d.pen = table[size_t(state.pen)]->pen;
            if (state.brush >= 0)
                d.brush = table[size_t(state.brush)]->brush;
            out.drawn.push_back(d);
            break;
        }
        default: break;
        }
    }
    if (std::any_of(table.begin(), table.end(), [](auto& t) { return bool(t); }))
        out.problems << "objects left undeleted";
    return out;
}

// The points of a polygon or polyline record.
std::vector<QPoint> pointsOf(const Drawn& d)
{
    std::vector<QPoint> points;
    const size_t first = d.function == wmf::META_POLYPOLYGON ? 1 + size_t(d.params.at(0)) : 1;
    for (size_t i = first; i + 1 < d.params.size(); i += 2)
        points.emplace_back(d.params[i], d.params[i + 1]);
    return points;
}

} // namespace

class BeeldMaker : public QObject {
    Q_OBJECT

private slots:
    void gifFormat_data();
    void gifFormat();
    void edgesKeepTheDrawingsColour();
    void drawnPixelsNeverTakeTheTransparentColour();
    void coloursReducedToTheTable();
    void recolourAndWithout();
    void badOptionsAreRefused_data();
    void badOptionsAreRefused();
    void metafileHeaders();
    void metafileRecords();
    void metafileCurvesAreFlattenedClosely();
    void metafileRefusals_data();
    void metafileRefusals();
    void icon();
    void jpeg();
    void areaScalingAverages();
    void sameInputSameBytes();
    void refusedDrawings_data();
    void refusedDrawings();
    void manifestNamesEverySource();
    void committedFilesAreWhatTheSourcesMake();
};

void BeeldMaker::gifFormat_data()
{
    QTest::addColumn<int>("colours");
    QTest::addColumn<QString>("transparent");
    QTest::addColumn<bool>("interlaced");
    QTest::newRow("16 colours, opaque") << 16 << "-" << false;
    QTest::newRow("16 colours, transparent silver, interlaced") << 16 << "c0c0c0" << true;
    QTest::newRow("256 colours, transparent white") << 256 << "ffffff" << false;
    QTest::newRow("256 colours, transparent white, interlaced") << 256 << "ffffff" << true;
    QTest::newRow("256 colours, transparent magenta, odd height") << 256 << "f773f7" << true;
}

// A GIF89a of one image at the natural size, with exactly the row's table, the transparent
// colour in the table and named by the control extension, interlaced as asked; interlaced
// or not, it decodes to the same pixels, empty where the drawing leaves its ground empty.
void BeeldMaker::gifFormat()
{
    QFETCH(int, colours);
    QFETCH(QString, transparent);
    QFETCH(bool, interlaced);
    const bool opaque = transparent == "-";
    const int height = QTest::currentDataTag() == QStringLiteral("256 colours, transparent magenta, odd height") ? 37 : 40;
    const QByteArray drawing = svg(QString("0 0 600 %1").arg(height * 10),
                                   (opaque ? QString(R"x(<rect width="600" height="%1" fill="#c8a0e8"/>)x").arg(height * 10) : QString()) +
                                       R"x(<circle cx="200" cy="180" r="150" fill="#ff0000" )x" + kOutline +
                                       R"x(/><rect x="380" y="60" width="160" height="250" fill="#2040c0"/>)x");
    Fixture f;
    const QByteArray bytes = f.make(gifRow(60, height, colours, transparent, interlaced), drawing);
    const auto gif = readGif(bytes);
    QVERIFY(gif);
    QCOMPARE(gif->version, QByteArray("89a"));
    QCOMPARE(gif->images, 1);
    QCOMPARE(QSize(gif->width, gif->height), QSize(60, height));
    QCOMPARE(int(gif->table.size()), colours);
    QCOMPARE(gif->interlaced, interlaced);
    QCOMPARE(bool(gif->transparentIndex), !opaque);
    if (!opaque)
        QCOMPARE(gif->table[size_t(*gif->transparentIndex)] & 0xffffff, transparent.toUInt(nullptr, 16));

    const QImage image = decoded(bytes, "gif");
    QCOMPARE(image.size(), QSize(60, height));
    QCOMPARE(image.pixel(20, 18), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(46, 18), qRgb(0x20, 0x40, 0xc0));
    QCOMPARE(qAlpha(image.pixel(0, height - 1)), opaque ? 255 : 0);
    if (opaque)
        QCOMPARE(image.pixel(0, height - 1), qRgb(0xc8, 0xa0, 0xe8));

    const QImage other = decoded(f.make(gifRow(60, height, colours, transparent, !interlaced), drawing), "gif");
    QCOMPARE(other, image);
}

// No halo: an edge pixel that is drawn has the colour of the shape it belongs to, never a
// blend with the ground (which would show as a pale rim on the green screens and over the
// seating plan); the drawn area is the disc's, to within its rim.
void BeeldMaker::edgesKeepTheDrawingsColour()
{
    Fixture f;
    const QByteArray bytes = f.make(gifRow(100, 100, 256, "ffffff", false), svg("0 0 100 100", R"x(<circle cx="50" cy="50" r="40" fill="#1f3fbf"/>)x"));
    const QImage image = decoded(bytes, "gif");
    int drawn = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (const QRgb c = image.pixel(x, y); qAlpha(c) != 0) {
                // within the rounding of a partly covered pixel's colour
                QVERIFY2(std::abs(qRed(c) - 0x1f) <= 1 && std::abs(qGreen(c) - 0x3f) <= 1 && std::abs(qBlue(c) - 0xbf) <= 1,
                         qPrintable(QString::number(c, 16)));
                ++drawn;
            }
    QVERIFY2(std::abs(drawn - M_PI * 40 * 40) < 2 * M_PI * 40 * 0.5, qPrintable(QString::number(drawn)));
}

// A white shape in a picture whose transparent colour is white stays visible.
void BeeldMaker::drawnPixelsNeverTakeTheTransparentColour()
{
    Fixture f;
    const QByteArray bytes = f.make(gifRow(50, 50, 256, "ffffff", false),
                                    svg("0 0 50 50", R"x(<rect width="50" height="50" fill="#ff0000"/><circle cx="25" cy="25" r="15" fill="#ffffff"/>)x"));
    const auto gif = readGif(bytes);
    QVERIFY(gif);
    const QImage image = decoded(bytes, "gif");
    QCOMPARE(qAlpha(image.pixel(25, 25)), 255);
    QVERIFY(qRed(image.pixel(25, 25)) >= 254 && qGreen(image.pixel(25, 25)) >= 254 && qBlue(image.pixel(25, 25)) >= 254);
    for (size_t i = 0; i < gif->table.size(); ++i)
        if (int(i) != *gif->transparentIndex)
            QVERIFY(gif->table[i] != qRgb(255, 255, 255));
}

// More colours than the table holds: the table keeps its size, and the large flat areas keep
// their colour exactly; the many small stripes get near colours.
void BeeldMaker::coloursReducedToTheTable()
{
    QString body = R"x(<rect width="400" height="200" fill="#3366cc"/>)x";
    for (int i = 0; i < 400; ++i)
        body += QString(R"x(<rect x="%1" y="150" width="1" height="50" fill="#%2"/>)x").arg(i).arg((uint(i) * 0x9e3779u) & 0xffffffu, 6, 16, QChar('0'));
    for (const int colours : {16, 256}) {
        Fixture f;
        const QImage image = decoded(f.make(gifRow(400, 200, colours, "-", false), svg("0 0 400 200", body)), "gif");
        QCOMPARE(image.pixel(200, 50), qRgb(0x33, 0x66, 0xcc));
        const QImage source = [&] {
            QImage s(400, 200, QImage::Format_ARGB32);
            for (int x = 0; x < 400; ++x)
                for (int y = 0; y < 200; ++y)
                    s.setPixel(x, y, y < 150 ? qRgb(0x33, 0x66, 0xcc) : (QRgb(x) * 0x9e3779u) | 0xff000000u);
            return s;
        }();
        const IndexedImage reduced = reduceColours(source, colours, std::nullopt);
        QCOMPARE(int(reduced.palette.size()), colours);
        QCOMPARE(reduced.coloursUsed, colours);
        double error = 0;
        for (int x = 0; x < 400; ++x) {
            const QRgb a = source.pixel(x, 175), b = reduced.palette[reduced.pixels[size_t(175 * 400 + x)]];
            error += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
        QVERIFY2(error / 400 < (colours == 256 ? 12 : 120), qPrintable(QString::number(error / 400)));
    }
}

// recolour replaces a colour everywhere, the black that a shape gets by default included;
// without leaves the element with that id out.
void BeeldMaker::recolourAndWithout()
{
    const QByteArray silhouette = svg("0 0 300 100", R"x(<rect x="10" y="10" width="100" height="80"/><rect x="150" y="10" width="100" height="80" fill="#000000"/>)x");
    Fixture f;
    const QImage blue = decoded(f.make(gifRow(300, 100, 256, "ffffff", false, "recolour=#000000:#1f3fbf"), silhouette), "gif");
    QCOMPARE(blue.pixel(60, 50), qRgb(0x1f, 0x3f, 0xbf));
    QCOMPARE(blue.pixel(200, 50), qRgb(0x1f, 0x3f, 0xbf));
    const QImage black = decoded(f.make(gifRow(300, 100, 256, "ffffff", false), silhouette), "gif");
    QCOMPARE(black.pixel(60, 50), qRgb(0, 0, 0));

    const QByteArray plan = svg("0 0 200 100", R"x(<rect width="200" height="100" fill="#ffff00"/><g id="nummers"><rect x="90" y="40" width="20" height="20" fill="#000000"/></g>)x");
    QCOMPARE(decoded(f.make(gifRow(200, 100, 256, "ffffff", false), plan), "gif").pixel(100, 50), qRgb(0, 0, 0));
    QCOMPARE(decoded(f.make(gifRow(200, 100, 256, "ffffff", false, "without=nummers"), plan), "gif").pixel(100, 50), qRgb(255, 255, 0));
}

void BeeldMaker::badOptionsAreRefused_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("message");
    QTest::newRow("colour not in the drawing") << "recolour=#00ff00:#ff0000" << "finds no #00ff00";
    QTest::newRow("recolour malformed") << "recolour=#000000" << "recolour=#rrggbb:#rrggbb";
    QTest::newRow("no such id") << "without=getallen" << "no element with id \"getallen\"";
    QTest::newRow("unknown option") << "mirror=yes" << "unknown option";
}

void BeeldMaker::badOptionsAreRefused()
{
    QFETCH(QString, option);
    QFETCH(QString, message);
    const QString why = Fixture().refusal(gifRow(20, 10, 256, "ffffff", false, option),
                                          svg("0 0 200 100", R"x(<g id="nummers"><rect width="20" height="20" fill="#ff0000"/></g>)x"));
    QVERIFY2(why.contains("svg/fixture.svg") && why.contains(message), qPrintable(why));
}

// The placeable header (key, frame, units per inch, checksum) and the standard header (size
// in words, objects, largest record) agree with the file.
void BeeldMaker::metafileHeaders()
{
    const QByteArray bytes = Fixture().make(wmfRow(2400, 1200, 1000), svg("0 0 2400 1200", R"x(<ellipse cx="1200" cy="600" rx="1000" ry="500" fill="#d9a520" )x" + kOutline + "/>"));
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData()), wmf::PlaceableKey);
    const auto wmf = readWmf(bytes);
    QVERIFY(wmf);
    QCOMPARE(wmf->frame, QRect(0, 0, 2400, 1200));
    QCOMPARE(wmf->unitsPerInch, 1000);
    QVERIFY(wmf->checksumOk);
    QCOMPARE(wmf->headerType, 1);
    QCOMPARE(wmf->headerWords, 9);
    QCOMPARE(wmf->version, 0x0300);
    QCOMPARE(wmf->sizeWords, std::uint32_t((bytes.size() - 22) / 2));
    QCOMPARE(wmf->largestRecord, largestRecordFound(*wmf));
    QCOMPARE(wmf->records.back().function, wmf::META_EOF);
    const Playback p = play(*wmf);
    QVERIFY2(p.problems.isEmpty(), qPrintable(p.problems.join(", ")));
    QCOMPARE(size_t(wmf->objects), p.mostLive);
}

// Fill rules become poly-fill modes, two subpaths one poly-polygon, a non-scaling outline a
// pen of width 0 drawn with its fill in one record, a scaled stroke a pen of its scaled width;
// only the listed records occur, and every object is made, used and deleted in order.
void BeeldMaker::metafileRecords()
{
    const QString body =
        R"x(<path fill-rule="evenodd" fill="#9c6b12" )x" + kOutline +
        R"x( d="M100 100 H900 V900 H100 Z M300 300 H700 V700 H300 Z"/>)x"
        R"x(<path fill="#c03020" d="M1500 100 L1700 900 L1100 400 L1900 400 L1300 900 Z"/>)x"
        R"x(<g transform="scale(2)"><path fill="none" stroke="#5a3315" stroke-width="20" d="M50 600 L500 550"/></g>)x";
    const auto wmf = readWmf(Fixture().make(wmfRow(2000, 1400, 1440), svg("0 0 2000 1400", body)));
    QVERIFY(wmf);
    const Playback p = play(*wmf);
    QVERIFY2(p.problems.isEmpty(), qPrintable(p.problems.join(", ")));
    const std::set<std::uint16_t> allowed = {
        wmf::META_EOF, wmf::META_SAVEDC, wmf::META_RESTOREDC, wmf::META_SETBKMODE, wmf::META_SETROP2, wmf::META_SETPOLYFILLMODE,
        wmf::META_SELECTOBJECT, wmf::META_DELETEOBJECT, wmf::META_SETWINDOWORG, wmf::META_SETWINDOWEXT, wmf::META_CREATEPENINDIRECT,
        wmf::META_CREATEBRUSHINDIRECT, wmf::META_POLYGON, wmf::META_POLYLINE, wmf::META_INTERSECTCLIPRECT, wmf::META_POLYPOLYGON};
    for (const std::uint16_t function : p.functions)
        QVERIFY2(allowed.count(function), qPrintable(QString::number(function, 16)));

    QCOMPARE(p.drawn.size(), size_t(3));
    const Drawn& frame = p.drawn[0];
    QCOMPARE(frame.function, wmf::META_POLYPOLYGON);
    QCOMPARE(frame.params.at(0), 2);
    QCOMPARE(frame.fillMode, int(kAlternate));
    QVERIFY(frame.pen && frame.brush);
    QCOMPARE(frame.pen->width, 0);
    QCOMPARE(frame.pen->style, 0);
    QCOMPARE(frame.pen->colour, qRgb(0x1a, 0x1a, 0x1a));
    QCOMPARE(*frame.brush, qRgb(0x9c, 0x6b, 0x12));

    const Drawn& star = p.drawn[1];
    QCOMPARE(star.function, wmf::META_POLYGON);
    QCOMPARE(star.fillMode, int(kWinding));
    QCOMPARE(star.pen->style, int(kPenNull));
    QCOMPARE(*star.brush, qRgb(0xc0, 0x30, 0x20));
    QCOMPARE(pointsOf(star).size(), size_t(5));

    const Drawn& stick = p.drawn[2];
    QCOMPARE(stick.function, wmf::META_POLYLINE);
    QCOMPARE(stick.pen->width, 40);
    QCOMPARE(stick.pen->colour, qRgb(0x5a, 0x33, 0x15));
    QCOMPARE(pointsOf(stick), (std::vector<QPoint>{{100, 1200}, {1000, 1100}}));
}

// A circle becomes a polygon whose points lie on it, within the flattening's tolerance.
void BeeldMaker::metafileCurvesAreFlattenedClosely()
{
    const auto wmf = readWmf(Fixture().make(wmfRow(2000, 2000, 1440), svg("0 0 2000 2000", R"x(<circle cx="1000" cy="1000" r="800" fill="#bfddf2"/>)x")));
    QVERIFY(wmf);
    const Playback p = play(*wmf);
    QCOMPARE(p.drawn.size(), size_t(1));
    const std::vector<QPoint> points = pointsOf(p.drawn[0]);
    QVERIFY2(points.size() >= 32 && points.size() < 400, qPrintable(QString::number(points.size())));
    for (const QPoint& q : points) {
        const double r = std::hypot(q.x() - 1000, q.y() - 1000);
        QVERIFY2(std::abs(r - 800) <= kFlatness + 1, qPrintable(QString::number(r)));
    }
}

void BeeldMaker::metafileRefusals_data()
{
    QTest::addColumn<QByteArray>("drawing");
    QTest::addColumn<QString>("message");
    QTest::newRow("viewBox is not the frame") << svg("0 0 200 100", "<rect width=\"10\" height=\"10\"/>") << "\"0 0 2000 1000\"";
    QTest::newRow("beyond 16 bits") << svg("0 0 2000 1000", "<rect x=\"40000\" width=\"10\" height=\"10\"/>") << "16-bit";
}

void BeeldMaker::metafileRefusals()
{
    QFETCH(QByteArray, drawing);
    QFETCH(QString, message);
    const QString why = Fixture().refusal(wmfRow(2000, 1000, 1440), drawing);
    QVERIFY2(why.contains("svg/fixture.svg") && why.contains(message), qPrintable(why));
}

// An icon: 766 bytes, one 32 x 32 image of 16 colours with an opaque mask.
void BeeldMaker::icon()
{
    const PictureRow row = rowOf({"icoon", "ico", "32", "32", "-", "16", "-", "-", "766", "svg/fixture.svg", "-", "icoon.ico", "an icon"});
    const QByteArray bytes = Fixture().make(row, svg("0 0 320 320", R"x(<rect width="320" height="320" fill="#00a000"/><circle cx="160" cy="160" r="100" fill="#e02020" )x" + kOutline + "/>"));
    QCOMPARE(bytes.size(), 766);
    const auto icon = readIcon(bytes);
    QVERIFY(icon);
    QCOMPARE(icon->images, 1);
    QCOMPARE(QSize(icon->width, icon->height), QSize(32, 32));
    QCOMPARE(icon->bitsPerPixel, 4);
    QCOMPARE(icon->colourCount, 16);
    QVERIFY(icon->maskOpaque);
    const QImage image = decoded(bytes, "ico");
    QCOMPARE(image.size(), QSize(32, 32));
    QCOMPARE(image.pixel(0, 0), qRgb(0, 0xa0, 0));
    QCOMPARE(image.pixel(16, 16), qRgb(0xe0, 0x20, 0x20));
    QCOMPARE(image.pixel(31, 31), qRgb(0, 0xa0, 0));
}

// The photograph: from the master render beside the scene, at the natural size, progressive
// JFIF 1.01 with 4:2:0 chroma, near the wanted size.
void BeeldMaker::jpeg()
{
    Fixture f;
    QDir().mkpath(f.path() + "/povray");
    QImage master(600, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 600; ++x)
            master.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y / 50) % 256, int(127 + 120 * std::sin(x / 9.0 + y / 13.0))));
    QVERIFY(master.save(f.path() + "/povray/scene.png"));
    f.write("povray/scene.pov", "// a scene\n");
    const PictureRow row = rowOf({"scene", "jpeg", "300", "150", "-", "-", "-", "-", "12000", "povray/scene.pov", "-", "scene.jpg", "a scene"});
    const QByteArray bytes = makePicture(row, f.path()).bytes;
    const auto jpeg = readJpeg(bytes);
    QVERIFY(jpeg);
    QCOMPARE(jpeg->jfifMajor, 1);
    QCOMPARE(jpeg->jfifMinor, 1);
    QVERIFY(jpeg->progressive);
    QCOMPARE(jpeg->sampling, (std::vector<std::pair<int, int>>{{2, 2}, {1, 1}, {1, 1}}));
    QCOMPARE(QSize(jpeg->width, jpeg->height), QSize(300, 150));
    QCOMPARE(decoded(bytes, "jpeg").size(), QSize(300, 150));
    QVERIFY2(std::abs(bytes.size() - 12000) < 1200, qPrintable(QString::number(bytes.size())));
}

// Scaling down averages each new pixel over the area it covers.
void BeeldMaker::areaScalingAverages()
{
    QImage stripes(6, 2, QImage::Format_RGB32);
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 2; ++y)
            stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    const QImage half = scaleByArea(stripes, {3, 1});
    for (int x = 0; x < 3; ++x)
        QCOMPARE(half.pixel(x, 0), qRgb(128, 128, 128));
    const QImage third = scaleByArea(stripes, {4, 1});  // 1.5 source pixels each: 1/3 or 2/3 white
    QCOMPARE(third.pixel(0, 0), qRgb(85, 85, 85));
    QCOMPARE(third.pixel(1, 0), qRgb(85, 85, 85));
    QCOMPARE(third.pixel(2, 0), qRgb(170, 170, 170));
    QCOMPARE(third.pixel(3, 0), qRgb(170, 170, 170));
}

// The same drawing makes the same bytes every time, in every format.
void BeeldMaker::sameInputSameBytes()
{
    const QByteArray drawing = svg("0 0 320 320", R"x(<rect width="320" height="320" fill="#ffff00"/><path d="M20 300 C 100 0 200 0 300 300 Z" fill="#c03020" )x" + kOutline + "/>");
    const std::vector<PictureRow> rows = {
        gifRow(64, 64, 256, "ffffff", true), gifRow(64, 64, 16, "-", false), wmfRow(320, 320, 1440),
        rowOf({"icoon", "ico", "32", "32", "-", "16", "-", "-", "766", "svg/fixture.svg", "-", "icoon.ico", "an icon"})};
    for (const PictureRow& row : rows) {
        const QByteArray first = Fixture().make(row, drawing);
        QVERIFY(!first.isEmpty());
        QCOMPARE(Fixture().make(row, drawing), first);
    }
}

void BeeldMaker::refusedDrawings_data()
{
    QTest::addColumn<QByteArray>("drawing");
    QTest::addColumn<QString>("message");
    const QString box = "0 0 100 100";
    QTest::newRow("gradient") << svg(box, R"x(<defs><linearGradient id="g"><stop offset="0" stop-color="#fff"/></linearGradient></defs><rect width="9" height="9" fill="url(#g)"/>)x") << "gradients";
    QTest::newRow("gradient paint") << svg(box, R"x(<rect width="9" height="9" fill="url(#g)"/>)x") << "gradients";
    QTest::newRow("text") << svg(box, R"x(<text x="1" y="9">VELDANO</text>)x") << "text";
    QTest::newRow("image") << svg(box, R"x(<image width="9" height="9" href="kat.png"/>)x") << "images";
    QTest::newRow("filter") << svg(box, R"x(<filter id="f"><feGaussianBlur stdDeviation="2"/></filter>)x") << "filters";
    QTest::newRow("opacity") << svg(box, R"x(<rect width="9" height="9" opacity="0.5"/>)x") << "opacity";
    QTest::newRow("fill-opacity") << svg(box, R"x(<rect width="9" height="9" fill-opacity="0.5"/>)x") << "opacity";
    QTest::newRow("opacity in a style") << svg(box, R"x(<rect width="9" height="9" style="fill:#ff0000;opacity:0.5"/>)x") << "opacity";
    QTest::newRow("hidden part") << svg(box, R"x(<rect width="9" height="9" display="none"/>)x") << "hidden parts";
    QTest::newRow("dashes") << svg(box, R"x(<path d="M0 0 L9 9" stroke="#000000" style="stroke-dasharray:2,2"/>)x") << "dashes";
    QTest::newRow("clip path") << svg(box, R"x(<rect width="9" height="9" clip-path="url(#c)"/>)x") << "clip";
    QTest::newRow("named colour") << svg(box, R"x(<rect width="9" height="9" fill="red"/>)x") << "#rrggbb";
    QTest::newRow("use") << svg(box, R"x(<use href="#a"/>)x") << "<use>";
    QTest::newRow("nested svg") << svg(box, R"x(<svg viewBox="0 0 9 9"><rect width="9" height="9"/></svg>)x") << "<svg> inside";
    QTest::newRow("no source comment") << svg(box, "<rect width=\"9\" height=\"9\"/>", "") << "<!-- source:";
    QTest::newRow("another comment first") << svg(box, "<rect width=\"9\" height=\"9\"/>", "<!-- a violin -->") << "<!-- source:";
    QTest::newRow("empty source") << svg(box, "<rect width=\"9\" height=\"9\"/>", "<!-- source: -->") << "<!-- source:";
    QTest::newRow("no viewBox") << QByteArray("<!-- source: drawn for this program -->\n<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"9\" height=\"9\"/></svg>") << "viewBox";
    QTest::newRow("not XML") << QByteArray("<!-- source: drawn for this program -->\n<svg><rect></svg>") << "not well-formed";
    QTest::newRow("squeezed") << svg("0 0 100 50", "<rect width=\"9\" height=\"9\"/>") << "stretched";
}

// A drawing outside the style sheet's subset is refused with a message that names the file.
void BeeldMaker::refusedDrawings()
{
    QFETCH(QByteArray, drawing);
    QFETCH(QString, message);
    const QString why = Fixture().refusal(gifRow(40, 40, 256, "ffffff", false), drawing);
    QVERIFY2(why.startsWith("svg/fixture.svg") && why.contains(message), qPrintable(why));
}

// The manifest gives every picture's source and where it comes from. What a drawing program
// writes besides the shapes (metadata, its own attributes, defaults in a style) is no reason
// to refuse a drawing.
void BeeldMaker::manifestNamesEverySource()
{
    Fixture f;
    f.write("svg/viool.svg", svg("0 0 100 100", R"x(<metadata><title>x</title></metadata><g xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" inkscape:label="laag" display="inline">)x"
                                                R"x(<rect width="9" height="9" style="fill:#a0521d;fill-opacity:1;stroke:#1a1a1a;stroke-opacity:1.0;stroke-dasharray:none"/></g>)x",
                                 "<?xml version=\"1.0\"?>\n<!-- source: openclipart 0.18 recreation/music/violin.svg (public domain), adapted -->"));
    f.write("svg/kat.svg", svg("0 0 100 100", "<rect width=\"9\" height=\"9\"/>"));
    std::vector<PictureRow> rows = {
        rowOf({"viool", "wmf", "100", "100", "1440", "-", "-", "-", "-", "svg/viool.svg", "-", "src/resources/beeld/viool.wmf", "a violin"}),
        rowOf({"kat1", "gif", "10", "10", "-", "256", "ffffff", "no", "-", "svg/kat.svg", "-", "data/Beeld/kat1.gif", "a cat"})};
    QVERIFY(!makePicture(rows[0], f.path()).bytes.isEmpty());
    const QString manifest = manifestText(rows, f.path());
    QVERIFY(manifest.contains("| viool | `src/resources/beeld/viool.wmf` | `svg/viool.svg` | openclipart 0.18 recreation/music/violin.svg (public domain), adapted |"));
    QVERIFY(manifest.contains("| kat1 | `data/Beeld/kat1.gif` | `svg/kat.svg` | drawn for this program |"));
}

// The made files in the repository are what the generator makes from the sources beside them
// (nobody changed a picture without its drawing, or a drawing without running the generator),
// and so is the manifest once every drawing is there.
void BeeldMaker::committedFilesAreWhatTheSourcesMake()
{
    QStringList stale;
    bool everySource = true;
    const std::vector<PictureRow> rows = readCatalogue(kAssets + "/catalogue.tsv");
    for (const PictureRow& row : rows) {
        if (!QFile::exists(kAssets + "/" + row.source)) {
            everySource = false;
            continue;
        }
        const QByteArray made = makePicture(row, kAssets).bytes;
        const QByteArray committed = fileBytes(kRoot + "/" + row.file);
        if (made != committed && !(row.format == Format::Jpeg && sameJpeg(made, committed)))
            stale << row.file;
    }
    if (everySource && manifestText(rows, kAssets).toUtf8() != fileBytes(kAssets + "/MANIFEST.md"))
        stale << "assets/beeld/MANIFEST.md";
    QVERIFY2(stale.isEmpty(), qPrintable("not what the sources make (run bash assets/beeld/make.sh): " + stale.join(", ")));
}

QTEST_GUILESS_MAIN(BeeldMaker)
#include "tst_beeldmaker.moc"
