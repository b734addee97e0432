#include "PictureCatalogue.h"
#include "TestSupport.h"

#include "app/frmEinde.h"
#include "app/frmIntro.h"
#include "app/frmStart.h"
#include "info/frmGebruik.h"
#include "lesson/frmOrkest1.h"
#include "lesson/frmOrkest2.h"
#include "lesson/frmOrkest3.h"
#include "lesson/frmOrkest3b.h"
#include "lesson/frmOrkest3c.h"
#include "lesson/frmOrkest4.h"
#include "lesson/frmOrkest4a.h"
#include "wordlist/frmLijst.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTest>

#include <functional>

// Every picture control of every screen shows the picture the catalogue gives it, and the two
// screens with a window icon have theirs.
class tst_ScreenPictures : public QObject, StartScreenFixture {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init() { QVERIFY(setUpStartScreen()); }
    void cleanup() { tearDownStartScreen(); }

    void everyPictureControlShowsItsPicture_data();
    void everyPictureControlShowsItsPicture();
    void windowIcons();

private:
    QString catPath() const { return QDir(QCoreApplication::applicationDirPath()).filePath("Beeld/kat1.gif"); }
};

using MakeScreen = std::function<Screen*()>;
Q_DECLARE_METATYPE(MakeScreen)

void tst_ScreenPictures::initTestCase()
{
    // The cat beside the program, as the build puts it beside the program itself.
    QDir().mkpath(QFileInfo(catPath()).path());
    QFile::remove(catPath());
    QVERIFY(QFile::copy(QStringLiteral(ROZ_SOURCE_DIR "/data/Beeld/kat1.gif"), catPath()));
}

void tst_ScreenPictures::cleanupTestCase()
{
    QFile::remove(catPath());
}

void tst_ScreenPictures::everyPictureControlShowsItsPicture_data()
{
    QTest::addColumn<MakeScreen>("make");
    const auto row = [](const char* name, MakeScreen make) { QTest::newRow(name) << make; };
    row("frmIntro", [] { return new frmIntro; });
    row("frmStart", [] { return Screen::find("frmStart"); });
    row("frmEinde", [] { return new frmEinde; });
    row("frmGebruik", [] { return new frmGebruik; });
    row("frmOrkest1", [] { return new frmOrkest1; });
    row("frmOrkest2", [] { return new frmOrkest2; });
    row("frmOrkest3", [] { return new frmOrkest3; });
    row("frmOrkest3b", [] { return new frmOrkest3b; });
    row("frmOrkest3c", [] { return new frmOrkest3c; });
    row("frmOrkest4a", [] { return new frmOrkest4a; });
    row("frmOrkest4", [] { return new frmOrkest4; });
    row("frmLijst", [] { return new frmLijst; });
}

void tst_ScreenPictures::everyPictureControlShowsItsPicture()
{
    QFETCH(MakeScreen, make);
    const QString screenName = QString::fromLatin1(QTest::currentDataTag());

    // What the catalogue gives this screen: control name to the picture's natural size.
    QHash<QString, QSize> expected;
    for (const CatalogueRow& row : pictureCatalogue()) {
        const QString control = row.value("control").section(QLatin1Char(' '), 0, 0);
        if (control.startsWith(QLatin1Char('(')) || !row.value("screen").split(QLatin1Char(',')).contains(screenName))
            continue;
        QSize natural(row.value("width").toInt(), row.value("height").toInt());
        if (row.value("format") == "wmf") {
            const double perInch = row.value("per_inch").toDouble();
            natural = QSize(qRound(natural.width() * 96 / perInch), qRound(natural.height() * 96 / perInch));
        }
        expected.insert(control, natural);
    }
    QVERIFY(!expected.isEmpty());

    Screen* screen = make();
    screen->loadWithoutShowing();
    screen->show();
    QVERIFY(QTest::qWaitForWindowExposed(screen));

    const QList<Picture*> controls = screen->findChildren<Picture*>();
    QStringList names;
    for (Picture* p : controls)
        names.append(p->objectName());
    names.sort();
    QStringList expectedNames = expected.keys();
    expectedNames.sort();
    QCOMPARE(names, expectedNames);

    const QImage seen = screen->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = seen.devicePixelRatio();
    for (Picture* p : controls) {
        const QString name = p->objectName();
        QVERIFY2(p->hasPicture(), qPrintable(name));
        QVERIFY2(p->isVisible(), qPrintable(name));
        QCOMPARE(p->picture().naturalSize(), expected.value(name));
        // Made for the control's size on this screen, ready before any paint.
        const QImage& shown = p->shownImage();
        QVERIFY2(!shown.isNull(), qPrintable(name));
        QCOMPARE(shown.deviceIndependentSize().toSize(), p->size());
        QCOMPARE(shown.devicePixelRatio(), p->devicePixelRatioF());

        // On the screen its rectangle is not one flat colour. Where it lies wholly behind
        // others (the orchestra screen's plan), the pictures in front of it show instead.
        const QRect place(p->mapTo(screen, QPoint(0, 0)) * ratio, p->size() * ratio);
        QSet<QRgb> colours;
        for (int y = place.top(); y <= place.bottom() && colours.size() < 3; y += 2)
            for (int x = place.left(); x <= place.right() && colours.size() < 3; x += 2)
                colours.insert(seen.pixel(x, y));
        QVERIFY2(colours.size() >= 3, qPrintable(name + " shows an empty rectangle"));
    }
    if (screenName != "frmStart")
        screen->closeScreen();
}

void tst_ScreenPictures::windowIcons()
{
    // Each icon's own pixels: a green ground behind the notes of the start screen, a yellow one
    // behind the banjo of the introduction.
    const auto cornerOf = [](const QIcon& icon) { return icon.pixmap(QSize(32, 32)).toImage().pixel(1, 1); };
    auto* intro = new frmIntro;
    intro->loadWithoutShowing();
    const QRgb startCorner = cornerOf(start_->windowIcon());
    const QRgb introCorner = cornerOf(intro->windowIcon());
    QVERIFY2(qGreen(startCorner) > qRed(startCorner) + 40 && qGreen(startCorner) > qBlue(startCorner) + 40,
             qPrintable(QString::number(startCorner, 16)));
    QVERIFY2(qRed(introCorner) > 160 && qGreen(introCorner) > 160 && qBlue(introCorner) < 120,
             qPrintable(QString::number(introCorner, 16)));
    QCOMPARE(start_->windowIcon().availableSizes(), QList<QSize>{QSize(32, 32)});
    QCOMPARE(intro->windowIcon().availableSizes(), QList<QSize>{QSize(32, 32)});
    intro->closeScreen();
}

QTEST_MAIN(tst_ScreenPictures)
#include "tst_screenpictures.moc"
