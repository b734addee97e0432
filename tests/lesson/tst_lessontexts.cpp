#include "TestSupport.h"

#include "kit/Controls.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

// The texts of the lesson: exact where they are fixed to the character, and every caption
// fitting its box at a small and a large window.
class tst_LessonTexts : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void fixedTextsAreExact_data();
    void fixedTextsAreExact();
    void headings_data();
    void headings();
    void longTextsBeginWithTheirFirstSentences_data();
    void longTextsBeginWithTheirFirstSentences();
    void orchestraTextsNameTheMusicThatSounds();
    void captionsFitTheirBoxes_data();
    void captionsFitTheirBoxes();
    void shortTextsShowWholeWithoutScrolling_data();
    void shortTextsShowWholeWithoutScrolling();
};

static Screen* showAt(const QString& name, QSize size)
{
    Screen* screen = newLessonScreen(name);
    screen->loadWithoutShowing();
    screen->show();
    screen->resize(size);
    QTest::qWait(20);
    return screen;
}

// Lines joined as the screens hold them: each ends with CR LF, the last one too.
static QString lines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + "\r\n";
    return text;
}

void tst_LessonTexts::cleanup()
{
    closeAllScreens();
}

void tst_LessonTexts::fixedTextsAreExact_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::newRow("screen 1, the kinds of orchestra")
        << "frmOrkest1" << "Text1"
        << lines({"1. Het HARMONIEORKEST : bestaat enkel uit hout- en koperblazers en slagwerk.",
                  "",
                  "2. Het FANFARE-ORKEST : bestaat uit koperblazers, saxofoons en slagwerk.",
                  " ",
                  "3. Het STRIJKORKEST : is een klein orkest, enkel met strijkinstrumenten.",
                  " ",
                  "4. Het KAMERORKEST : is een klein (40 man)  orkest met strijkinstrumenten, ",
                  "     hout- en koperblazers en slagwerk (voornamelijk de pauken).Dit orkest ",
                  "     speelt meestal muziek uit de 18de - en begin 19de eeuw.",
                  "",
                  "5. Het FILHARMONISCH orkest : bestaat uit een aantal houten (klarinetten, ",
                  "     fluiten, hobo's, fagotten, saxofoons) en koperen blaasinstrumenten ",
                  "     (trompetten, hoorns, trombones), enkele strijkbassen en een slagwerkgroep.",
                  "",
                  "6. Het SYMFONIEORKEST : is een groot orkest, dat bestaat uit ",
                  "     strijkinstrumenten, hout- en koperblazers en slagwerk."})
        << 809;
    QTest::newRow("screen 1, on to the symphony orchestra")
        << "frmOrkest1" << "Text2"
        << lines({" We gaan verder met het symfonieorkest omdat hier alle instrumenten van een ",
                  "     orkest aanwezig zijn. Raadpleeg de woordenlijst indien nodig."})
        << 146;
    QTest::newRow("screen 2, the half circle")
        << "frmOrkest2" << "Text1"
        << lines({"Hieronder zie je die halve", "cirkel met de voorstelling ", "van een symfonisch orkest. ",
                  "De instrumenten worden in ", "groepen geplaatst, want zo", "mengen de klankkleuren ",
                  "van de individuele ", "instrumenten zich beter en ", "komt tevens het samenspel ",
                  "van de musici in hun ", "groepen beter tot uiting. ", "Op de volgende schermen ",
                  "krijg je meer tekst, beelden ", "en geluiden over de delen ", "van het symfonisch orkest."})
        << 409;
}

void tst_LessonTexts::fixedTextsAreExact()
{
    QFETCH(QString, screen);
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(int, length);
    QCOMPARE(text.size(), length);  // the expectation itself, blanks and line ends counted
    Screen* s = newLessonScreen(screen);
    auto* area = ::control<TextArea>(s, qPrintable(control));
    QVERIFY(area);
    QCOMPARE(area->text(), text);
    QCOMPARE(area->text().size(), length);
    QVERIFY(area->isReadOnly());
}

void tst_LessonTexts::headings_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("heading");
    QTest::newRow("screen 1") << "frmOrkest1" << "ER ZIJN VERSCHILLENDE SOORTEN ORKESTEN :";
    QTest::newRow("screen 2") << "frmOrkest2"
                              << "Een orkest wordt altijd opgesteld in een halve cirkel, de dirigent in het midden. "
                                 "Lees even de tekst en klik dan op \"Verder\".";
    QTest::newRow("screen 3") << "frmOrkest3" << "EVEN EEN WOORDJE UITLEG";
    QTest::newRow("screen 4") << "frmOrkest3b" << "EEN BEETJE GESCHIEDENIS.";
    QTest::newRow("screen 5 has screen 4's heading") << "frmOrkest3c" << "EEN BEETJE GESCHIEDENIS.";
    QTest::newRow("screen 6") << "frmOrkest4a" << "DE INSTRUMENTEN VORMEN GROEPEN BINNEN HET ORKEST :";
    QTest::newRow("orchestra") << "frmOrkest4" << "KLIK OP EEN AFBEELDING EN LUISTER EVEN NAAR :";
}

void tst_LessonTexts::headings()
{
    QFETCH(QString, screen);
    QFETCH(QString, heading);
    Screen* s = newLessonScreen(screen);
    QCOMPARE(s->windowTitle(), QString("MIRALUDE - DEEL 4 - ROZUVURURI"));
    QCOMPARE(control<QLabel>(s, "lblReken")->text(), QString("MIRALUDE : uit liefde voor muziek."));
    QCOMPARE(control<QLabel>(s, "Label2")->text(), heading);
    if (screen == "frmOrkest2")
        QCOMPARE(heading.size(), 125);
    const QString verder = screen == "frmOrkest4" ? "&Sluiten" : "&Verder";
    QCOMPARE(control<Button>(s, "cmdEinde")->text(), verder);
}

void tst_LessonTexts::longTextsBeginWithTheirFirstSentences_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("firstSentence");
    QTest::newRow("screen 3") << "frmOrkest3" << "De woorden 'symfonie' en 'orkest' komen uit het Grieks.";
    QTest::newRow("screen 4") << "frmOrkest3b" << "De indeling naar 4 instrumentgroepen binnen het orkest is ontstaan na 1560.";
    QTest::newRow("screen 5") << "frmOrkest3c" << "Er zijn zeer veel muziekinstrumenten : in allerlei soorten, maten en vormen.";
}

void tst_LessonTexts::longTextsBeginWithTheirFirstSentences()
{
    QFETCH(QString, screen);
    QFETCH(QString, firstSentence);
    Screen* s = showAt(screen, QSize(800, 570));
    auto* text = control<TextArea>(s, "Text1");
    QVERIFY2(text->text().startsWith(firstSentence), qPrintable(text->text().left(100)));
    QVERIFY(text->text().endsWith("\r\n"));
    QCOMPARE(text->text().count('\n'), text->text().count("\r\n"));
    QVERIFY(text->text().size() > 1000);
    // Longer than its box: the scroll bar is there to read the rest, at the top at first.
    QVERIFY(text->verticalScrollBar()->isVisible());
    QVERIFY(text->verticalScrollBar()->maximum() > 0);
    QCOMPARE(text->verticalScrollBar()->value(), 0);
}

void tst_LessonTexts::orchestraTextsNameTheMusicThatSounds()
{
    Screen* s = newLessonScreen("frmOrkest4");
    const QString instruments = control<QLabel>(s, "Label3")->text();
    QVERIFY(instruments.contains("het slot van de 'Academische Feestouverture' van Johannes Brahms"));
    QCOMPARE(instruments.count('.'), 1);
    QVERIFY(instruments.endsWith('.'));

    const QString conductor = control<QLabel>(s, "lblOrkest")->text();
    QVERIFY(conductor.startsWith("Klik eens op de dirigent. "));
    QVERIFY(conductor.contains("'De bruiloft van Figaro'"));
    QVERIFY(conductor.contains("Wolfgang Amadeus Mozart"));
    QCOMPARE(conductor.count('.'), 2);
    QVERIFY(conductor.endsWith('.'));
}

void tst_LessonTexts::captionsFitTheirBoxes_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QSize>("window");
    for (const QString& name : lessonRoad()) {
        QTest::addRow("%s design size", qPrintable(name)) << name << QSize(793, 545);
        QTest::addRow("%s small", qPrintable(name)) << name << QSize(800, 570);
        QTest::addRow("%s large", qPrintable(name)) << name << QSize(1920, 1050);
        QTest::addRow("%s twice the design size", qPrintable(name)) << name << QSize(1586, 1090);
    }
}

void tst_LessonTexts::captionsFitTheirBoxes()
{
    QFETCH(QString, screen);
    QFETCH(QSize, window);
    Screen* s = showAt(screen, window);

    QVERIFY(s->findChildren<QLabel*>().size() >= 2);
    QCOMPARE(captionsThatDoNotFit(s), QStringList{});
}

void tst_LessonTexts::shortTextsShowWholeWithoutScrolling_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QSize>("window");
    // At the design size and at twice it, where the fonts scale exactly with the boxes.
    for (QSize size : {QSize(793, 545), QSize(1586, 1090)}) {
        const QByteArray at = QByteArray::number(size.width()) + "x" + QByteArray::number(size.height());
        QTest::newRow("screen 1 Text1 at " + at) << "frmOrkest1" << "Text1" << size;
        QTest::newRow("screen 1 Text2 at " + at) << "frmOrkest1" << "Text2" << size;
        QTest::newRow("screen 2 Text1 at " + at) << "frmOrkest2" << "Text1" << size;
    }
}

void tst_LessonTexts::shortTextsShowWholeWithoutScrolling()
{
    QFETCH(QString, screen);
    QFETCH(QString, control);
    QFETCH(QSize, window);
    Screen* s = showAt(screen, window);
    auto* text = ::control<TextArea>(s, qPrintable(control));
    QVERIFY(!text->verticalScrollBar()->isVisible());
    QCOMPARE(text->verticalScrollBar()->maximum(), 0);
}

QTEST_MAIN(tst_LessonTexts)
#include "tst_lessontexts.moc"
