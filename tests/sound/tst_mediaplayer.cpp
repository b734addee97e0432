#include "HeldLoader.h"
#include "LoggedLines.h"
#include "SoundFixtures.h"
#include "sound/AudioEngine.h"
#include "sound/whole/WholeFile.h"
#include "sound/MediaPlayer.h"
#include "sound/Stream.h"
#include "sound/Voice.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

using fixtures::MidiTrack;

namespace {

constexpr int kPlaying = 2;
constexpr int kStopped = 0;

sound::Mixer& mixer()
{
    return sound::AudioEngine::instance().mixer();
}

int outputRate()
{
    return mixer().sampleRate();
}

// Blocks until the engine's loader thread has prepared every file set so far.
void waitUntilPrepared()
{
    sound::AudioEngine::instance().loader().waitUntilIdle();
}

std::vector<float> decoded(const QString& path)
{
    std::optional<std::vector<float>> stereo = decodeWholeFile(path, outputRate());
    if (!stereo)
        qFatal("cannot decode the fixture %s", qPrintable(path));
    return *stereo;
}

float gainOf(int volume)
{
    return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

// Index of the first frame from `from` on that is not silent; the size when there is none.
std::size_t firstSounding(const std::vector<float>& stereo, std::size_t from = 0)
{
    for (std::size_t frame = from; frame < stereo.size() / 2; ++frame) {
        if (stereo[2 * frame] != 0 || stereo[2 * frame + 1] != 0)
            return frame;
    }
    return stereo.size() / 2;
}

bool silentFrom(const std::vector<float>& stereo, std::size_t frame)
{
    return firstSounding(stereo, frame) == stereo.size() / 2;
}

float peakOfFrames(const std::vector<float>& stereo, std::size_t from, std::size_t to)
{
    return fixtures::peak(stereo.data() + 2 * from, 2 * (to - from));
}

// Compares `count` frames of the capture from `at` with `gain` times `expected`, repeated.
QString differenceFromRepeats(const std::vector<float>& capture, std::size_t at, const std::vector<float>& expected,
                              int repeats, float gain)
{
    const std::size_t frames = expected.size() / 2;
    if (capture.size() / 2 < at + repeats * frames)
        return QStringLiteral("the capture ends too early");
    for (std::size_t i = 0; i < 2 * repeats * frames; ++i) {
        if (capture[2 * at + i] != gain * expected[i % expected.size()])
            return QStringLiteral("frame %1 differs").arg(i / 2);
    }
    return {};
}

// Compares the first fifth of a second of `once` with the capture from its first sounding frame.
QString differenceFromTheBeginning(const std::vector<float>& capture, const std::vector<float>& once, int rate)
{
    const std::size_t start = firstSounding(capture) - firstSounding(once);
    const std::vector<float> beginning(once.begin(), once.begin() + 2 * (rate / 5));
    return differenceFromRepeats(capture, start, beginning, 1, 1.0f);
}

// Where the first sounding frames of `once` begin in the capture, the frames before them
// included; the capture's size when they are not there.
std::size_t whereItBegins(const std::vector<float>& capture, const std::vector<float>& once)
{
    const std::size_t lead = firstSounding(once);
    const std::size_t frames = std::min<std::size_t>(64, once.size() / 2 - lead);
    const auto first = once.begin() + 2 * std::ptrdiff_t(lead);
    for (std::size_t at = 0; at + frames <= capture.size() / 2; ++at) {
        if (std::equal(first, first + 2 * std::ptrdiff_t(frames), capture.begin() + 2 * std::ptrdiff_t(at)))
            return at >= lead ? at : capture.size() / 2;
    }
    return capture.size() / 2;
}

// Waits until `frames` more frames have been mixed: the output's own time, however long this
// thread takes to see it.
bool waitForFramesMixed(std::uint64_t frames)
{
    const std::uint64_t from = mixer().framesMixed();
    return QTest::qWaitFor([&] { return mixer().framesMixed() >= from + frames; }, 60000);
}

// Keeps the output running with a silent sound, so that a capture shows silence rather than
// nothing: with nothing to play, the output rests and mixes nothing.
class OutputKeptRunning {
public:
    explicit OutputKeptRunning(const QString& silence)
    {
        player_.setPlayCount(0);
        player_.setFileName(silence);
        player_.Play();
    }

private:
    MediaPlayer player_;
};

enum class Ending { Stop, NewFileName, Destroyed };
enum class Order { SetBoth, PlayEach };

// What stands under a sound file's name when a player tries it.
enum class Content { Good, Broken, Missing, Pipe, Folder };

void put(Content content, const QString& path, const QString& good)
{
    using fixtures::Entry;
    switch (content) {
    case Content::Good: fixtures::putEntry(path, Entry::File, fixtures::bytesOf(good)); break;
    case Content::Broken: fixtures::putEntry(path, Entry::File, fixtures::kNotMusic); break;
    case Content::Missing: fixtures::putEntry(path, Entry::Nothing); break;
    case Content::Pipe: fixtures::putEntry(path, Entry::Pipe); break;
    case Content::Folder: fixtures::putEntry(path, Entry::Folder); break;
    }
}

// One try: the content, whether the file name is set again before the Play, and the reason the
// log gives at this try, or nothing when it says nothing.
struct Try {
    Content content;
    bool newName;
    QString told;
};

using namespace std::chrono_literals;

} // namespace

class TestMediaPlayer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void playsTheFilePlayCountTimesInARow_data();
    void playsTheFilePlayCountTimesInARow();
    void playCountZeroPlaysOnUntilStop_data();
    void playCountZeroPlaysOnUntilStop();
    void soundEndsAtOnce_data();
    void soundEndsAtOnce();
    void playStateFollowsTheSound_data();
    void playStateFollowsTheSound();
    void playAfterStopStartsFromTheBeginning();
    void lowerVolumeIsTwoDecibelsDown();
    void playersSoundTogether();
    void brokenFileLeavesThePlayerSilent_data();
    void brokenFileLeavesThePlayerSilent();

    // The file is prepared on the loader thread while the caller goes on.
    void playRightAfterTheFileNameStartsFromTheBeginning_data();
    void playRightAfterTheFileNameStartsFromTheBeginning();
    void stopCancelsAPlayThatWaitsForItsFile_data();
    void stopCancelsAPlayThatWaitsForItsFile();
    void onlyTheLatestFileSounds_data();
    void onlyTheLatestFileSounds();
    void destroyingAPlayerWhileItsFileIsPreparedIsSafe_data();
    void destroyingAPlayerWhileItsFileIsPreparedIsSafe();
    void aNewerFileStopsTheLongPreparationOfTheOldOne();

    // A file that could not be played is tried again at the next play.
    void aFileThatFailedIsReadAgainAtTheNextPlay_data();
    void aFileThatFailedIsReadAgainAtTheNextPlay();
    void aPipeInAFilesPlaceIsRefusedWhereTheLoaderOpensIt_data();
    void aPipeInAFilesPlaceIsRefusedWhereTheLoaderOpensIt();
    void aSampleReplacedByAPipeWhileItPlaysPlaysOnAsItWas();

private:
    QString path(const char* name) const { return dir_.filePath(QLatin1String(name)); }

    QTemporaryDir dir_;
};

void TestMediaPlayer::initTestCase()
{
    QVERIFY(dir_.isValid());
    QVERIFY(sound::AudioEngine::instance().hasDevice());
    const int rate = outputRate();
    // A sample at half the output's rate (resampled), an MP3, a long tone, a click.
    fixtures::writeWav(path("short.wav"), fixtures::sine(rate / 2 / 5, 1, rate / 2, 440, 0.5f), 1, rate / 2);
    fixtures::writeMp3(path("short.mp3"), fixtures::sine(rate / 4, 2, rate, 660, 0.4f), 2, rate);
    fixtures::writeWav(path("long.wav"), fixtures::sine(3 * rate, 2, rate, 330, 0.4f), 2, rate);
    fixtures::writeWav(path("tick.wav"), fixtures::sine(rate / 40, 2, rate, 880, 0.3f), 2, rate);
    fixtures::writeWav(path("other.wav"), fixtures::sine(rate, 1, rate, 550, 0.3f), 1, rate);
    fixtures::writeWav(path("silence.wav"), std::vector<float>(rate / 10), 1, rate);
    // Large samples, which take the loader some tens of milliseconds: an MP3 of ten seconds and
    // a WAV of twenty seconds at half the output's rate.
    fixtures::writeMp3(path("large.mp3"), fixtures::sine(10 * rate, 2, rate, 440, 0.4f), 2, rate);
    fixtures::writeWav(path("large.wav"), fixtures::sine(20 * rate / 2, 1, rate / 2, 523, 0.4f), 1, rate / 2);
    // Strings held for ten seconds; a little piano piece of half a second.
    fixtures::writeBytes(path("held.mid"),
                         fixtures::midiFile(0, 480, {MidiTrack().program(0, 0, 48).noteOn(0, 0, 57, 110).noteOff(9600, 0, 57).chunk()}));
    fixtures::writeBytes(path("short.mid"), fixtures::midiFile(0, 480, {MidiTrack()
                                                                            .noteOn(0, 0, 72, 100).noteOff(240, 0, 72)
                                                                            .noteOn(0, 0, 76, 100).noteOff(240, 0, 76)
                                                                            .chunk()}));
}

void TestMediaPlayer::playsTheFilePlayCountTimesInARow_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("storedPlayCount");
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("playCount");
    QTest::addColumn<bool>("countBeforeFile");

    QTest::newRow("resampled wav, twice") << path("short.wav") << 1 << 0 << 2 << false;
    QTest::newRow("mp3, twice") << path("short.mp3") << 1 << 0 << 2 << false;
    QTest::newRow("wav, once") << path("short.wav") << 2 << 0 << 1 << false;
    QTest::newRow("mp3, twice, counted before the file name") << path("short.mp3") << 1 << 0 << 2 << true;
    // The background player's stored state: ten times, 2 dB down.
    QTest::newRow("background player") << path("tick.wav") << 10 << -200 << 0 << false;
}

void TestMediaPlayer::playsTheFilePlayCountTimesInARow()
{
    QFETCH(QString, file);
    QFETCH(int, storedPlayCount);
    QFETCH(int, volume);
    QFETCH(int, playCount);
    QFETCH(bool, countBeforeFile);

    MediaPlayer player({storedPlayCount, volume});
    if (countBeforeFile)
        player.setPlayCount(playCount);
    player.setFileName(file);
    if (playCount > 0 && !countBeforeFile)
        player.setPlayCount(playCount);
    const int passes = playCount > 0 ? playCount : storedPlayCount;
    const std::vector<float> once = decoded(file);
    waitUntilPrepared();

    mixer().startCapture(passes * once.size() / 2 + outputRate());
    player.Play();
    QCOMPARE(player.PlayState(), kPlaying);
    QTRY_COMPARE_WITH_TIMEOUT(player.PlayState(), kStopped, 60000);
    const std::uint64_t stoppedBy = mixer().framesMixed();
    QVERIFY(waitForFramesMixed(2 * sound::AudioEngine::instance().periodFrames()));
    const sound::Mixer::Capture capture = mixer().takeCapture();

    const std::size_t start = firstSounding(capture.stereo) - firstSounding(once);
    const QString difference = differenceFromRepeats(capture.stereo, start, once, passes, gainOf(volume));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    const std::size_t end = start + passes * once.size() / 2;
    QVERIFY2(silentFrom(capture.stereo, end), "nothing after the last pass");
    // It reads stopped while the period that holds the last pass's end is mixed, before that
    // period is counted: the count may lag by that one period.
    QVERIFY2(stoppedBy + sound::AudioEngine::instance().periodFrames() - capture.firstFrame >= end,
             "the player was playing until its last pass ended");
}

void TestMediaPlayer::playCountZeroPlaysOnUntilStop_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("stored");
    // The background player's stored state: over and over, 2 dB down.
    QTest::newRow("wav, stored play count 0") << path("tick.wav") << true;
    QTest::newRow("mp3, play count set to 0") << path("short.mp3") << false;
}

void TestMediaPlayer::playCountZeroPlaysOnUntilStop()
{
    QFETCH(QString, file);
    QFETCH(bool, stored);

    MediaPlayer player(stored ? MediaPlayer::StoredState{0, -200} : MediaPlayer::StoredState{1, -200});
    if (!stored)
        player.setPlayCount(0);
    player.setFileName(file);
    const std::vector<float> once = decoded(file);
    const int passes = 12;
    waitUntilPrepared();

    mixer().startCapture((passes + 4) * once.size() / 2 + outputRate());
    const std::uint64_t playedAt = mixer().framesMixed();
    player.Play();
    // Well past the passes the capture is compared with: still playing.
    const std::uint64_t enough = playedAt + (passes + 2) * once.size() / 2 + outputRate() / 5;
    QTRY_VERIFY_WITH_TIMEOUT(mixer().framesMixed() > enough, 60000);
    QCOMPARE(player.PlayState(), kPlaying);
    player.Stop();
    QCOMPARE(player.PlayState(), kStopped);
    const sound::Mixer::Capture capture = mixer().takeCapture();

    // Pass after pass without a gap.
    const std::size_t start = firstSounding(capture.stereo) - firstSounding(once);
    const QString difference = differenceFromRepeats(capture.stereo, start, once, passes, gainOf(-200));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestMediaPlayer::soundEndsAtOnce_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Ending>("ending");

    QTest::newRow("wav, Stop") << path("long.wav") << Ending::Stop;
    QTest::newRow("wav, new file name") << path("long.wav") << Ending::NewFileName;
    QTest::newRow("wav, player destroyed") << path("long.wav") << Ending::Destroyed;
    QTest::newRow("held MIDI note, Stop") << path("held.mid") << Ending::Stop;
    QTest::newRow("held MIDI note, new file name") << path("held.mid") << Ending::NewFileName;
    QTest::newRow("held MIDI note, player destroyed") << path("held.mid") << Ending::Destroyed;
}

void TestMediaPlayer::soundEndsAtOnce()
{
    QFETCH(QString, file);
    QFETCH(Ending, ending);

    auto player = std::make_unique<MediaPlayer>();
    player->setFileName(file);
    player->Play();
    waitUntilPrepared();
    mixer().startCapture(30 * outputRate());
    QVERIFY(waitForFramesMixed(4 * outputRate() / 10)); // past the strings' attack

    const std::uint64_t before = mixer().framesMixed();
    switch (ending) {
    case Ending::Stop:
        player->Stop();
        break;
    case Ending::NewFileName:
        player->setFileName(path("other.wav"));
        break;
    case Ending::Destroyed:
        player.reset();
        break;
    }
    const std::uint64_t after = mixer().framesMixed();
    if (player)
        QCOMPARE(player->PlayState(), kStopped);
    QVERIFY(waitForFramesMixed(2 * sound::AudioEngine::instance().periodFrames()));
    const sound::Mixer::Capture capture = mixer().takeCapture();

    // Sounding in the last period mixed before the call, silent from the first mixed after it.
    const std::size_t lastBefore = before - capture.firstFrame;
    const std::size_t firstAfter = after - capture.firstFrame;
    const std::size_t period = sound::AudioEngine::instance().periodFrames();
    QVERIFY2(lastBefore >= period && capture.stereo.size() / 2 >= lastBefore, "the capture holds the period before");
    QVERIFY2(peakOfFrames(capture.stereo, lastBefore - period, lastBefore) > 0.01f, "sounding just before");
    QVERIFY2(silentFrom(capture.stereo, firstAfter), "silent at once");
    QVERIFY(capture.stereo.size() / 2 > firstAfter + period);
}

void TestMediaPlayer::playStateFollowsTheSound_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("wav") << path("short.wav");
    QTest::newRow("mp3") << path("short.mp3");
    QTest::newRow("mid") << path("short.mid");
}

void TestMediaPlayer::playStateFollowsTheSound()
{
    QFETCH(QString, file);

    MediaPlayer player;
    QCOMPARE(player.PlayState(), kStopped);
    player.setFileName(file);
    QCOMPARE(player.PlayState(), kStopped);

    mixer().startCapture(60 * outputRate());
    player.Play();
    QCOMPARE(player.PlayState(), kPlaying);
    // Looks at the state until it says stopped, each between two readings of the output's frame.
    struct Look {
        std::uint64_t mixedAfter;
        int state;
    };
    std::vector<Look> looks;
    QVERIFY(QTest::qWaitFor([&] {
        const int state = player.PlayState();
        looks.push_back({mixer().framesMixed(), state});
        return state == kStopped;
    }, 60000));
    const sound::Mixer::Capture capture = mixer().takeCapture();
    QVERIFY2(fixtures::peak(capture.stereo.data(), capture.stereo.size()) > 0.05f, "it was heard");
    // Every look taken before the output had mixed the sound's last pass (less a period, for the
    // first frames of a MIDI note that are still silent) said playing.
    const std::uint64_t start = capture.firstFrame + firstSounding(capture.stereo);
    const std::uint64_t pass = file.endsWith(QLatin1String(".mid")) ? outputRate() / 2 : decoded(file).size() / 2;
    const std::uint64_t period = sound::AudioEngine::instance().periodFrames();
    for (const Look& look : looks) {
        if (look.mixedAfter + period < start + pass)
            QCOMPARE(look.state, kPlaying);
    }

    player.Play();
    QCOMPARE(player.PlayState(), kPlaying);
    player.Stop();
    QCOMPARE(player.PlayState(), kStopped);
    player.Play();
    player.setFileName(file);
    QCOMPARE(player.PlayState(), kStopped);
}

void TestMediaPlayer::playAfterStopStartsFromTheBeginning()
{
    MediaPlayer player;
    player.setFileName(path("long.wav"));
    player.Play();
    waitUntilPrepared();
    QTest::qWait(300);
    player.Stop();

    mixer().startCapture(outputRate());
    player.Play();
    QVERIFY(waitForFramesMixed(outputRate() / 4));
    player.Stop();
    const sound::Mixer::Capture capture = mixer().takeCapture();

    const std::vector<float> once = decoded(path("long.wav"));
    const std::size_t start = firstSounding(capture.stereo);
    const std::vector<float> heard(capture.stereo.begin() + 2 * start, capture.stereo.begin() + 2 * (start + outputRate() / 10));
    QVERIFY(std::equal(heard.begin(), heard.end(), once.begin()));
}

void TestMediaPlayer::lowerVolumeIsTwoDecibelsDown()
{
    MediaPlayer full({1, 0});
    MediaPlayer lower({1, -200});
    // What each player sounds like alone, from its first sounding frame to its last.
    const auto captureOf = [this](MediaPlayer& player) {
        player.setFileName(path("short.wav"));
        waitUntilPrepared();
        mixer().startCapture(outputRate());
        player.Play();
        if (!QTest::qWaitFor([&] { return player.PlayState() == kStopped; }, 5000))
            return std::vector<float>();
        std::vector<float> stereo = mixer().takeCapture().stereo;
        // From the first to the last sounding frame: how many silent periods were mixed after
        // the end depends on when this thread saw the player stop.
        std::size_t end = stereo.size() / 2;
        while (end > 0 && stereo[2 * end - 2] == 0 && stereo[2 * end - 1] == 0)
            --end;
        stereo.resize(2 * end);
        stereo.erase(stereo.begin(), stereo.begin() + 2 * firstSounding(stereo));
        while (stereo.size() >= 2 && stereo[stereo.size() - 1] == 0 && stereo[stereo.size() - 2] == 0)
            stereo.resize(stereo.size() - 2);
        return stereo;
    };
    const std::vector<float> loud = captureOf(full);
    const std::vector<float> soft = captureOf(lower);

    QVERIFY(!loud.empty());
    QCOMPARE(soft.size(), loud.size());
    const double decibels = 20 * std::log10(fixtures::rms(soft.data(), soft.size()) / fixtures::rms(loud.data(), loud.size()));
    QVERIFY2(std::abs(decibels + 2.0) < 0.001, qPrintable(QString::number(decibels)));
}

void TestMediaPlayer::playersSoundTogether()
{
    MediaPlayer background({10, -200});
    MediaPlayer samples;
    background.setFileName(path("long.wav"));
    samples.setFileName(path("short.mp3"));
    waitUntilPrepared();
    mixer().startCapture(30 * outputRate());
    background.Play();
    QVERIFY(waitForFramesMixed(outputRate() / 10));
    samples.Play();
    QTRY_COMPARE_WITH_TIMEOUT(samples.PlayState(), kStopped, 60000);
    QVERIFY(waitForFramesMixed(outputRate() / 10));
    background.Stop();
    const std::vector<float> mix = mixer().takeCapture().stereo;

    // What is left of the mix without the background is the sample, at its own start.
    const std::vector<float> music = decoded(path("long.wav"));
    QVERIFY(firstSounding(mix) >= firstSounding(music));
    const std::size_t musicStart = firstSounding(mix) - firstSounding(music);
    std::vector<float> rest(mix.size());
    for (std::size_t i = 2 * musicStart; i < mix.size() && i - 2 * musicStart < music.size(); ++i)
        rest[i] = mix[i] - gainOf(-200) * music[i - 2 * musicStart];
    const std::vector<float> sample = decoded(path("short.mp3"));
    std::size_t sampleStart = musicStart + 1;
    while (sampleStart < rest.size() / 2 && std::abs(rest[2 * sampleStart]) < 1e-5f)
        ++sampleStart;
    QVERIFY(sampleStart >= firstSounding(sample));
    sampleStart -= firstSounding(sample);
    QVERIFY2(2 * sampleStart + sample.size() <= rest.size(), "the capture holds the whole sample");
    for (std::size_t i = 0; i < sample.size(); ++i)
        QVERIFY(std::abs(rest[2 * sampleStart + i] - sample[i]) < 1e-5f);
}

void TestMediaPlayer::brokenFileLeavesThePlayerSilent_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("why");
    for (const fixtures::BrokenFile& file : fixtures::writeBrokenFiles(dir_.path()))
        QTest::newRow(file.name.constData()) << file.path << file.why;
}

// One line that names the real cause, and a silent, stopped player.
void TestMediaPlayer::brokenFileLeavesThePlayerSilent()
{
    QFETCH(QString, file);
    QFETCH(QString, why);
    const OutputKeptRunning running(path("silence.wav"));

    MediaPlayer player;
    player.setFileName(path("long.wav"));
    player.Play();

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^cannot play \"" + QRegularExpression::escape(file) + "\": " + why + "$"));
    player.setFileName(file);
    mixer().startCapture(outputRate());
    // Played at once, while the loader may still be finding out.
    player.Play();
    QTRY_COMPARE(player.PlayState(), kStopped);
    waitUntilPrepared();
    QTest::qWait(100);
    QCOMPARE(player.PlayState(), kStopped);
    const sound::Mixer::Capture capture = mixer().takeCapture();
    QVERIFY(capture.stereo.size() > 0);
    QVERIFY(silentFrom(capture.stereo, 0));

    // The player goes on with the next good file.
    player.setFileName(path("short.wav"));
    player.Play();
    QCOMPARE(player.PlayState(), kPlaying);
}

void TestMediaPlayer::playRightAfterTheFileNameStartsFromTheBeginning_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("large mp3") << path("large.mp3");
    QTest::newRow("large resampled wav") << path("large.wav");
}

void TestMediaPlayer::playRightAfterTheFileNameStartsFromTheBeginning()
{
    QFETCH(QString, file);
    const std::vector<float> once = decoded(file);

    MediaPlayer player;
    // Room for a slow machine: the file may take a while to prepare.
    mixer().startCapture(30 * outputRate());
    player.setFileName(file);
    player.Play();
    QCOMPARE(player.PlayState(), kPlaying);
    waitUntilPrepared();
    QVERIFY(waitForFramesMixed(outputRate() / 3));
    QCOMPARE(player.PlayState(), kPlaying);
    player.Stop();
    const std::vector<float> heard = mixer().takeCapture().stereo;

    const QString difference = differenceFromTheBeginning(heard, once, outputRate());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestMediaPlayer::stopCancelsAPlayThatWaitsForItsFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("large wav") << path("large.wav");
    QTest::newRow("MIDI, the player's first") << path("held.mid");
}

void TestMediaPlayer::stopCancelsAPlayThatWaitsForItsFile()
{
    QFETCH(QString, file);
    const OutputKeptRunning running(path("silence.wav"));

    MediaPlayer player;
    mixer().startCapture(30 * outputRate());
    player.setFileName(file);
    player.Play();
    player.Stop();
    QCOMPARE(player.PlayState(), kStopped);
    // Silent from the first frame mixed after the stop (on a busy machine the loader may have had
    // the file's beginning ready, and the output have played it, before that).
    const std::uint64_t stopped = mixer().framesMixed();
    waitUntilPrepared();
    QVERIFY(waitForFramesMixed(outputRate() / 10));
    QCOMPARE(player.PlayState(), kStopped);
    const sound::Mixer::Capture capture = mixer().takeCapture();
    QVERIFY(capture.stereo.size() / 2 > stopped - capture.firstFrame);
    QVERIFY2(silentFrom(capture.stereo, stopped - capture.firstFrame), "it never started after the stop");

    // The file itself was kept: the next Play plays it.
    player.Play();
    QCOMPARE(player.PlayState(), kPlaying);
}

void TestMediaPlayer::onlyTheLatestFileSounds_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<Order>("order");

    // Set twice at once: the first file is dropped before the loader starts on it.
    QTest::newRow("two samples set, then Play") << path("large.wav") << Order::SetBoth;
    // Played, and a moment later, while it sounds and is still being decoded, the next file is
    // set and played: from then on only the next is heard.
    QTest::newRow("sample played while decoded, then the next") << path("large.wav") << Order::PlayEach;
    QTest::newRow("MIDI played while its synth is made, then a sample") << path("held.mid") << Order::PlayEach;
}

void TestMediaPlayer::onlyTheLatestFileSounds()
{
    QFETCH(QString, first);
    QFETCH(Order, order);
    // The latest file takes a while too, so that a stale first file would be heard before it.
    const QString latest = path("large.mp3");
    const std::vector<float> once = decoded(latest);

    MediaPlayer player;
    player.setFileName(first);
    if (order == Order::PlayEach) {
        player.Play();
        std::this_thread::sleep_for(10ms);
    }
    // Room for a slow machine: the file may take a while to prepare.
    mixer().startCapture(30 * outputRate());
    player.setFileName(latest);
    // The first file may sound until the new name is set (on a busy machine the output can mix a
    // period of it after the capture started), and on while the play waits for the latest, as
    // long as a cut may sound on; from the latest's first frame, only the latest is heard.
    const std::uint64_t afterNewName = mixer().framesMixed();
    player.Play();
    waitUntilPrepared();
    QVERIFY(waitForFramesMixed(outputRate() / 3));
    QCOMPARE(player.PlayState(), kPlaying);
    player.Stop();
    const sound::Mixer::Capture capture = mixer().takeCapture();
    const std::vector<float> heard(capture.stereo.begin() + 2 * std::ptrdiff_t(afterNewName - capture.firstFrame),
                                   capture.stereo.end());

    const std::size_t latestFrom = whereItBegins(heard, once);
    QVERIFY2(latestFrom < heard.size() / 2, "the latest file's beginning was heard");
    const std::size_t cutSoundsOn = std::size_t{sound::Voice::kCutSoundsOnForMs} * outputRate() / 1000;
    QVERIFY2(firstSounding(heard, cutSoundsOn) >= latestFrom, "nothing else after the longest a cut sounds on");
    const std::vector<float> beginning(once.begin(), once.begin() + 2 * (outputRate() / 5));
    const QString difference = differenceFromRepeats(heard, latestFrom - firstSounding(once), beginning, 1, 1.0f);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestMediaPlayer::destroyingAPlayerWhileItsFileIsPreparedIsSafe_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("behindAnother");

    QTest::newRow("large wav") << path("large.wav") << false;
    QTest::newRow("MIDI, the player's first") << path("held.mid") << false;
    QTest::newRow("large mp3, waiting behind another player's MIDI") << path("large.mp3") << true;
}

void TestMediaPlayer::destroyingAPlayerWhileItsFileIsPreparedIsSafe()
{
    QFETCH(QString, file);
    QFETCH(bool, behindAnother);
    const OutputKeptRunning running(path("silence.wav"));

    MediaPlayer other;
    if (behindAnother)
        other.setFileName(path("held.mid"));
    mixer().startCapture(30 * outputRate());
    auto player = std::make_unique<MediaPlayer>();
    player->setFileName(file);
    player->Play();
    player.reset();
    // Silent from the first frame mixed after the player went (on a busy machine the loader may
    // have had the file's beginning ready, and the output have played it, before that).
    const std::uint64_t gone = mixer().framesMixed();
    waitUntilPrepared();
    QVERIFY(waitForFramesMixed(outputRate() / 10));
    const sound::Mixer::Capture capture = mixer().takeCapture();
    QVERIFY(capture.stereo.size() / 2 > gone - capture.firstFrame);
    QVERIFY(silentFrom(capture.stereo, gone - capture.firstFrame));
}

// A sample of nearly the longest length a sample may have is not decoded whole before it plays
// (the stream's test counts what is rendered before a play): it starts at once, and a newer file
// for its player silences it, so that another player's sample, asked for just after, sounds
// from its beginning, alone.
void TestMediaPlayer::aNewerFileStopsTheLongPreparationOfTheOldOne()
{
    const QString huge = path("huge.wav");
    fixtures::writeWav(huge, fixtures::sine(115 * 8000, 2, 8000, 220, 0.3f), 2, 8000);

    MediaPlayer music;
    MediaPlayer samples;
    // Over and over until Stop: on a busy machine the test may look later than one pass lasts.
    samples.setPlayCount(0);
    music.setFileName(huge);
    music.Play();
    std::this_thread::sleep_for(5ms);
    music.setFileName(path("tick.wav"));
    mixer().startCapture(10 * outputRate());
    samples.setFileName(path("short.mp3"));
    samples.Play();
    waitUntilPrepared();
    QCOMPARE(samples.PlayState(), kPlaying);
    QCOMPARE(music.PlayState(), kStopped);
    // A third of a second of output mixed, however long this thread took to see it.
    const std::uint64_t ready = mixer().framesMixed();
    QVERIFY(QTest::qWaitFor([&] { return mixer().framesMixed() > ready + outputRate() / 3; }, 60000));
    samples.Stop();

    // What sounded is the sample alone.
    const std::vector<float> heard = mixer().takeCapture().stereo;
    const QString difference = differenceFromTheBeginning(heard, decoded(path("short.mp3")), outputRate());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestMediaPlayer::aFileThatFailedIsReadAgainAtTheNextPlay_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("good");
    QTest::addColumn<QList<Try>>("tries");
    const auto text = [](const char* kind) { return QStringLiteral("a text file under a .%1 name").arg(QLatin1String(kind)); };
    const QString pipe = QRegularExpression::escape(QStringLiteral("it is not a plain file (a device or a pipe)"));
    const QString folder = QStringLiteral("it is a folder, not a file");

    // Told once while it stays broken, however often it is played; told again once it failed
    // anew after it had played.
    QTest::newRow("a piece broken, put right, broken again") << "piece.mid" << path("short.mid") << QList<Try>{
        {Content::Broken, true, text("mid")}, {Content::Broken, false, {}}, {Content::Broken, false, {}},
        {Content::Good, false, {}}, {Content::Broken, true, text("mid")}, {Content::Broken, false, {}}};
    QTest::newRow("a sample missing, then there") << "harp.wav" << path("short.wav") << QList<Try>{
        {Content::Missing, true, "no such file"}, {Content::Missing, false, {}}, {Content::Good, false, {}}};
    // A failure for another reason is told too.
    QTest::newRow("a sample broken, then a pipe, then a folder, then right") << "tuba.mp3" << path("short.mp3") << QList<Try>{
        {Content::Broken, true, text("mp3")}, {Content::Pipe, false, pipe}, {Content::Pipe, false, {}},
        {Content::Folder, false, folder}, {Content::Good, false, {}}};
    QTest::newRow("a piece that plays, then a pipe at its next name") << "piece.mid" << path("short.mid") << QList<Try>{
        {Content::Good, true, {}}, {Content::Pipe, true, pipe}, {Content::Good, false, {}}};
    QTest::newRow("a sample that plays, then a folder at its next name") << "cello.wav" << path("short.wav") << QList<Try>{
        {Content::Good, true, {}}, {Content::Folder, true, folder}, {Content::Folder, false, {}}, {Content::Good, true, {}}};
}

// Each try is played, and sounds only when the file is good; the log holds one line for each
// failure, not for each try.
void TestMediaPlayer::aFileThatFailedIsReadAgainAtTheNextPlay()
{
    QFETCH(QString, name);
    QFETCH(QString, good);
    QFETCH(QList<Try>, tries);
    QTemporaryDir folder;
    const QString file = folder.filePath(name);
    const OutputKeptRunning running(path("silence.wav"));
    const LoggedLines log("rozuvururi.sound");
    MediaPlayer player;
    QStringList told;
    for (qsizetype i = 0; i < tries.size(); ++i) {
        const Try& attempt = tries[i];
        const QByteArray where = "try " + QByteArray::number(i + 1);
        put(attempt.content, file, good);
        if (attempt.newName)
            player.setFileName(file);
        player.Play();
        // Captured from the moment the file is ready: the first piece reads the SoundFont, which
        // may take longer than the capture holds.
        waitUntilPrepared();
        mixer().startCapture(outputRate());
        const bool sounds = attempt.content == Content::Good;
        QVERIFY2(player.PlayState() == (sounds ? kPlaying : kStopped), where);
        QVERIFY(waitForFramesMixed(outputRate() / (sounds ? 5 : 20)));
        player.Stop();
        const std::vector<float> heard = mixer().takeCapture().stereo;
        // A period after the stop, which then is heard (were the next try's play to come first, the
        // sound stopped would sound on until the file of that play is ready).
        QVERIFY(waitForFramesMixed(1));
        QVERIFY2(heard.size() > 0, where);
        QVERIFY2((fixtures::peak(heard.data(), heard.size()) > 0.01f) == sounds, where);

        if (!attempt.told.isEmpty())
            told << "^cannot play \"" + QRegularExpression::escape(file) + "\": " + attempt.told + "$";
        const QStringList lines = log.lines();
        QVERIFY2(lines.size() == told.size(), where + ": " + lines.join(" | ").toUtf8());
        for (qsizetype line = 0; line < told.size(); ++line)
            QVERIFY2(QRegularExpression(told[line]).match(lines[line]).hasMatch(), qPrintable(lines[line]));
    }
}

void TestMediaPlayer::aPipeInAFilesPlaceIsRefusedWhereTheLoaderOpensIt_data()
{
    QTest::addColumn<QString>("good");
    QTest::newRow("MIDI") << path("short.mid");
    QTest::newRow("MP3") << path("short.mp3");
    QTest::newRow("WAV") << path("short.wav");
}

// The name is looked at when it is set, and the file read on the loader thread after it: a pipe
// put in its place in between is refused there without waiting for a writer, and the loader
// goes on.
void TestMediaPlayer::aPipeInAFilesPlaceIsRefusedWhereTheLoaderOpensIt()
{
    QFETCH(QString, good);
    QTemporaryDir folder;
    const QString file = folder.filePath(QLatin1String("sound.") + QFileInfo(good).suffix());
    QVERIFY(QFile::copy(good, file));
    const LoggedLines log("rozuvururi.sound");
    MediaPlayer player;
    {
        const HeldLoader held(sound::AudioEngine::instance().loader());
        player.setFileName(file);
        player.Play();
        fixtures::putEntry(file, fixtures::Entry::Pipe);
    }
    // However long the loader takes; a loader stuck at the pipe would be let go below.
    QTRY_COMPARE_WITH_TIMEOUT(player.PlayState(), kStopped, 60000);
    QVERIFY2(!fixtures::letGoOfReaders(file), "the loader waited at the pipe");
    QCOMPARE(log.lines(), QStringList{"cannot play \"" + file + "\": it is not a plain file (a device or a pipe)"});
}

// An MP3 is read from its beginning again for its second pass: from the file it was opened as,
// not from a pipe put under its name meanwhile (which would keep the feeder thread, and every
// sound, waiting).
void TestMediaPlayer::aSampleReplacedByAPipeWhileItPlaysPlaysOnAsItWas()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("sample.mp3"));
    // Longer than the stream renders ahead of the play: its second pass begins to be read only
    // after the pipe is there.
    fixtures::writeMp3(file, fixtures::sine(outputRate(), 2, outputRate(), 440, 0.4f), 2, outputRate());
    const std::vector<float> once = decoded(file);
    QVERIFY(once.size() / 2 > sound::Stream::kRingFrames);

    MediaPlayer player;
    player.setPlayCount(2);
    player.setFileName(file);
    waitUntilPrepared();
    fixtures::putEntry(file, fixtures::Entry::Pipe);
    mixer().startCapture(5 * outputRate());
    player.Play();
    QTRY_COMPARE_WITH_TIMEOUT(player.PlayState(), kStopped, 60000);
    const bool waited = fixtures::letGoOfReaders(file);
    const sound::Mixer::Capture capture = mixer().takeCapture();
    QVERIFY2(!waited, "the feeder waited at the pipe");
    const std::size_t start = firstSounding(capture.stereo) - firstSounding(once);
    const QString difference = differenceFromRepeats(capture.stereo, start, once, 2, 1.0f);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_GUILESS_MAIN(TestMediaPlayer)
#include "tst_mediaplayer.moc"
