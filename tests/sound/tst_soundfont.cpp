#include "SoundFixtures.h"
#include "sound/KeptInstruments.h"
#include "sound/Loader.h"
#include "sound/MidiSynth.h"
#include "sound/Mixer.h"
#include "sound/SoundFont.h"
#include "sound/SoundSource.h"
#include "sound/Voice.h"

#include <QTemporaryDir>
#include <QTest>

#include <SDL.h>

#include <atomic>
#include <optional>
#include <thread>

using fixtures::MidiTrack;

namespace {

constexpr int kRate = 44100;
constexpr int kPeriod = 512;

// A piece of one second: each program holds a note on a channel of its own (the drum channel left out).
QByteArray pieceFor(const std::vector<int>& programs, int seconds = 1)
{
    MidiTrack track;
    track.tempo(0, 500000);
    int channel = 0;
    for (int program : programs) {
        track.program(0, channel, program);
        track.noteOn(0, channel, 60 + 4 * channel, 100);
        channel += channel == 8 ? 2 : 1;
    }
    // 480 ticks a quarter at 120 per minute: a second is 960 ticks.
    track.noteOff(960 * seconds, 0, 60);
    return fixtures::midiFile(0, 480, {track.chunk()});
}

std::unique_ptr<sound::SoundSource> open(const QString& path, std::shared_ptr<sound::MidiSynth>& synth)
{
    QString error;
    const std::optional<sound::SoundFile> file = sound::findSoundFile(path, error);
    if (!file)
        return nullptr;
    return sound::openSoundFile(*file, kRate, synth, error);
}

std::vector<float> render(sound::SoundSource& source, int frames)
{
    std::vector<float> stereo(2 * static_cast<std::size_t>(frames));
    source.restart();
    for (int done = 0; done < frames;) {
        const sound::SoundSource::Rendered rendered = source.renderPass(stereo.data() + 2 * done, std::min(kPeriod, frames - done));
        if (rendered.frames == 0)
            break;
        done += rendered.frames;
    }
    return stereo;
}

// The loudest sample of `frames` frames mixed period by period, faster than they play.
float mixedPeak(sound::Mixer& mixer, int frames)
{
    std::vector<float> stereo(2 * kPeriod);
    float peak = 0;
    for (int done = 0; done < frames; done += kPeriod) {
        mixer.feeder().fillNow();
        mixer.mix(stereo.data(), kPeriod);
        peak = std::max(peak, fixtures::peak(stereo.data(), stereo.size()));
    }
    return peak;
}

int pinned()
{
    QString error;
    return sound::SoundFont::shared(error)->pinnedInstruments();
}

} // namespace

// The players' synths share one SoundFont: an instrument is read once, stays while a prepared
// piece of any player plays it, and goes when none does; a second player changes nothing in
// what the first plays.
class TestSoundFont : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (sound::SoundFont::path().isEmpty())
            QFAIL("no General MIDI SoundFont installed: scripts/setup.sh installs one");
        QVERIFY(dir_.isValid());
        write("violin.mid", pieceFor({40}));
        write("violinflute.mid", pieceFor({40, 73}));
        write("brass.mid", pieceFor({56, 57, 58, 60, 61}));
        write("long.mid", pieceFor({48}, 30));
        fixtures::writeWav(path("tone.wav"), fixtures::sine(kRate / 2, 1, kRate, 440, 0.5f), 1, kRate);
    }

    // Only what a piece plays is read: a channel that plays without choosing an instrument gets
    // the General MIDI default (the piano, or the drum kit on channel 10), and sounds.
    void aPieceReadsOnlyTheInstrumentsItPlays_data()
    {
        QTest::addColumn<QByteArray>("piece");
        QTest::addColumn<int>("instruments");
        MidiTrack chosen;
        chosen.tempo(0, 500000).program(0, 0, 40).noteOn(0, 0, 64, 100).noteOff(480, 0, 64);
        QTest::newRow("a violin, chosen") << fixtures::midiFile(0, 480, {chosen.chunk()}) << 1;
        MidiTrack piano;
        piano.tempo(0, 500000).noteOn(0, 0, 60, 100).noteOff(480, 0, 60);
        QTest::newRow("none chosen: the piano") << fixtures::midiFile(0, 480, {piano.chunk()}) << 1;
        MidiTrack drums;
        drums.tempo(0, 500000).noteOn(0, 9, 38, 120).noteOff(480, 9, 38);
        QTest::newRow("none chosen on the drum channel: the kit") << fixtures::midiFile(0, 480, {drums.chunk()}) << 1;
        MidiTrack late;
        late.tempo(0, 500000).noteOn(0, 0, 60, 100).noteOff(240, 0, 60).program(0, 0, 73).noteOn(0, 0, 72, 100).noteOff(240, 0, 72);
        QTest::newRow("the piano, then a flute") << fixtures::midiFile(0, 480, {late.chunk()}) << 2;
    }
    void aPieceReadsOnlyTheInstrumentsItPlays()
    {
        QFETCH(QByteArray, piece);
        QFETCH(int, instruments);
        write("piece.mid", piece);
        const int before = pinned();
        std::shared_ptr<sound::MidiSynth> synth;
        std::unique_ptr<sound::SoundSource> source = open(path("piece.mid"), synth);
        QVERIFY(source);
        QCOMPARE(pinned(), before + instruments);
        const std::vector<float> heard = render(*source, kRate / 2);
        QVERIFY(fixtures::peak(heard.data(), heard.size()) > 0.01f);
    }

    void instrumentsStayWhilePiecesPlayThem()
    {
        std::shared_ptr<sound::MidiSynth> first;
        std::shared_ptr<sound::MidiSynth> second;
        std::unique_ptr<sound::SoundSource> violin = open(path("violin.mid"), first);
        QVERIFY(violin);
        const int before = pinned() - 1;
        std::unique_ptr<sound::SoundSource> both = open(path("violinflute.mid"), second);
        QVERIFY(both);
        QCOMPARE(pinned(), before + 2);
        violin.reset(); // the violin stays: the second player's piece plays it
        QCOMPARE(pinned(), before + 2);
        both.reset();
        QCOMPARE(pinned(), before);
        violin = open(path("violin.mid"), first); // read again
        QCOMPARE(pinned(), before + 1);
    }

    // A piece played a number of times lets go of its instruments when it is stopped, and sounds
    // again at the next play; one that plays until stop keeps them.
    void aStoppedPieceLetsGoOfItsInstruments_data()
    {
        QTest::addColumn<int>("playCount");
        QTest::addColumn<bool>("kept");
        QTest::newRow("once: let go") << 1 << false;
        QTest::newRow("until stop: kept") << 0 << true;
    }
    void aStoppedPieceLetsGoOfItsInstruments()
    {
        QFETCH(int, playCount);
        QFETCH(bool, kept);
        const int before = pinned();
        sound::Mixer mixer(kRate);
        sound::Loader loader;
        sound::Voice voice(mixer, loader, playCount, 0);
        voice.load(path("violinflute.mid"));
        loader.waitUntilIdle();
        QCOMPARE(pinned(), before + 2);
        voice.play();
        QVERIFY(mixedPeak(mixer, kRate / 4) > 0.01f);
        voice.stop();
        loader.waitUntilIdle();
        QCOMPARE(pinned(), kept ? before + 2 : before);

        voice.play();
        QVERIFY(voice.isPlaying());
        loader.waitUntilIdle();
        QCOMPARE(pinned(), before + 2);
        QVERIFY(mixedPeak(mixer, kRate / 4) > 0.01f);
        QVERIFY(voice.isPlaying());
    }

    // The music, switched off, keeps its instruments for a quick switch on, until another player
    // loads a piece (the conductor's overture): then its instruments go first, so that the
    // overture's take their memory, and the music reads them again at its next play. A sample
    // loaded by the other player leaves them be.
    void aKeptPieceLetsGoWhenAnotherPieceIsLoaded_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("kept");
        QTest::newRow("a piece: let go") << "brass.mid" << false;
        QTest::newRow("a sample: kept") << "tone.wav" << true;
    }
    void aKeptPieceLetsGoWhenAnotherPieceIsLoaded()
    {
        QFETCH(QString, other);
        QFETCH(bool, kept);
        const int before = pinned();
        sound::Mixer mixer(kRate);
        sound::Loader loader;
        sound::Voice music(mixer, loader, 0, -200);
        sound::Voice samples(mixer, loader, 1, 0);
        music.load(path("violinflute.mid"));
        loader.waitUntilIdle();
        music.play();
        QVERIFY(mixedPeak(mixer, kRate / 4) > 0.01f);
        music.stop();
        loader.waitUntilIdle();
        QCOMPARE(pinned(), before + 2);

        samples.load(dir_.filePath(other));
        loader.waitUntilIdle();
        const int others = other.endsWith(".mid") ? 5 : 0;
        QCOMPARE(pinned(), before + others + (kept ? 2 : 0));
        samples.play();
        QVERIFY(mixedPeak(mixer, kRate / 4) > 0.01f);
        samples.stop();
        loader.waitUntilIdle();
        QCOMPARE(pinned(), before + (kept ? 2 : 0));

        music.play();
        QVERIFY(music.isPlaying());
        loader.waitUntilIdle();
        QCOMPARE(pinned(), before + 2);
        QVERIFY(mixedPeak(mixer, kRate / 4) > 0.01f);
        QVERIFY(music.isPlaying());
    }

    // A screen keeps the instruments of the piece a click on it plays: the player given that
    // piece then reads none of them, and they stay after it stopped, until the keeper goes.
    void keptInstrumentsAreThereForThePlayerOfThatPiece()
    {
        const int before = pinned();
        sound::Mixer mixer(kRate);
        sound::Loader loader;
        sound::Voice samples(mixer, loader, 1, 0);
        std::optional<sound::KeptInstruments> kept(std::in_place, mixer, loader, path("violinflute.mid"));
        loader.waitUntilIdle();
        QCOMPARE(pinned(), before + 2);

        samples.load(path("violinflute.mid"));
        loader.waitUntilIdle();
        QCOMPARE(pinned(), before + 2);
        samples.play();
        QVERIFY(mixedPeak(mixer, kRate / 4) > 0.01f);
        samples.stop();
        loader.waitUntilIdle();
        QCOMPARE(pinned(), before + 2);

        kept.reset();
        loader.waitUntilIdle();
        QCOMPARE(pinned(), before);
    }

    // Never two pieces' instruments at once: kept instruments give way to another piece that a
    // player is given, and a piece that rests (the music switched off) gives way to them,
    // whether it stopped before they were kept or after.
    void keptInstrumentsAndOtherPiecesGiveWay_data()
    {
        QTest::addColumn<bool>("musicStopsFirst");
        QTest::newRow("the music stopped, then instruments kept") << true;
        QTest::newRow("instruments kept, then the music stopped") << false;
    }
    void keptInstrumentsAndOtherPiecesGiveWay()
    {
        QFETCH(bool, musicStopsFirst);
        const int before = pinned();
        sound::Mixer mixer(kRate);
        sound::Loader loader;
        sound::Voice music(mixer, loader, 0, -200);
        music.load(path("violin.mid"));
        music.play();
        loader.waitUntilIdle();
        QVERIFY(mixedPeak(mixer, kRate / 4) > 0.01f);
        if (musicStopsFirst)
            music.stop();
        std::optional<sound::KeptInstruments> kept(std::in_place, mixer, loader, path("brass.mid"));
        loader.waitUntilIdle();
        if (!musicStopsFirst) {
            QCOMPARE(pinned(), before + 1 + 5); // the music plays on
            music.stop();
            loader.waitUntilIdle();
        }
        QCOMPARE(pinned(), before + 5);

        // The music comes back: its piece is read again, and the kept brass gives way first.
        music.play();
        loader.waitUntilIdle();
        QCOMPARE(pinned(), before + 1);
        QVERIFY(mixedPeak(mixer, kRate / 4) > 0.01f);
        QVERIFY(music.isPlaying());
        kept.reset();
        loader.waitUntilIdle();
        QCOMPARE(pinned(), before + 1);
    }

    void onlyAFoundMidiFileIsKept_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("a sample") << "tone.wav";
        QTest::newRow("missing") << "missing.mid";
        QTest::newRow("not MIDI inside") << "notmidi.mid";
    }
    void onlyAFoundMidiFileIsKept()
    {
        QFETCH(QString, file);
        write("notmidi.mid", QByteArray(64, 'x'));
        const int before = pinned();
        sound::Mixer mixer(kRate);
        sound::Loader loader;
        {
            const sound::KeptInstruments kept(mixer, loader, dir_.filePath(file));
            loader.waitUntilIdle();
            QCOMPARE(pinned(), before);
        }
        loader.waitUntilIdle();
        QCOMPARE(pinned(), before);
    }

    void aSecondPlayerChangesNothingInTheFirst()
    {
        // The other player holds the SoundFont throughout, with instruments of its own.
        std::shared_ptr<sound::MidiSynth> other;
        std::unique_ptr<sound::SoundSource> brass = open(path("brass.mid"), other);
        QVERIFY(brass);

        std::vector<float> alone;
        {
            std::shared_ptr<sound::MidiSynth> synth;
            std::unique_ptr<sound::SoundSource> violin = open(path("violinflute.mid"), synth);
            QVERIFY(violin);
            alone = render(*violin, kRate / 2);
        }
        QVERIFY(fixtures::peak(alone.data(), alone.size()) > 0.01f);

        // The violin's and the flute's samples went with that piece; they are read again.
        render(*brass, kRate / 4);
        std::shared_ptr<sound::MidiSynth> synth;
        std::unique_ptr<sound::SoundSource> violin = open(path("violinflute.mid"), synth);
        QVERIFY(violin);
        brass.reset();
        const std::vector<float> shared = render(*violin, kRate / 2);
        QCOMPARE(shared.size(), alone.size());
        float difference = 0;
        for (std::size_t i = 0; i < shared.size(); ++i)
            difference = std::max(difference, std::abs(shared[i] - alone[i]));
        QVERIFY2(difference < 1e-5f, qPrintable(QString::number(difference)));
    }

    // One player's music plays, in real time, while the other player's pieces are prepared,
    // played and dropped on the loader thread, over and over: the loader reads instruments into
    // the SoundFont the music's synth renders from, and the music goes on without a gap. Run
    // under the sanitizers, this is also where a race or a freed sample shows.
    void musicPlaysOnWhileTheOtherPlayerPrepares()
    {
        sound::Mixer mixer(kRate);
        sound::Loader loader;
        sound::Voice music(mixer, loader, 0, -200); // until stop
        sound::Voice samples(mixer, loader, 1, 0);
        music.load(path("long.mid"));
        loader.waitUntilIdle();
        music.play();
        QVERIFY(music.isPlaying());

        std::atomic<bool> done = false;
        std::atomic<int> periods = 0;
        std::atomic<int> silentPeriods = 0;
        // Period by period, never faster than they play (a stall is not made up in a rush).
        std::thread audio([&] {
            std::vector<float> stereo(2 * kPeriod);
            const auto period = std::chrono::microseconds(1'000'000 * kPeriod / kRate);
            while (!done.load()) {
                mixer.mix(stereo.data(), kPeriod);
                if (fixtures::peak(stereo.data(), stereo.size()) < 0.001f)
                    silentPeriods.fetch_add(1);
                periods.fetch_add(1);
                std::this_thread::sleep_for(period);
            }
        });
        // Past the strings' attack: three tenths of a second mixed.
        QTRY_VERIFY_WITH_TIMEOUT(periods.load() > 3 * kRate / 10 / kPeriod, 60000);
        silentPeriods = 0;
        const char* const pieces[] = {"violin.mid", "brass.mid", "violinflute.mid"};
        for (int round = 0; round < 12; ++round) {
            samples.load(path(pieces[round % 3]));
            samples.play();
            QTest::qWait(round % 3 == 0 ? 0 : 30); // some are superseded while they are prepared
        }
        loader.waitUntilIdle();
        QTRY_VERIFY(!samples.isPlaying());
        done = true;
        audio.join();
        QVERIFY(music.isPlaying());
        QCOMPARE(music.underruns(), std::uint64_t{0});
        QCOMPARE(silentPeriods.load(), 0);
    }

    // The loader makes a synth while the output's clock thread starts SDL's audio anew (as it
    // does when a sound device comes back): the synth must not read SDL's list of devices,
    // which the restart frees. The two threads are ordered here only by a relaxed flag, which
    // orders nothing for the race checker, so a synth that reads the list shows as a race
    // under ThreadSanitizer however the threads happen to run.
    void aSynthLeavesTheSoundDevicesAlone()
    {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        QCOMPARE(SDL_InitSubSystem(SDL_INIT_AUDIO), 0);
        QVERIFY(SDL_GetNumAudioDevices(0) > 0);
        std::atomic<bool> made = false;
        std::unique_ptr<sound::MidiSynth> synth;
        QString error;
        std::thread loader([&] {
            synth = sound::MidiSynth::create(kRate, error);
            made.store(true, std::memory_order_relaxed);
        });
        while (!made.load(std::memory_order_relaxed))
            std::this_thread::yield();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        loader.join();
        QVERIFY2(synth, qPrintable(error));
    }

private:
    QString path(const char* name) const { return dir_.filePath(QLatin1String(name)); }
    void write(const char* name, const QByteArray& bytes) const { fixtures::writeBytes(path(name), bytes); }

    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TestSoundFont)
#include "tst_soundfont.moc"
