#include "SoundFixtures.h"
#include "TestSupport.h"

#include "app/frmStart.h"
#include "app/Muziek.h"
#include "sound/AudioEngine.h"
#include "sound/Loader.h"
#include "sound/Mixer.h"

#include <QDir>
#include <QTest>

namespace {

// The loudest sample of the mix over the next `seconds` of the output's own time, from the moment
// every file set so far is ready to sound. A player of silence keeps the output running meanwhile,
// so that quiet is mixed too (with nothing to play the output rests).
float loudestHeard(const DataFolder& data, double seconds)
{
    sound::AudioEngine& engine = sound::AudioEngine::instance();
    sound::Mixer& mixer = engine.mixer();
    const QString silence = data.path() + QStringLiteral("/silence.wav");
    fixtures::writeWav(silence, std::vector<float>(mixer.sampleRate() / 10 * 2, 0.0f), 2, mixer.sampleRate());
    MediaPlayer keepsTheOutputRunning;
    keepsTheOutputRunning.setPlayCount(0);
    keepsTheOutputRunning.setFileName(silence);
    keepsTheOutputRunning.Play();
    engine.loader().waitUntilIdle();

    const auto frames = static_cast<std::uint64_t>(seconds * mixer.sampleRate());
    mixer.startCapture(frames + 4096);
    const std::uint64_t from = mixer.framesMixed();
    [[maybe_unused]] const bool mixed = QTest::qWaitFor([&] { return mixer.framesMixed() >= from + frames; }, 60000);
    const sound::Mixer::Capture capture = mixer.takeCapture();
    return fixtures::peak(capture.stereo.data(), capture.stereo.size());
}

} // namespace

// The background music: its start with the start screen, the music flag and its two buttons.
class tst_Muziek : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void wisselMuziekFollowsTheFlagAndTheMusic_data();
    void wisselMuziekFollowsTheFlagAndTheMusic();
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

// With the flag on, the music that plays stops and the music that is stopped starts; any flag
// text but exactly "1" is off, and the music stops. What the player is told, and what the mix
// then holds.
void tst_Muziek::wisselMuziekFollowsTheFlagAndTheMusic_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<bool>("playingBefore");
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("heard");
    QTest::newRow("on, playing: it stops") << "1" << true << "MediaPlayer1.Stop" << false;
    QTest::newRow("on, stopped: it starts") << "1" << false << "MediaPlayer1.Play" << true;
    QTest::newRow("off, playing") << "2" << true << "MediaPlayer1.Stop" << false;
    QTest::newRow("off, stopped") << "2" << false << "MediaPlayer1.Stop" << false;
    QTest::newRow("flag empty counts as off") << "" << true << "MediaPlayer1.Stop" << false;
    QTest::newRow("flag ' 1' counts as off") << " 1" << true << "MediaPlayer1.Stop" << false;
}

void tst_Muziek::wisselMuziekFollowsTheFlagAndTheMusic()
{
    QFETCH(QString, flag);
    QFETCH(bool, playingBefore);
    QFETCH(QString, call);
    QFETCH(bool, heard);
    auto* start = showStartScreen();
    QTRY_COMPARE(start->MediaPlayer1->PlayState(), 2);
    if (!playingBefore)
        start->MediaPlayer1->Stop();
    start->txtMuziek->setText(flag);
    log_.clear();

    Muziek::WisselMuziek();

    QCOMPARE(log_.commands(), QStringList{call});
    QCOMPARE(start->MediaPlayer1->PlayState(), heard ? 2 : 0);
    const float loudest = loudestHeard(*data_, 0.5);
    if (heard)
        QVERIFY2(loudest > 0.001f, qPrintable(QString::number(loudest)));
    else
        QCOMPARE(loudest, 0.0f);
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
