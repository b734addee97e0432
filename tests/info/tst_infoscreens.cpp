/*
 * Clicks and types its way from a freshly set up start screen to the information, objectives and
 * agreement screens, then checks what exists, what is visible, where the focus is and what the
 * texts hold. The data-driven tests take a route of moves, which clickThrough walks before the
 * screen under test is looked up by its name. The fixture gives them start_, the start screen, and
 * log_, the record of player commands. ScreenGapWatch sits beside them as an event filter and is
 * used only while a single move is being made.
 */
#include "TestSupport.h"

#include "app/frmStart.h"
#include "info/frmGebruik.h"
#include "info/frmInfo.h"
#include "info/frmInfo2.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

// The information screen with its side trip to the objectives, and the usage agreement: the
// moves between them and the start screen, their keyboard use, and their locked texts.
class tst_InfoScreens : public QObject, StartScreenFixture {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void movesBetweenTheScreens_data();
    void movesBetweenTheScreens();
    void focusAndTabOrder_data();
    void focusAndTabOrder();
    void objectivesReturnToTheInformationScreenAsItWasLeft();
    void roundTripLeavesOnlyTheStartScreen();
    void startScreenIsKeptAsItWasLeft();
    void textsCannotBeChangedButCanBeCopied_data();
    void textsCannotBeChangedButCanBeCopied();
    void textsAreTheProgramsOwn_data();
    void textsAreTheProgramsOwn();
    void closeRequestsAndEscapeChangeNothing_data();
    void closeRequestsAndEscapeChangeNothing();
    void agreementLook();

private:
    // A move is "screen.button": a click on that button of that screen.
    static Button* buttonOf(const QString& move);
    static void clickThrough(const QStringList& moves);
    // The screen that eenForm names, or "(closed)" when that screen is gone.
    QString eenFormName() const;

};

// Notes every moment at which a screen went out of view while no other screen was on view.
class ScreenGapWatch : public QObject {
public:
    // A filter on the application object sees the events of every widget in this thread, so no
    // screen has to be registered. The watch notes things from its construction on, so it must be
    // made just before the move under test.
    ScreenGapWatch() { qApp->installEventFilter(this); }
    ~ScreenGapWatch() override { qApp->removeEventFilter(this); }
    QStringList gaps;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Hide events also arrive for buttons, labels and other widgets. The cast lets only
        // screens through.
        if (event->type() == QEvent::Hide && qobject_cast<Screen*>(watched)) {
            QStringList others = visibleScreens();
            // The screen being hidden must not count as cover for its own going, whether or not it
            // is still listed. With frmInfo going while frmInfo2 is visible, frmInfo2 remains and
            // nothing is noted; with frmInfo alone, the list is empty and "frmInfo" is noted.
            others.removeAll(watched->objectName());
            if (others.isEmpty())
                gaps << watched->objectName();
        }
        // False passes the event on, so watching does not change what the screens do.
        return false;
    }
};

void tst_InfoScreens::init()
{
    // When this check fails, Qt Test skips the test function, so no test runs on a start screen
    // that was not set up.
    QVERIFY(setUpStartScreen());
}

void tst_InfoScreens::cleanup()
{
    tearDownStartScreen();
}

Button* tst_InfoScreens::buttonOf(const QString& move)
{
    // "frmInfo.Command1" becomes "frmInfo" and "Command1". value() gives an empty string for a
    // missing part where an index would be out of range. The temporary from toLatin1() lives until
    // the whole call has returned, which keeps the character pointer valid.
    const QStringList parts = move.split('.');
    return control<Button>(Screen::find(parts.value(0)), parts.value(1).toLatin1().constData());
}

void tst_InfoScreens::clickThrough(const QStringList& moves)
{
    for (const QString& move : moves) {
        Button* b = buttonOf(move);
        // A failed check returns from this helper only. The failure is recorded, but the calling
        // test runs on to its own next check. Each button is looked up just before its click,
        // because the screen it stands on may exist only since the previous move.
        QVERIFY2(b && b->isVisible(), qPrintable(move));
        click(b);
    }
}

QString tst_InfoScreens::eenFormName() const
{
    Screen* screen = start_->eenForm;
    // The pointer counts only if a lookup of its name gives the very same object. A null pointer,
    // a screen that is no longer found, or another screen of the same name all read as "(closed)".
    if (screen && Screen::find(screen->objectName()) == screen)
        return screen->objectName();
    return QStringLiteral("(closed)");
}

void tst_InfoScreens::movesBetweenTheScreens_data()
{
    QTest::addColumn<QStringList>("before");  // clicks that lead to the state the move starts from
    QTest::addColumn<QString>("move");
    // A zero character stands for a click with the mouse; any other value is the letter pressed
    // together with Alt.
    QTest::addColumn<char>("accessKey");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("eenForm");
    QTest::addColumn<QString>("txtInfo");

    const QStringList toInformation{"frmStart.cmdInfo"};
    const QStringList toObjectives{"frmStart.cmdInfo", "frmInfo.Command1"};
    const QStringList toAgreement{"frmStart.cmdVeldano"};
    // This route ends on the start screen again, with the information screen already closed. It
    // brings out what one visit leaves behind: txtInfo stays "1".
    const QStringList informationRound{"frmStart.cmdInfo", "frmInfo.cmdEinde"};

    struct Move {
        const char* name;
        QStringList before;
        QString move;
        char accessKey;
        QStringList visible;
        QStringList existing;
        QString eenForm;
        QString txtInfo;
    };
    // The lists are compared in order, so the names in them must stand alphabetically. "existing"
    // also holds screens that are merely hidden: with the objectives on view, frmInfo and frmStart
    // are still there. The two ways back to the start screen differ in eenForm: after the
    // information screen it is "(closed)", after the agreement it is "frmStart".
    const Move moves[] = {
        {"start, INFO MIRALUDE", {}, "frmStart.cmdInfo", 'm',
         {"frmInfo"}, {"frmInfo", "frmStart"}, "frmInfo", "1"},
        {"start, INFO VELDANO", {}, "frmStart.cmdVeldano", 'v',
         {"frmGebruik"}, {"frmGebruik", "frmStart"}, "frmGebruik", ""},
        {"information, DOELSTELLINGEN", toInformation, "frmInfo.Command1", 'd',
         {"frmInfo2"}, {"frmInfo", "frmInfo2", "frmStart"}, "frmInfo2", "1"},
        {"information, Sluiten", toInformation, "frmInfo.cmdEinde", 's',
         {"frmStart"}, {"frmStart"}, "(closed)", "1"},
        {"objectives, Sluiten", toObjectives, "frmInfo2.cmdEinde", 's',
         {"frmInfo"}, {"frmInfo", "frmStart"}, "frmInfo", "1"},
        {"agreement, akkoord", toAgreement, "frmGebruik.cmdSluit", 'a',
         {"frmStart"}, {"frmStart"}, "frmStart", ""},
        {"after the information, INFO VELDANO keeps txtInfo", informationRound, "frmStart.cmdVeldano", 'v',
         {"frmGebruik"}, {"frmGebruik", "frmStart"}, "frmGebruik", "1"},
        {"information a second time", informationRound, "frmStart.cmdInfo", 'm',
         {"frmInfo"}, {"frmInfo", "frmStart"}, "frmInfo", "1"},
    };
    // Each move gives two rows with the same expectations, one clicked and one by access key, so
    // both ways must lead to the same state.
    for (const Move& m : moves) {
        QTest::addRow("%s, clicked", m.name)
            << m.before << m.move << '\0' << m.visible << m.existing << m.eenForm << m.txtInfo;
        QTest::addRow("%s, Alt+%c", m.name, m.accessKey)
            << m.before << m.move << m.accessKey << m.visible << m.existing << m.eenForm << m.txtInfo;
    }
}

void tst_InfoScreens::movesBetweenTheScreens()
{
    QFETCH(QStringList, before);
    QFETCH(QString, move);
    QFETCH(char, accessKey);
    QFETCH(QStringList, visible);
    QFETCH(QStringList, existing);
    QFETCH(QString, eenForm);
    QFETCH(QString, txtInfo);

    clickThrough(before);
    QTRY_COMPARE(visibleScreens().size(), 1);
    Screen* from = Screen::find(move.section('.', 0, 0));
    QVERIFY(from);
    QVERIFY(QTest::qWaitForWindowActive(from));
    // QPointer turns null when its screen is deleted. A raw pointer could match by chance if a
    // rebuilt screen were given the same address.
    QHash<QString, QPointer<Screen>> existedBefore;
    for (const QString& name : Screen::existingScreens())
        existedBefore.insert(name, Screen::find(name));

    ScreenGapWatch watch;
    if (accessKey)
        pressAlt(from, accessKey);
    else
        click(buttonOf(move));

    QTRY_COMPARE(visibleScreens(), visible);
    QCOMPARE(Screen::existingScreens(), existing);
    QCOMPARE(eenFormName(), eenForm);
    QCOMPARE(start_->txtInfo->text(), txtInfo);
    // The next screen was on view before the one it replaces went.
    QCOMPARE(watch.gaps, QStringList{});
    // Screens that were there before are the very same ones, not rebuilt.
    for (const QString& name : existing) {
        // A screen that the move itself creates has no earlier object to compare with, such as
        // frmInfo2 on the way to the objectives, so it is passed over.
        if (existedBefore.contains(name))
            QVERIFY2(Screen::find(name) == existedBefore.value(name), qPrintable(name));
    }
    QTRY_VERIFY(Screen::find(visible.first())->isActiveWindow());
    // None of these moves may send a command to a media player.
    QVERIFY(log_.commands().isEmpty());
}

void tst_InfoScreens::focusAndTabOrder_data()
{
    QTest::addColumn<QStringList>("route");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QStringList>("focus");  // on first showing, then after each Tab

    // Four names mean the first focus and three Tabs: from Sluiten to DOELSTELLINGEN, back to
    // Sluiten, and on again. If the text were a tab stop, Text1 would turn up in between.
    QTest::newRow("information: Sluiten, DOELSTELLINGEN, the text skipped")
        << QStringList{"frmStart.cmdInfo"} << "frmInfo" << QStringList{"cmdEinde", "Command1", "cmdEinde", "Command1"};
    QTest::newRow("objectives: Sluiten only")
        << QStringList{"frmStart.cmdInfo", "frmInfo.Command1"} << "frmInfo2"
        << QStringList{"cmdEinde", "cmdEinde", "cmdEinde"};
    QTest::newRow("agreement: no tab stops, the button first")
        << QStringList{"frmStart.cmdVeldano"} << "frmGebruik" << QStringList{"cmdSluit", "cmdSluit", "cmdSluit"};
}

void tst_InfoScreens::focusAndTabOrder()
{
    QFETCH(QStringList, route);
    QFETCH(QString, screen);
    QFETCH(QStringList, focus);

    clickThrough(route);
    Screen* shown = Screen::find(screen);
    QVERIFY(shown);
    QVERIFY(QTest::qWaitForWindowActive(shown));
    for (int i = 0; i < focus.size(); ++i) {
        // The first round presses nothing and checks where the focus is when the screen first
        // appears.
        if (i > 0)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus[i]);
        QCOMPARE(QApplication::focusWidget()->window(), shown);
    }
}

void tst_InfoScreens::objectivesReturnToTheInformationScreenAsItWasLeft()
{
    click(control<Button>(start_, "cmdInfo"));
    auto* info = static_cast<frmInfo*>(Screen::find("frmInfo"));
    QVERIFY(QTest::qWaitForWindowActive(info));

    // The reader scrolls down the information text with the keyboard.
    click(info->Text1);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(info->Text1, Qt::Key_PageDown);
    const int scrolled = info->Text1->verticalScrollBar()->value();
    const int cursor = info->Text1->textCursor().position();
    // Without real scrolling, the comparisons after each trip would hold even for a screen that
    // had been reset to its top.
    QVERIFY(scrolled > 0);

    for (int trip = 0; trip < 2; ++trip) {
        pressAlt(info, 'd');
        QTRY_COMPARE(visibleScreens(), QStringList{"frmInfo2"});
        auto* objectives = static_cast<frmInfo2*>(Screen::find("frmInfo2"));
        QVERIFY(QTest::qWaitForWindowActive(objectives));
        // Each trip opens the objectives anew, at the top of their text.
        QCOMPARE(objectives->Text1->verticalScrollBar()->value(), 0);
        // Leaving the objectives at the bottom gives the second trip its meaning: a screen that
        // was kept instead of made anew would fail the check for position 0.
        objectives->Text1->verticalScrollBar()->setValue(objectives->Text1->verticalScrollBar()->maximum());

        pressAlt(objectives, 's');
        QTRY_COMPARE(visibleScreens(), QStringList{"frmInfo"});
        // This comes before the scroll checks because they use the old info pointer, which is
        // valid only while it is still the same screen.
        QCOMPARE(Screen::find("frmInfo"), info);
        QCOMPARE(info->Text1->verticalScrollBar()->value(), scrolled);
        QCOMPARE(info->Text1->textCursor().position(), cursor);
    }

    // "&Sluiten" still leads back to the start screen.
    QVERIFY(QTest::qWaitForWindowActive(info));
    pressAlt(info, 's');
    QTRY_COMPARE(visibleScreens(), QStringList{"frmStart"});
}

void tst_InfoScreens::roundTripLeavesOnlyTheStartScreen()
{
    click(control<Button>(start_, "cmdInfo"));
    QPointer<Screen> info = Screen::find("frmInfo");
    click(control<Button>(info, "Command1"));
    QPointer<Screen> objectives = Screen::find("frmInfo2");
    QVERIFY(objectives);
    click(control<Button>(objectives, "cmdEinde"));
    click(control<Button>(info, "cmdEinde"));

    // Plain comparisons without waiting: right after the last click the closed screens must
    // already be gone from the program's list. Their objects may be deleted a little later, hence
    // the wait on both pointers below.
    QCOMPARE(Screen::existingScreens(), QStringList{"frmStart"});
    QCOMPARE(visibleScreens(), QStringList{"frmStart"});
    QTRY_VERIFY(info.isNull() && objectives.isNull());
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Counts the screen objects themselves, so one that was left undeleted shows up even if the
    // program no longer lists it.
    QCOMPARE(std::count_if(windows.begin(), windows.end(), [](QWidget* w) { return qobject_cast<Screen*>(w); }), 1);
}

void tst_InfoScreens::startScreenIsKeptAsItWasLeft()
{
    control<TextBox>(start_, "txtNaam")->setFocus();
    QTest::keyClicks(control<TextBox>(start_, "txtNaam"), "Fien");
    click(control<Button>(start_, "cmdUit"));
    // The click on cmdUit may have sent commands of its own. Clearing here leaves only those of
    // the information screens for the last check.
    log_.clear();

    clickThrough({"frmStart.cmdInfo", "frmInfo.Command1", "frmInfo2.cmdEinde", "frmInfo.cmdEinde"});
    QTRY_COMPARE(visibleScreens(), QStringList{"frmStart"});
    clickThrough({"frmStart.cmdVeldano", "frmGebruik.cmdSluit"});
    QTRY_COMPARE(visibleScreens(), QStringList{"frmStart"});

    QCOMPARE(Screen::find("frmStart"), start_);
    QCOMPARE(control<TextBox>(start_, "txtNaam")->text(), QString("Fien"));
    QCOMPARE(start_->txtMuziek->text(), QString("2"));
    QVERIFY(control<Button>(start_, "cmdAan")->isVisible() && control<Button>(start_, "cmdAan")->isEnabled());
    QVERIFY(!control<Button>(start_, "cmdUit")->isVisible());
    // The information screens leave the music alone.
    QCOMPARE(log_.commands(), QStringList{});
}

void tst_InfoScreens::textsCannotBeChangedButCanBeCopied_data()
{
    QTest::addColumn<QStringList>("route");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("text");
    QTest::newRow("information") << QStringList{"frmStart.cmdInfo"} << "frmInfo" << "Text1";
    QTest::newRow("objectives") << QStringList{"frmStart.cmdInfo", "frmInfo.Command1"} << "frmInfo2" << "Text1";
    QTest::newRow("agreement") << QStringList{"frmStart.cmdVeldano"} << "frmGebruik" << "Text2";
}

void tst_InfoScreens::textsCannotBeChangedButCanBeCopied()
{
    QFETCH(QStringList, route);
    QFETCH(QString, screen);
    QFETCH(QString, text);
    clickThrough(route);
    Screen* shown = Screen::find(screen);
    QVERIFY(QTest::qWaitForWindowActive(shown));
    auto* area = control<TextArea>(shown, text.toLatin1().constData());
    QVERIFY(area);
    const QString original = area->text();
    // Two forms of one text: text() keeps the program's CR LF, while toPlainText() has a single
    // line feed for each break. The copied text is compared with the second form.
    const QString shownText = area->toPlainText();

    click(area);
    QCOMPARE(QApplication::focusWidget(), area);
    // Gives Ctrl+V something to paste. The copy at the end must also replace this text, so a copy
    // that did nothing would be noticed.
    QApplication::clipboard()->setText(QStringLiteral("geplakt"));
    QTest::keyClicks(area, "xyz");
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return, Qt::Key_Space})
        QTest::keyClick(area, key);
    QTest::keyClick(area, Qt::Key_V, Qt::ControlModifier);
    // With everything selected, a cut or delete that got through would empty the whole text, which
    // the comparison cannot miss.
    QTest::keyClick(area, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(area, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(area, Qt::Key_Delete);
    QCOMPARE(area->text(), original);
    QCOMPARE(area->toPlainText(), shownText);

    // Selecting and copying works.
    QTest::keyClick(area, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(area, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), shownText);
    QCOMPARE(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

void tst_InfoScreens::textsAreTheProgramsOwn_data()
{
    QTest::addColumn<QStringList>("route");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("opening");
    QTest::addColumn<int>("length");
    QTest::newRow("information") << QStringList{"frmStart.cmdInfo"} << "frmInfo" << "Text1"
        << "Het is MOGELIJK dat op oudere computers het bericht verschijnt dat er niet genoeg\r\n" << 5105;
    QTest::newRow("objectives") << QStringList{"frmStart.cmdInfo", "frmInfo.Command1"} << "frmInfo2" << "Text1"
        << "Een zekere vaardigheid in de benoeming van de gebruikelijke schoolinstrumenten lijkt\r\n"
           "eigenlijk vanzelfsprekend, ook voor basisschoolleerlingen." << 3368;
    QTest::newRow("agreement") << QStringList{"frmStart.cmdVeldano"} << "frmGebruik" << "Text2"
        << "Deze regelt het downloaden van gegevens vanuit deze websites en het gebruik van de erop vermelde "
           "E-mailadressen.\r\n" << 5213;
}

void tst_InfoScreens::textsAreTheProgramsOwn()
{
    QFETCH(QStringList, route);
    QFETCH(QString, screen);
    QFETCH(QString, text);
    QFETCH(QString, opening);
    QFETCH(int, length);
    clickThrough(route);
    auto* area = control<TextArea>(Screen::find(screen), text.toLatin1().constData());
    QVERIFY(area);
    const QString content = area->text();
    QVERIFY2(content.startsWith(opening), qPrintable(content.left(120)));
    // The length counts UTF-16 units, so each line end adds two.
    QCOMPARE(content.size(), length);
    // Every line ends in CR LF.
    QCOMPARE(content.count(QLatin1Char('\n')), content.count(QStringLiteral("\r\n")));
    // Both counts are needed: the one above rules out a lone LF, this one a lone CR. "a\r\nb\n"
    // has two LFs but one pair and would fail.
    QCOMPARE(content.count(QLatin1Char('\r')), content.count(QStringLiteral("\r\n")));
    // Opened anew, the text starts at its top.
    QCOMPARE(area->verticalScrollBar()->value(), 0);
    // The text must be longer than its view, or a scroll position of 0 would prove nothing.
    QVERIFY(area->verticalScrollBar()->maximum() > 0);
}

void tst_InfoScreens::closeRequestsAndEscapeChangeNothing_data()
{
    QTest::addColumn<QStringList>("route");
    QTest::addColumn<QString>("screen");
    QTest::newRow("information") << QStringList{"frmStart.cmdInfo"} << "frmInfo";
    QTest::newRow("objectives") << QStringList{"frmStart.cmdInfo", "frmInfo.Command1"} << "frmInfo2";
    QTest::newRow("agreement") << QStringList{"frmStart.cmdVeldano"} << "frmGebruik";
}

void tst_InfoScreens::closeRequestsAndEscapeChangeNothing()
{
    QFETCH(QStringList, route);
    QFETCH(QString, screen);
    clickThrough(route);
    Screen* shown = Screen::find(screen);
    QVERIFY(QTest::qWaitForWindowActive(shown));
    const QStringList existing = Screen::existingScreens();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // close() returns false when the screen refuses the close event.
    QVERIFY(!shown->close());
    // A fixed wait, because the expected state is already there and a retrying check would pass at
    // once. A screen that closed with a delay would show within this time.
    QTest::qWait(150);

    QCOMPARE(visibleScreens(), QStringList{screen});
    QCOMPARE(Screen::existingScreens(), existing);
    QCOMPARE(Screen::find(screen), shown);
    // Neither Escape nor the close request may bring up a dialog.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void tst_InfoScreens::agreementLook()
{
    click(control<Button>(start_, "cmdVeldano"));
    auto* agreement = static_cast<frmGebruik*>(Screen::find("frmGebruik"));
    QVERIFY(QTest::qWaitForWindowActive(agreement));
    QCOMPARE(agreement->windowTitle(), QString("VELDANO - Uw partner in educatieve software"));
    QVERIFY(agreement->isMaximized());

    // The agreement text: the toolkit's own font, regular, in the standard text colour.
    const QFont font = agreement->Text2->font();
    // Compared with the application's own font and palette instead of fixed values, so the check
    // holds under any desktop theme. Only the background colour below is fixed.
    QCOMPARE(font.family(), QApplication::font().family());
    QVERIFY(!font.bold());
    QCOMPARE(agreement->Text2->palette().color(QPalette::Text), QApplication::palette().color(QPalette::Text));
    QCOMPARE(agreement->Text2->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xC0));

    auto* heading = control<QLabel>(agreement, "lblGebruik");
    QCOMPARE(heading->text(), QString("GEBRUIKSOVEREENKOMST"));
    QVERIFY(heading->font().underline() && heading->font().bold());
    // The maker's addresses are plain text, not links.
    for (const char* name : {"Label6", "Label5"}) {
        auto* address = control<QLabel>(agreement, name);
        QCOMPARE(address->textFormat(), Qt::PlainText);
        QVERIFY(!address->openExternalLinks());
    }
    QCOMPARE(control<QLabel>(agreement, "Label6")->text(), QString("veldano@example.org"));
    QCOMPARE(control<QLabel>(agreement, "Label5")->text(), QString("www.example.org/veldano"));
}

// Supplies main() with a QApplication, which widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_InfoScreens)
#include "tst_infoscreens.moc"
