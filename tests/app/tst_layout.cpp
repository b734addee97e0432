#include "TestSupport.h"

#include "app/frmEinde.h"
#include "app/frmInleiding.h"
#include "app/frmIntro.h"
#include "app/frmStart.h"

#include <QLabel>
#include <QScreen>
#include <QTest>

#include <cmath>

// One factor scales a whole screen, fonts included, so that the design area fills the window;
// at every size the captions still fit their boxes.
class tst_Layout : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void controlsScaleWithTheWindow_data();
    void controlsScaleWithTheWindow();
    void captionsFitTheirBoxes_data();
    void captionsFitTheirBoxes();
    void splashKeepsItsOwnSizeCentred();
    void buttonCaptionsBreakAtBlanksOnly_data();
    void buttonCaptionsBreakAtBlanksOnly();

private:
    PlayerLog log_;
    std::unique_ptr<DataFolder> data_;
};

void tst_Layout::init()
{
    recordPlayersInto(log_);
    data_ = std::make_unique<DataFolder>();
}

void tst_Layout::cleanup()
{
    closeAllScreens();
    data_.reset();
}

static Screen* showAt(Screen* screen, QSize size)
{
    screen->loadWithoutShowing();
    screen->show();
    screen->resize(size);
    QTest::qWait(20);
    return screen;
}

void tst_Layout::controlsScaleWithTheWindow_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPoint>("designOrigin");
    // 11895 x 8175 twips are 793 x 545 pixels at scale 1.
    QTest::newRow("scale 1") << QSize(793, 545) << 1.0 << QPoint(0, 0);
    QTest::newRow("wide window, scale 2") << QSize(1786, 1090) << 2.0 << QPoint(100, 0);
    QTest::newRow("wide window, scale 1.6") << QSize(1400, 872) << 1.6 << QPoint(65, 0);
    QTest::newRow("tall window, scale 2") << QSize(1586, 1300) << 2.0 << QPoint(0, 105);
}

void tst_Layout::controlsScaleWithTheWindow()
{
    QFETCH(QSize, window);
    QFETCH(double, scale);
    QFETCH(QPoint, designOrigin);
    auto* start = static_cast<frmStart*>(showAt(new frmStart, window));

    const auto px = [scale](int twips) { return static_cast<int>(std::lround(twips * scale / 15.0)); };
    const auto expected = [&](int l, int t, int w, int h) {
        return QRect(designOrigin + QPoint(px(l), px(t)), QPoint(designOrigin.x() + px(l + w) - 1, designOrigin.y() + px(t + h) - 1));
    };
    const auto onScreen = [start](QWidget* w) { return QRect(w->mapTo(start, QPoint(0, 0)), w->size()); };

    QCOMPARE(start->scale(), scale);
    QCOMPARE(onScreen(control<TextBox>(start, "txtNaam")), expected(8280, 2280, 3135, 495));
    QCOMPARE(onScreen(control<Button>(start, "cmdMenu1")), expected(8280, 5640, 3135, 735));
    QCOMPARE(onScreen(control<Picture>(start, "imgKat")), expected(360, 840, 7335, 7215));
    QCOMPARE(onScreen(control<QLabel>(start, "lblReken")), expected(360, 0, 10215, 735));

    // Arial 15.75 pt is 21 pixels at 96 dpi and scale 1.
    QCOMPARE(QFontInfo(control<TextBox>(start, "txtNaam")->font()).pixelSize(), static_cast<int>(std::floor(21 * scale)));
    QCOMPARE(control<TextBox>(start, "txtNaam")->font().family(), QString("Arial"));
    QVERIFY(control<TextBox>(start, "txtNaam")->font().bold());
    QVERIFY(!control<Button>(start, "cmdEinde")->font().bold());
}

void tst_Layout::captionsFitTheirBoxes_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QSize>("window");
    for (const char* name : {"frmStart", "frmEinde", "frmInleiding"}) {
        QTest::addRow("%s small", name) << QString(name) << QSize(800, 570);
        QTest::addRow("%s large", name) << QString(name) << QSize(1920, 1050);
    }
}

void tst_Layout::captionsFitTheirBoxes()
{
    QFETCH(QString, screen);
    QFETCH(QSize, window);
    Screen* s = screen == "frmStart" ? static_cast<Screen*>(new frmStart)
              : screen == "frmEinde" ? static_cast<Screen*>(new frmEinde)
                                     : static_cast<Screen*>(new frmInleiding);
    showAt(s, window);

    QCOMPARE(captionsThatDoNotFit(s), QStringList{});
}

void tst_Layout::splashKeepsItsOwnSizeCentred()
{
    auto* splash = new frmIntro;
    splash->showScreen();
    const QRect available = splash->screen()->availableGeometry();
    const double scale = std::min(available.width() * 15.0 / 11895, available.height() * 15.0 / 8175);
    QCOMPARE(splash->width(), static_cast<int>(std::lround(7665 * scale / 15)));
    QCOMPARE(splash->height(), static_cast<int>(std::lround(6270 * scale / 15)));
    QVERIFY(qAbs(splash->geometry().center().x() - available.center().x()) <= 1);
    QVERIFY(qAbs(splash->geometry().center().y() - available.center().y()) <= 1);
    QVERIFY(!splash->isMaximized());
    QVERIFY(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
}

void tst_Layout::buttonCaptionsBreakAtBlanksOnly_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("widthTwips");
    QTest::addColumn<QString>("shown");
    QTest::newRow("slash stays inside its word") << "&MUZIEK AAN/UIT" << 1335 << "&MUZIEK\nAAN/UIT";
    QTest::newRow("leading blank") << " INFO &MIRALUDE" << 1215 << "INFO\n&MIRALUDE";
    QTest::newRow("hyphen at the end of a word") << "&WOORDEN- LIJST" << 1335 << "&WOORDEN-\nLIJST";
    QTest::newRow("fits on one line") << "&HELP MIJ" << 1335 << "&HELP MIJ";
}

void tst_Layout::buttonCaptionsBreakAtBlanksOnly()
{
    QFETCH(QString, caption);
    QFETCH(int, widthTwips);
    QFETCH(QString, shown);
    Button button(nullptr);
    button.setText(caption);
    QFont font("Arial");
    font.setBold(true);
    font.setPixelSize(13);  // Arial 9.75 pt at scale 1
    button.setFont(font);
    button.resize(widthTwips / 15, 41);
    QCOMPARE(button.wrappedCaption(), shown);
}

QTEST_MAIN(tst_Layout)
#include "tst_layout.moc"
