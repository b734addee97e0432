#include "TestSupport.h"

#include "app/Hub.h"
#include "app/frmStart.h"
#include "kit/ListBox.h"
#include "kit/SimpleComboBox.h"
#include "wordlist/frmLijst.h"

#include <QApplication>
#include <QFontInfo>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

namespace {

QScreen* screenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}

// Shows the screen maximised on that display.
bool showOn(Screen* screen, QScreen* display)
{
    screen->setScreen(display);
    screen->move(display->geometry().topLeft());
    screen->showScreen();
    return QTest::qWaitFor([&] { return screen->isActiveWindow() && screen->frameGeometry() == display->availableGeometry(); });
}

} // namespace

// A child reads the message boxes from as far as the screens: their text and buttons are set at
// the scale of the screen they stand over (never below the toolkit's own size), so that a box
// keeps its share of the screen; it stays centred over the screen, fits it, and shows all its
// text. On displays of 640 x 480, 1024 x 768 and 1920 x 1080 (tests/app/displays.json).
class tst_MessageBoxes : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void stopQuestionIsSetAtTheStartScreensScale();
    void wordListWarningIsSetAtTheWordListsScale();

private:
    void checkAtTheScale(const MessageBoxAnswer& box, const Screen* screen);

    PlayerLog log_;
    std::unique_ptr<DataFolder> data_;
};

void tst_MessageBoxes::init()
{
    recordPlayersInto(log_);
    data_ = std::make_unique<DataFolder>();
}

void tst_MessageBoxes::cleanup()
{
    closeAllScreens();
    data_.reset();
}

void tst_MessageBoxes::checkAtTheScale(const MessageBoxAnswer& box, const Screen* screen)
{
    const QString at = QStringLiteral("over %1 x %2, scale %3: ").arg(screen->width()).arg(screen->height()).arg(screen->scale());
    QVERIFY(box.seen);
    qInfo("%s%s: text of %d px, %d x %d", qPrintable(at), qPrintable(box.title), box.textPixels, box.geometry.width(),
          box.geometry.height());
    const double expected = QFontInfo(QApplication::font()).pixelSize() * std::max(1.0, screen->scale());
    QVERIFY2(std::abs(box.textPixels - expected) <= 1.0, qPrintable(at + QStringLiteral("text of %1 px").arg(box.textPixels)));
    QCOMPARE(box.buttonPixels, QList<int>(box.buttons.size(), box.textPixels));
    QVERIFY2(box.textFits, qPrintable(at + "text cut off"));
    QVERIFY2(screen->geometry().contains(box.geometry),
             qPrintable(at + QStringLiteral("box of %1 x %2").arg(box.geometry.width()).arg(box.geometry.height())));
    const QPoint offCentre = box.geometry.center() - screen->geometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 1, qPrintable(at + QStringLiteral("%1, %2 off the centre").arg(offCentre.x()).arg(offCentre.y())));
}

void tst_MessageBoxes::stopQuestionIsSetAtTheStartScreensScale()
{
    QList<double> shares;
    for (const char* display : {"tiny", "small", "large"}) {
        auto* start = new frmStart;
        start->loadWithoutShowing();
        QVERIFY(showOn(start, screenNamed(QLatin1String(display))));
        const double scale = start->scale();
        MessageBoxAnswer box;
        answerNextMessageBox(QMessageBox::No, &box);
        click(control<Button>(start, "cmdEinde"));
        QCOMPARE(start->scale(), scale);
        checkAtTheScale(box, start);
        QCOMPARE(box.text, QString("Ben je zeker dat je wil stoppen ?"));
        shares << double(box.geometry.height()) / start->height();
        closeAllScreens();
    }
    // Where the screens' scale is above the toolkit's, the box grows with the screen.
    QVERIFY2(std::abs(shares[2] / shares[1] - 1.0) < 0.2, qPrintable(QStringLiteral("%1 and %2").arg(shares[1]).arg(shares[2])));
}

void tst_MessageBoxes::wordListWarningIsSetAtTheWordListsScale()
{
    data_->addFile("Data/Lijst.txt", "GONG|\r\nVIOOL|Een strijkinstrument.\r\n");
    showStartScreen();
    auto* lijst = new frmLijst;
    lijst->loadWithoutShowing();
    QVERIFY(showOn(lijst, screenNamed(QStringLiteral("large"))));
    MessageBoxAnswer box;
    answerNextMessageBox(QMessageBox::Ok, &box);
    ListBox* terms = lijst->cboZoek->list();
    QTest::mouseClick(terms->viewport(), Qt::LeftButton, Qt::NoModifier, terms->visualRect(terms->model()->index(0, 0)).center());
    checkAtTheScale(box, lijst);
    QVERIFY(box.text.startsWith("Sorry vriendje !"));
}

QTEST_MAIN(tst_MessageBoxes)
#include "tst_messageboxes.moc"
