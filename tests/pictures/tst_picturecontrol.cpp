#include "PictureFixtures.h"

#include "kit/Controls.h"
#include "pictures/MetafileRecords.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pictures::wmf;

// The picture control on real widgets: what it shows over what lies behind it, and which
// control a click reaches.
namespace {

constexpr QRgb kRed = 0xffff0000;
constexpr QRgb kBlue = 0xff0000ff;
constexpr QRgb kWhite = 0xffffffff;
constexpr QRgb kGreen = 0xffc0ffc0; // the lesson screens' light green

// 4 x 2: red on the left, the transparent white on the right, one blue pixel.
QByteArray halfTransparentGif()
{
    return gifFile(4, 2, {kRed, kWhite, kBlue}, QByteArray("\x00\x00\x01\x01\x00\x02\x01\x01", 8), 1);
}

// A frame of 100 x 100 with a red square over its left half; the right half is not drawn.
QByteArray halfMetafile()
{
    return MetafileWriter(0, 0, 100, 100)
        .createBrush(BS_SOLID, Qt::red).createPen(PS_NULL, 0, Qt::black).select(0).select(1)
        .rectangle(0, 0, 50, 100)
        .bytes();
}

pictures::StretchedPicture picture(const QByteArray& bytes)
{
    QString error;
    return pictures::StretchedPicture::fromBytes(bytes, error, QStringLiteral("fixture"));
}

// A surface of the screens' light green holding picture controls, on screen.
struct Surface {
    QWidget widget;
    Surface()
    {
        QPalette colours = widget.palette();
        colours.setColor(QPalette::Window, QColor(kGreen));
        widget.setPalette(colours);
        widget.setAutoFillBackground(true);
        widget.resize(200, 120);
    }
    Picture* add(const QByteArray& bytes, QRect place)
    {
        auto* p = new Picture(&widget);
        p->setGeometry(place);
        p->setPicture(picture(bytes));
        return p;
    }
    QImage grab() { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // A click of the mouse at that point of the window, reaching whatever lies in front there.
    void clickAt(QPoint where, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(widget.windowHandle(), button, {}, where);
    }
    bool show() { widget.show(); return QTest::qWaitForWindowExposed(&widget); }
};

bool near(QRgb a, QRgb b, int tolerance = 40)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QString hex(QRgb colour) { return QString::number(colour, 16); }

} // namespace

class tst_PictureControl : public QObject {
    Q_OBJECT

private slots:
    void fillsItsRectangleWhateverItsAspect_data();
    void fillsItsRectangleWhateverItsAspect();
    void transparentPartsShowWhatLiesBehind_data();
    void transparentPartsShowWhatLiesBehind();
    void imageIsMadeOncePerSizeNotPerPaint();
    void takesTheClickOnTransparentPartsTooAndTheFrontOneWins();
    void clickNeedsPressAndReleaseInside();
    void neverTakesTheFocus();
    void missingOrBrokenFileLeavesThePlaceEmpty();
};

void tst_PictureControl::fillsItsRectangleWhateverItsAspect_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QRect>("place");
    // Squeezed hard, as the oboe (tall and narrow) and the piccolo (wide and low) are.
    QTest::newRow("GIF, tall and narrow") << halfTransparentGif() << QRect(10, 5, 12, 100);
    QTest::newRow("GIF, wide and low") << halfTransparentGif() << QRect(10, 50, 160, 10);
    QTest::newRow("metafile, tall and narrow") << halfMetafile() << QRect(10, 5, 12, 100);
    QTest::newRow("metafile, wide and low") << halfMetafile() << QRect(10, 50, 160, 10);
}

void tst_PictureControl::fillsItsRectangleWhateverItsAspect()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QRect, place);
    Surface surface;
    Picture* p = surface.add(bytes, place);
    QVERIFY(surface.show());

    QCOMPARE(p->shownImage().deviceIndependentSize().toSize(), place.size());
    const QImage seen = surface.grab();
    // Red down the whole left edge of the rectangle, and red most of the way to the middle;
    // the surface just outside it.
    for (int y = place.top(); y <= place.bottom(); ++y)
        QVERIFY2(near(seen.pixel(place.left(), y), kRed), qPrintable(QStringLiteral("row %1").arg(y)));
    QVERIFY(near(seen.pixel(place.left() + place.width() * 3 / 8, place.top()), kRed));
    QCOMPARE(seen.pixel(place.left() - 1, place.top()), kGreen);
    QCOMPARE(seen.pixel(place.left(), place.bottom() + 1), kGreen);
}

void tst_PictureControl::transparentPartsShowWhatLiesBehind_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("blueInside");
    QTest::newRow("GIF's transparent colour") << halfTransparentGif() << true;
    QTest::newRow("what a metafile does not draw") << halfMetafile() << false;
}

void tst_PictureControl::transparentPartsShowWhatLiesBehind()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, blueInside);
    // A blue picture behind the right half of the front picture, and the surface beside it.
    Surface surface;
    QImage blue(8, 8, QImage::Format_RGB32);
    blue.fill(kBlue);
    Picture* back = surface.add(jpegFile(blue), QRect(100, 0, 100, 40));
    Picture* front = surface.add(bytes, QRect(0, 0, 160, 80));
    front->raise();
    QVERIFY(surface.show());
    Q_UNUSED(back);

    const QImage seen = surface.grab();
    QVERIFY2(near(seen.pixel(20, 10), kRed), qPrintable(hex(seen.pixel(20, 10))));
    // Right half of the front picture: transparent, so the blue picture shows above, the
    // light green of the surface below.
    QVERIFY2(near(seen.pixel(150, 10), kBlue), qPrintable(hex(seen.pixel(150, 10))));
    QVERIFY2(near(seen.pixel(150, 70), kGreen, 8), qPrintable(hex(seen.pixel(150, 70))));
    if (blueInside) // the GIF's own blue pixel, at (1, 1) of 4 x 2
        QVERIFY2(near(seen.pixel(60, 60), kBlue), qPrintable(hex(seen.pixel(60, 60))));
}

void tst_PictureControl::imageIsMadeOncePerSizeNotPerPaint()
{
    Surface surface;
    Picture* p = surface.add(halfMetafile(), QRect(0, 0, 60, 40));
    QVERIFY(surface.show());
    const qint64 first = p->shownImage().cacheKey();
    QVERIFY(!p->shownImage().isNull());

    p->repaint();
    surface.widget.repaint();
    QCOMPARE(p->shownImage().cacheKey(), first);

    p->resize(80, 40);
    QVERIFY(p->shownImage().cacheKey() != first);
    QCOMPARE(p->shownImage().deviceIndependentSize().toSize(), QSize(80, 40));
    QCOMPARE(p->shownImage().devicePixelRatio(), p->devicePixelRatioF());
}

void tst_PictureControl::takesTheClickOnTransparentPartsTooAndTheFrontOneWins()
{
    Surface surface;
    Picture* back = surface.add(halfMetafile(), QRect(0, 0, 160, 100));
    Picture* front = surface.add(halfTransparentGif(), QRect(60, 0, 120, 100));
    front->raise();
    QVERIFY(surface.show());
    QSignalSpy backClicks(back, &Picture::clicked);
    QSignalSpy frontClicks(front, &Picture::clicked);

    // The back picture where nothing lies in front of it.
    surface.clickAt(QPoint(50, 90));
    QCOMPARE(backClicks.count(), 1);
    QCOMPARE(frontClicks.count(), 0);
    // Where both lie, both transparent there: the front one takes it.
    surface.clickAt(QPoint(150, 30));
    QCOMPARE(frontClicks.count(), 1);
    QCOMPARE(backClicks.count(), 1);
    // The right button does nothing.
    surface.clickAt(QPoint(150, 30), Qt::RightButton);
    QCOMPARE(frontClicks.count(), 1);
}

void tst_PictureControl::clickNeedsPressAndReleaseInside()
{
    Surface surface;
    Picture* p = surface.add(halfMetafile(), QRect(0, 0, 100, 100));
    QVERIFY(surface.show());
    QSignalSpy clicks(p, &Picture::clicked);

    QTest::mousePress(p, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(p, Qt::LeftButton, {}, QPoint(150, 10));
    QCOMPARE(clicks.count(), 0);
    QTest::mousePress(p, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(p, Qt::LeftButton, {}, QPoint(90, 90));
    QCOMPARE(clicks.count(), 1);
}

void tst_PictureControl::neverTakesTheFocus()
{
    Surface surface;
    Picture* p = surface.add(halfMetafile(), QRect(0, 0, 100, 100));
    QVERIFY(surface.show());
    QCOMPARE(p->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(!p->hasFocus());
}

void tst_PictureControl::missingOrBrokenFileLeavesThePlaceEmpty()
{
    QTemporaryDir dir;
    QFile broken(dir.filePath("kat1.gif"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write(halfTransparentGif().left(20));
    broken.close();

    Surface surface;
    auto* p = new Picture(&surface.widget);
    p->setGeometry(0, 0, 100, 100);
    QVERIFY(surface.show());
    for (const QString& path : {dir.filePath("kat2.gif"), broken.fileName()}) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("picture .* not shown: .+"));
        QVERIFY(!p->loadFile(path));
        QVERIFY(!p->hasPicture());
        QVERIFY(p->shownImage().isNull());
        QVERIFY(p->isVisible());
        QCOMPARE(surface.grab().pixel(50, 50), kGreen);
    }

    // A good file after a broken one is shown.
    QFile good(dir.filePath("kat1.gif"));
    QVERIFY(good.open(QIODevice::WriteOnly | QIODevice::Truncate));
    good.write(halfTransparentGif());
    good.close();
    QVERIFY(p->loadFile(good.fileName()));
    QCOMPARE(p->picture().naturalSize(), QSize(4, 2));
    QVERIFY(near(surface.grab().pixel(5, 5), kRed));
}

QTEST_MAIN(tst_PictureControl)
#include "tst_picturecontrol.moc"
