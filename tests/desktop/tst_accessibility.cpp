#include "TestSupport.h"

#include "app/frmEinde.h"
#include "app/frmInleiding.h"
#include "app/frmIntro.h"
#include "app/frmStart.h"
#include "info/frmGebruik.h"
#include "info/frmInfo.h"
#include "info/frmInfo2.h"
#include "kit/Accessibility.h"
#include "kit/ListBox.h"
#include "kit/SimpleComboBox.h"
#include "lesson/frmOrkest4.h"
#include "wordlist/frmHelp.h"
#include "wordlist/frmLijst.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <map>

namespace {

// Every screen, made as the program makes it (the start screen comes from the fixture).
Screen* makeScreen(const QString& name)
{
    static const std::map<QString, std::function<Screen*()>> makers{
        {"frmIntro", [] { return new frmIntro; }},
        {"frmInleiding", [] { return new frmInleiding; }},
        {"frmEinde", [] { return new frmEinde; }},
        {"frmLijst", [] { return new frmLijst; }},
        {"frmHelp", [] { return new frmHelp; }},
        {"frmInfo", [] { return new frmInfo; }},
        {"frmInfo2", [] { return new frmInfo2; }},
        {"frmGebruik", [] { return new frmGebruik; }},
    };
    if (Screen* existing = Screen::find(name))
        return existing;
    const auto maker = makers.find(name);
    Screen* screen = maker != makers.end() ? maker->second() : newLessonScreen(name);
    if (!screen)
        return nullptr;
    // Not the splash: its timer would move on to the next screens.
    if (name != QLatin1String("frmIntro"))
        screen->loadWithoutShowing();
    return screen;
}

// A control of a screen by its name; "cboZoek/edit" and "cboZoek/list" are the combo box's parts,
// "" the screen's window itself.
QWidget* findControl(Screen* screen, const QString& path)
{
    if (path.isEmpty())
        return screen;
    const QStringList parts = path.split(u'/');
    auto* control = screen->findChild<QWidget*>(parts[0]);
    if (parts.size() == 1 || !control)
        return control;
    auto* box = qobject_cast<SimpleComboBox*>(control);
    if (!box)
        return nullptr;
    return parts[1] == QLatin1String("edit") ? static_cast<QWidget*>(box->editField())
                                              : static_cast<QWidget*>(box->list());
}

QString roleName(QAccessible::Role role)
{
    return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role));
}

// Every object that assistive technology reaches from `root`, depth first.
void collect(QAccessibleInterface* root, QList<QAccessibleInterface*>& reached)
{
    reached << root;
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface* child = root->child(i))
            collect(child, reached);
    }
}

QString describe(QAccessibleInterface* iface)
{
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(iface->object() ? iface->object()->objectName() : QStringLiteral("(no object)"),
             roleName(iface->role()), iface->text(QAccessible::Name));
}

const QStringList AllScreens = QStringList{"frmIntro", "frmInleiding", "frmStart", "frmEinde"} + lessonRoad()
                               + QStringList{"frmLijst", "frmHelp", "frmInfo", "frmInfo2", "frmGebruik"};

} // namespace

// What a screen reader finds on every screen: each control by a name and a role, the hidden
// flags not at all; and on the orchestra screen, assistive technology plays the instruments.
class tst_Accessibility : public QObject, private StartScreenFixture {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void everyControlIsReadByItsNameAndRole_data();
    void everyControlIsReadByItsNameAndRole();
    void everyObjectAScreenReaderReachesHasAName_data();
    void everyObjectAScreenReaderReachesHasAName();
    void hiddenFlagsAreNotShownAtAll();
    void nameBoxIsLabelledByItsQuestion();
    void pressActionPlaysTheInstrument_data();
    void pressActionPlaysTheInstrument();
    void decorationsOfferNoAction();
};

void tst_Accessibility::init()
{
    QVERIFY(setUpStartScreen());
}

void tst_Accessibility::cleanup()
{
    tearDownStartScreen();
}

void tst_Accessibility::everyControlIsReadByItsNameAndRole_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    const auto row = [](const char* screen, const char* control, QAccessible::Role role, const QString& name) {
        QTest::addRow("%s %s", screen, *control ? control : "window") << QString(screen) << QString(control) << role << name;
    };
    using R = QAccessible::Role;
    const QString logo = "Het logo van VELDANO: een gele sleutel boven de naam VELDANO";
    const QString cat = "Een kat die naar je zwaait";
    const QString silhouettes = "Silhouetten van een orkest, met de dirigent in het midden";
    const QString green = "MIRALUDE - DEEL 4 - ROZUVURURI";

    row("frmIntro", "", R::Window, green);
    row("frmIntro", "imgVeldano", R::Graphic, logo);
    row("frmIntro", "Label5", R::StaticText, "Rozuvururi");
    row("frmIntro", "lblVersion", R::StaticText, "Versie 2.0");

    row("frmInleiding", "", R::Window, green);
    row("frmInleiding", "Label2", R::StaticText, "EEN KORTE INLEIDING.");
    row("frmInleiding", "Text1", R::EditableText, "EEN KORTE INLEIDING.");
    row("frmInleiding", "cmdEinde", R::PushButton, "Verder");

    row("frmStart", "", R::Window, green);
    row("frmStart", "imgKat", R::Graphic, cat);
    row("frmStart", "txtNaam", R::EditableText, "Dag vriendje. Vul even je naam in.");
    row("frmStart", "cmdAan", R::PushButton, "AAN");
    row("frmStart", "cmdUit", R::PushButton, "UIT");
    row("frmStart", "cmdMenu1", R::PushButton, "Het orkest");
    row("frmStart", "cmdVeldano", R::PushButton, "INFO VELDANO");
    row("frmStart", "cmdEinde", R::PushButton, "Stoppen");
    row("frmStart", "cmdInfo", R::PushButton, "INFO MIRALUDE");

    row("frmEinde", "imgKat", R::Graphic, cat);
    row("frmEinde", "txtNaam2", R::EditableText, "Bedankt,");

    row("frmOrkest1", "Text1", R::EditableText, "ER ZIJN VERSCHILLENDE SOORTEN ORKESTEN :");
    row("frmOrkest1", "Text2", R::EditableText, "Verder met het symfonieorkest");
    row("frmOrkest1", "Image1", R::Graphic, "Muzieknoten die over gekleurde strepen vliegen");
    row("frmOrkest1", "cmdEinde", R::PushButton, "Verder");
    row("frmOrkest1", "cmdLijst", R::PushButton, "WOORDEN- LIJST");

    row("frmOrkest2", "Image1", R::Graphic, "Een symfonieorkest op het podium, in een halve cirkel rond de dirigent");
    row("frmOrkest2", "Image3", R::Graphic, "Het publiek in de zaal, van achteren gezien");
    row("frmOrkest2", "Image9", R::Graphic, "De opstelling van het orkest, met nummers");
    row("frmOrkest2", "Text1", R::EditableText,
        "Een orkest wordt altijd opgesteld in een halve cirkel, de dirigent in het midden. "
        "Lees even de tekst en klik dan op \"Verder\".");

    row("frmOrkest3", "Text1", R::EditableText, "EVEN EEN WOORDJE UITLEG");
    row("frmOrkest3", "Image1", R::Graphic, silhouettes);
    row("frmOrkest3b", "Text1", R::EditableText, "EEN BEETJE GESCHIEDENIS.");
    row("frmOrkest3b", "Image1", R::Graphic, silhouettes);
    row("frmOrkest3c", "Text1", R::EditableText, "EEN BEETJE GESCHIEDENIS.");
    row("frmOrkest3c", "Image1", R::Graphic, silhouettes);
    row("frmOrkest3c", "cmdLijst", R::PushButton, "WOORDEN- LIJST");

    row("frmOrkest4a", "Image9", R::Graphic,
        "De opstelling van het orkest in een halve cirkel, met de nummers van de groepen");
    row("frmOrkest4a", "Image1", R::Graphic, "Twee handen die piano spelen");
    row("frmOrkest4a", "Label9", R::StaticText, "1. de dirigent als leider van de groepen");

    row("frmOrkest4", "cmdEinde", R::PushButton, "Sluiten");
    row("frmOrkest4", "Image9", R::Graphic, "De opstelling van het orkest");
    row("frmOrkest4", "lblInstrument", R::StaticText, "enkele instrumenten");
    for (const Instrument& instrument : Instrumenten) {
        const bool conductor = QLatin1String(instrument.picture) == QLatin1String("picdirigent");
        row("frmOrkest4", instrument.picture, R::PushButton, conductor ? "de dirigent" : instrument.caption);
    }

    row("frmLijst", "cboZoek", R::ComboBox, "Woorden");
    row("frmLijst", "cboZoek/edit", R::EditableText, "Tik enkele beginletters in als je het woord niet ziet.");
    row("frmLijst", "cboZoek/list", R::List, "Woorden");
    row("frmLijst", "cmdZoek", R::PushButton, "ZOEKEN");
    row("frmLijst", "txtZoek1", R::EditableText, "Betekenis");
    row("frmLijst", "lstKolom2", R::List, "Betekenissen");
    row("frmLijst", "Image2", R::Graphic, "Een stapel boeken");
    row("frmLijst", "Image1", R::Graphic, "Een houten ledenpop die op een zwart blok zit na te denken");
    row("frmLijst", "cmdMediaPlayer", R::PushButton, "MUZIEK AAN/UIT");
    row("frmLijst", "cmdHelp", R::PushButton, "HELP MIJ");
    row("frmLijst", "cmdEinde", R::PushButton, "Sluiten");

    row("frmHelp", "", R::Window, "Hulp bij het gebruik van : OPZOEKEN - MIRALUDE - DEEL 4 - ROZUVURURI");
    row("frmHelp", "Text1", R::EditableText, "Hulp bij het gebruik van : OPZOEKEN");
    row("frmHelp", "cmdEinde", R::PushButton, "Sluiten");

    row("frmInfo", "Text1", R::EditableText, "Uitleg over het programma");
    row("frmInfo", "Command1", R::PushButton, "DOELSTELLINGEN");
    row("frmInfo", "cmdEinde", R::PushButton, "Sluiten");
    row("frmInfo2", "Text1", R::EditableText, "DOELSTELLINGEN");
    row("frmInfo2", "cmdEinde", R::PushButton, "Sluiten");

    row("frmGebruik", "", R::Window, "VELDANO - Uw partner in educatieve software");
    row("frmGebruik", "imgVeldano", R::Graphic, logo);
    row("frmGebruik", "Label6", R::StaticText, "veldano@example.org");
    row("frmGebruik", "Text2", R::EditableText, "GEBRUIKSOVEREENKOMST");
    row("frmGebruik", "cmdSluit", R::PushButton, "Ik heb de overeenkomst gelezen en ga akkoord");
}

void tst_Accessibility::everyControlIsReadByItsNameAndRole()
{
    QFETCH(QString, screen);
    QFETCH(QString, control);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    Screen* shown = makeScreen(screen);
    QVERIFY(shown);
    QWidget* widget = findControl(shown, control);
    QVERIFY2(widget, qPrintable(control));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(iface);
    QCOMPARE(roleName(iface->role()), roleName(role));
    QCOMPARE(iface->text(QAccessible::Name), name);
}

void tst_Accessibility::everyObjectAScreenReaderReachesHasAName_data()
{
    QTest::addColumn<QString>("screen");
    for (const QString& screen : AllScreens)
        QTest::newRow(qPrintable(screen)) << screen;
}

void tst_Accessibility::everyObjectAScreenReaderReachesHasAName()
{
    QFETCH(QString, screen);
    Screen* shown = makeScreen(screen);
    QVERIFY(shown);
    QList<QAccessibleInterface*> reached;
    collect(QAccessible::queryAccessibleInterface(shown), reached);

    // Only what holds the controls may go without a name: a screen reader passes over it.
    const QList<QAccessible::Role> holders{QAccessible::Client, QAccessible::Border, QAccessible::Grouping,
                                           QAccessible::ScrollBar};
    QStringList nameless;
    for (QAccessibleInterface* iface : reached) {
        if (!holders.contains(iface->role()) && iface->text(QAccessible::Name).trimmed().isEmpty())
            nameless << describe(iface);
    }
    QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(QStringLiteral("; "))));

    // Every control of the screen is reached, but for the concealed flags.
    QList<QObject*> reachedObjects;
    for (QAccessibleInterface* iface : reached)
        reachedObjects << iface->object();
    QStringList missing;
    for (QWidget* control : shown->findChildren<QWidget*>()) {
        const bool isControl = qobject_cast<Label*>(control) || qobject_cast<Picture*>(control)
                            || qobject_cast<Button*>(control) || qobject_cast<QLineEdit*>(control)
                            || qobject_cast<TextArea*>(control) || qobject_cast<ListBox*>(control)
                            || qobject_cast<SimpleComboBox*>(control) || qobject_cast<Frame*>(control);
        if (isControl && !Accessibility::isConcealed(control) && !reachedObjects.contains(control))
            missing << control->objectName();
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
}

void tst_Accessibility::hiddenFlagsAreNotShownAtAll()
{
    Screen* orkest = makeScreen(QStringLiteral("frmOrkest4"));
    const QList<QPair<Screen*, const char*>> flags{{start_, "txtMuziek"}, {start_, "txtLijst"}, {start_, "txtHelp"},
                                                   {start_, "txtInfo"}, {orkest, "txtGeluid"}};
    for (const auto& [screen, name] : flags) {
        QList<QAccessibleInterface*> reached;
        collect(QAccessible::queryAccessibleInterface(screen), reached);
        QWidget* flag = control<QWidget>(screen, name);
        QVERIFY2(flag, name);
        for (QAccessibleInterface* iface : reached)
            QVERIFY2(iface->object() != flag, name);
        // Nor is it a child of what holds it.
        QAccessibleInterface* holder = QAccessible::queryAccessibleInterface(flag->parentWidget());
        QCOMPARE(holder->indexOfChild(QAccessible::queryAccessibleInterface(flag)), -1);
    }
}

void tst_Accessibility::nameBoxIsLabelledByItsQuestion()
{
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(control<TextBox>(start_, "txtNaam"));
    const auto labels = box->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first().first->object()->objectName(), QString("lblNaam"));
}

void tst_Accessibility::pressActionPlaysTheInstrument_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("sample");
    for (const Instrument& instrument : Instrumenten)
        QTest::newRow(instrument.picture) << instrument.picture << instrument.caption << instrument.sample;
}

void tst_Accessibility::pressActionPlaysTheInstrument()
{
    QFETCH(QString, picture);
    QFETCH(QString, caption);
    QFETCH(QString, sample);
    auto* orkest = static_cast<frmOrkest4*>(makeScreen(QStringLiteral("frmOrkest4")));
    orkest->showScreen();
    QVERIFY(QTest::qWaitForWindowActive(orkest));
    QWidget* focusBefore = QApplication::focusWidget();
    auto* target = control<Picture>(orkest, qPrintable(picture));
    QVERIFY(target);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(target);
    QAccessibleActionInterface* actions = iface->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    QVERIFY(!iface->state().focusable);
    log_.clear();

    actions->doAction(QAccessibleActionInterface::pressAction());

    QVERIFY(log_.commands().contains("MediaPlayer2.FileName " + data_->programPath(sample)));
    QCOMPARE(log_.commands().last(), QString("MediaPlayer2.Play"));
    QCOMPARE(orkest->lblInstrument->text(), caption);
    // The label tells assistive technology of its new name itself; that a screen reader hears it
    // is seen over AT-SPI (atspi_check.py), as the offscreen platform passes no event on.
    QCOMPARE(QAccessible::queryAccessibleInterface(orkest->lblInstrument)->text(QAccessible::Name), caption);
    // The picture did not take the keyboard focus.
    QCOMPARE(QApplication::focusWidget(), focusBefore);
    QVERIFY(!target->hasFocus());
}

void tst_Accessibility::decorationsOfferNoAction()
{
    Screen* orkest = makeScreen(QStringLiteral("frmOrkest4"));
    for (const char* name : {"Image9"}) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control<Picture>(orkest, name));
        QVERIFY(iface->actionInterface()->actionNames().isEmpty());
    }
    QAccessibleInterface* cat = QAccessible::queryAccessibleInterface(control<Picture>(start_, "imgKat"));
    QVERIFY(cat->actionInterface()->actionNames().isEmpty());
    log_.clear();
    cat->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(log_.commands().isEmpty());
}

QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
