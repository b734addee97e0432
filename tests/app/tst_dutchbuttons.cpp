#include "TestSupport.h"

#include "kit/MessageBoxes.h"
#include "app/ProgramNames.h"
#include "kit/Program.h"

#include <QApplication>
#include <QTest>

// On a Dutch desktop the message boxes' standard buttons speak Dutch.
class tst_DutchButtons : public QObject {
    Q_OBJECT
private slots:
    void yesAndNoReadJaAndNee();
    void okStaysOk();
};

void tst_DutchButtons::yesAndNoReadJaAndNee()
{
    MessageBoxAnswer seen;
    answerNextMessageBox(Qt::Key_Return, &seen);
    QVERIFY(askYesNo(nullptr, "Ben je zeker dat je wil stoppen ?", "Spijtig - berichtje"));
    QVERIFY(seen.seen);
    QCOMPARE(seen.buttons, (QStringList{"&Ja", "&Nee"}));
}

void tst_DutchButtons::okStaysOk()
{
    MessageBoxAnswer seen;
    answerNextMessageBox(Qt::Key_Return, &seen);
    tell(nullptr, "Sorry vriendje !", ApplicationTitle);
    QCOMPARE(seen.title, QString("Miralude2"));
    QCOMPARE(seen.buttons, QStringList{"OK"});
}

int main(int argc, char* argv[])
{
    // The system's language as a Dutch desktop sets it.
    qputenv("LC_ALL", "nl_BE.UTF-8");
    qputenv("LANG", "nl_BE.UTF-8");
    qputenv("LANGUAGE", "nl_BE:nl");
    QApplication app(argc, argv);
    Program::install(app, ProgramNames);
    tst_DutchButtons test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dutchbuttons.moc"
