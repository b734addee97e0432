#include "TestSupport.h"

#include "app/frmStart.h"
#include "app/Muziek.h"
#include "sound/AudioEngine.h"

#include <QDir>
#include <QTest>

// The background music: its start with the start screen, the music flag and its two buttons.
class tst_Muziek : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void wisselMuziekFollowsTheFlagAndThePlayState_data();
    void wisselMuziekFollowsTheFlagAndThePlayState();
    void startMuziekPlaysOnlyTheTrackStoredUnderItsExactName_data();
    void startMuziekPlaysOnlyTheTrackStoredUnderItsExactName();
    void uitThenAanStopsAndStartsTheMusic_data();
    void uitThenAanStopsAndStartsTheMusic();
    void buttonsStillSwapWhenTheFirstTrackIsMissing();
    void backgroundMusicPlaysOnUntilStopped();

private:
    PlayerLog log_;
    std::unique_ptr<DataFolder> data_;
};

void tst_Muziek::init()
{
    log_ = {};
    recordPlayersInto(log_);
    data_ = std::make_unique<DataFolder>();
}

void tst_Muziek::cleanup()
{
    closeAllScreens();
    data_.reset();
}

void tst_Muziek::wisselMuziekFollowsTheFlagAndThePlayState_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<QStringList>("calls");
    const QString read = "MediaPlayer1.PlayState ";
    QTest::newRow("off") << "2" << QList<int>{} << QStringList{"MediaPlayer1.Stop"};
    QTest::newRow("flag empty counts as off") << "" << QList<int>{} << QStringList{"MediaPlayer1.Stop"};
    QTest::newRow("flag ' 1' counts as off") << " 1" << QList<int>{} << QStringList{"MediaPlayer1.Stop"};
    QTest::newRow("on, playing") << "1" << QList<int>{2} << QStringList{read + "2", "MediaPlayer1.Stop"};
    QTest::newRow("on, stopped") << "1" << QList<int>{0, 0} << QStringList{read + "0", read + "0", "MediaPlayer1.Play"};
    QTest::newRow("on, other state then stopped") << "1" << QList<int>{1, 0} << QStringList{read + "1", read + "0", "MediaPlayer1.Play"};
    QTest::newRow("on, changed between readings") << "1" << QList<int>{0, 2} << QStringList{read + "0", read + "2"};
    QTest::newRow("on, neither state") << "1" << QList<int>{3, 3} << QStringList{read + "3", read + "3"};
}

void tst_Muziek::wisselMuziekFollowsTheFlagAndThePlayState()
{
    QFETCH(QString, flag);
    QFETCH(QList<int>, states);
    QFETCH(QStringList, calls);
    auto* start = showStartScreen();
    start->txtMuziek->setText(flag);
    log_.clear();
    log_.scriptedStates.assign(states.begin(), states.end());

    Muziek::WisselMuziek();

    QCOMPARE(log_.calls, calls);
    QVERIFY(log_.scriptedStates.empty());
}

void tst_Muziek::startMuziekPlaysOnlyTheTrackStoredUnderItsExactName_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("plays");
    QTest::newRow("present") << "Geluid/radetsky.mid" << true;
    QTest::newRow("folder in capitals") << "GELUID/radetsky.mid" << true;
    QTest::newRow("file in other case") << "Geluid/Radetsky.mid" << false;
    QTest::newRow("missing") << "" << false;
}

void tst_Muziek::startMuziekPlaysOnlyTheTrackStoredUnderItsExactName()
{
    QFETCH(QString, stored);
    QFETCH(bool, plays);
    data_->remove("Geluid/radetsky.mid");
    if (stored.startsWith("GELUID/"))
        QVERIFY(QDir(data_->path()).rename("Geluid", "GELUID"));
    if (!stored.isEmpty())
        data_->addMidi(stored);

    auto* start = showStartScreen();

    QCOMPARE(start->txtMuziek->text(), QString("1"));
    if (plays) {
        QCOMPARE(log_.commands(), (QStringList{"MediaPlayer1.FileName " + data_->programPath("\\Geluid\\radetsky.mid"),
                                               "MediaPlayer1.Play"}));
        QTRY_COMPARE(start->MediaPlayer1->PlayState(), 2);
    } else {
        QVERIFY(log_.commands().isEmpty());
    }
    QVERIFY(control<Button>(start, "cmdUit")->isVisible() && control<Button>(start, "cmdUit")->isEnabled());
    QVERIFY(!control<Button>(start, "cmdAan")->isVisible() && !control<Button>(start, "cmdAan")->isEnabled());
}

void tst_Muziek::uitThenAanStopsAndStartsTheMusic_data()
{
    QTest::addColumn<bool>("withAccessKeys");
    QTest::newRow("clicks") << false;
    QTest::newRow("Alt+U, Alt+A") << true;
}

void tst_Muziek::uitThenAanStopsAndStartsTheMusic()
{
    QFETCH(bool, withAccessKeys);
    auto* start = showStartScreen();
    QVERIFY(QTest::qWaitForWindowActive(start));
    QTRY_COMPARE(start->MediaPlayer1->PlayState(), 2);
    log_.clear();

    if (withAccessKeys)
        pressAlt(start, 'u');
    else
        click(control<Button>(start, "cmdUit"));
    QTRY_COMPARE(start->txtMuziek->text(), QString("2"));
    QVERIFY(!control<Button>(start, "cmdUit")->isVisible() && !control<Button>(start, "cmdUit")->isEnabled());
    QVERIFY(control<Button>(start, "cmdAan")->isVisible() && control<Button>(start, "cmdAan")->isEnabled());
    QCOMPARE(log_.commands(), QStringList{"MediaPlayer1.Stop"});
    QCOMPARE(start->MediaPlayer1->PlayState(), 0);

    log_.clear();
    if (withAccessKeys)
        pressAlt(start, 'a');
    else
        click(control<Button>(start, "cmdAan"));
    QTRY_COMPARE(start->txtMuziek->text(), QString("1"));
    QVERIFY(control<Button>(start, "cmdUit")->isVisible() && control<Button>(start, "cmdUit")->isEnabled());
    QVERIFY(!control<Button>(start, "cmdAan")->isVisible() && !control<Button>(start, "cmdAan")->isEnabled());
    QCOMPARE(log_.commands(), QStringList{"MediaPlayer1.Play"});
    QTRY_COMPARE(start->MediaPlayer1->PlayState(), 2);
}

void tst_Muziek::buttonsStillSwapWhenTheFirstTrackIsMissing()
{
    data_->remove("Geluid/radetsky.mid");
    auto* start = showStartScreen();
    click(control<Button>(start, "cmdUit"));
    QCOMPARE(start->txtMuziek->text(), QString("2"));
    QVERIFY(control<Button>(start, "cmdAan")->isVisible());
    click(control<Button>(start, "cmdAan"));
    QCOMPARE(start->txtMuziek->text(), QString("1"));
    QVERIFY(control<Button>(start, "cmdUit")->isVisible());
    // Play on a player that has no file stays silent.
    QCOMPARE(start->MediaPlayer1->PlayState(), 0);
}

// The information text promises music that goes on playing: the track repeats until "&UIT".
void tst_Muziek::backgroundMusicPlaysOnUntilStopped()
{
    // A track of an eighth of a second (one note, 24 ticks at 96 a quarter): ten passes would
    // be over after 1.25 s.
    data_->addFile("Geluid/radetsky.mid", QByteArray::fromHex("4d546864" "00000006" "0000" "0001" "0060"
                                                              "4d54726b" "0000000c" "00903c64" "18803c00" "00ff2f00"));
    auto* start = showStartScreen();
    QTRY_COMPARE(start->MediaPlayer1->PlayState(), 2);
    // Two seconds of the output's own time, however long the test takes to see them.
    sound::Mixer& mixer = sound::AudioEngine::instance().mixer();
    const std::uint64_t playing = mixer.framesMixed();
    QTRY_VERIFY_WITH_TIMEOUT(mixer.framesMixed() > playing + 2 * std::uint64_t(mixer.sampleRate()), 60000);
    QCOMPARE(start->MediaPlayer1->PlayState(), 2);
    click(control<Button>(start, "cmdUit"));
    QCOMPARE(start->MediaPlayer1->PlayState(), 0);
}

QTEST_MAIN(tst_Muziek)
#include "tst_muziek.moc"
