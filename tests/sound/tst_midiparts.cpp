/*
 * Builds small MIDI files in memory, row by row, and checks the list of sounding spans worked out
 * from them. The data function pairs the bytes of a file with the text expected for it. The test
 * function parses the bytes, fills in default instruments, asks for the parts and turns them into
 * the same text form. Since whole strings are compared, the order of parts and spans counts too.
 */
#include "SoundFixtures.h"
#include "sound/MidiParts.h"
#include "sound/SoundSource.h"

#include <QTest>

using fixtures::MidiTrack;

namespace {

// 1000 frames per second: frames read as milliseconds. 500 ticks a quarter at 120 beats a minute:
// a tick is a millisecond too.
constexpr int kRate = 1000;
// Tracks that set no tempo rely on the MIDI default of 500,000 microseconds a quarter. The numbers
// expected below hold only for this value together with kRate.
constexpr int kTicks = 500;

// Every part as "track name/channel/program: from-to from-to", the parts joined by " | ".
QString described(const sound::MidiParts& parts)
{
    QStringList described;
    for (const sound::MidiPart& part : parts.parts) {
        QStringList spans;
        for (const sound::MidiPart::Span& span : part.sounding)
            spans << QStringLiteral("%1-%2").arg(span.from).arg(span.to);
        const QString name = part.trackName.isEmpty() ? QStringLiteral("-") : QString::fromUtf8(part.trackName);
        described << QStringLiteral("%1/%2/%3: %4").arg(name).arg(part.channel).arg(part.program).arg(spans.join(u' '));
    }
    return described.join(QStringLiteral(" | "));
}

// `endDelta` is the ticks from the last event to the end of the track: a note on at 100 with 900
// here makes a pass of 1000.
QByteArray oneTrack(const MidiTrack& track, std::uint32_t endDelta = 0)
{
    return fixtures::midiFile(0, kTicks, {track.chunk(endDelta)});
}

} // namespace

// A piece's parts and when each sounds, read from the events the synth is given.
class TestMidiParts : public QObject {
    Q_OBJECT

private slots:
    // The first argument of an event is its distance from the event before, not a time from the
    // start: offs at 200 and then 300 fall at 200 and 500.
    void tellsWhenEachPartSounds_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("parts");

        QTest::newRow("one note, the default piano") << oneTrack(MidiTrack().noteOn(0, 0, 60, 100).noteOff(500, 0, 60), 500)
                                                     << "-/0/0: 0-500";
        // A conductor track with the title, then one track a part, each with its name.
        QTest::newRow("a track a part, by name")
            << fixtures::midiFile(1, kTicks, {MidiTrack().name(0, "Ouverture").tempo(0, 500'000).chunk(1000),
                                              MidiTrack().name(0, "Fluit").program(0, 0, 73).noteOn(100, 0, 72, 90).noteOff(200, 0, 72).chunk(),
                                              MidiTrack().name(0, "Viool1").program(0, 6, 40).noteOn(0, 6, 62, 90).noteOff(400, 6, 62).chunk()})
            << "Fluit/0/73: 100-300 | Viool1/6/40: 0-400";
        // The events fall at 0, 200, 300 and 500, so the gap from 200 to 300 splits the spans.
        QTest::newRow("a rest between notes") << oneTrack(MidiTrack().noteOn(0, 0, 60, 100).noteOff(200, 0, 60).noteOn(100, 0, 62, 100).noteOff(200, 0, 62))
                                              << "-/0/0: 0-200 300-500";
        // The second note starts at 200, the frame where the first ends: spans that touch become
        // one.
        QTest::newRow("notes played on without a rest") << oneTrack(MidiTrack().noteOn(0, 0, 60, 100).noteOff(200, 0, 60).noteOn(0, 0, 62, 100).noteOff(200, 0, 62))
                                                        << "-/0/0: 0-400";
        // The first note ends at 300 and the second at 600; the span lasts while either is held.
        QTest::newRow("a chord's notes ending one by one") << oneTrack(MidiTrack().noteOn(0, 0, 60, 100).noteOn(100, 0, 64, 100).noteOff(200, 0, 60).noteOff(300, 0, 64))
                                                           << "-/0/0: 0-600";
        // The synth lets the first go when the key starts again; one note off ends both.
        QTest::newRow("a key struck again while it sounds") << oneTrack(MidiTrack().noteOn(0, 0, 60, 100).noteOn(200, 0, 60, 100).noteOff(300, 0, 60), 200)
                                                            << "-/0/0: 0-500";
        QTest::newRow("a note on at velocity 0 is a note off") << oneTrack(MidiTrack().noteOn(0, 0, 60, 100).noteOn(250, 0, 60, 0), 250)
                                                               << "-/0/0: 0-250";
        // Channels 0 and 1 start and end their notes on the same frame, so they give no part at
        // all, not one with an empty list.
        QTest::newRow("notes of no length sound not") << oneTrack(MidiTrack().noteOn(0, 0, 60, 100).noteOff(0, 0, 60).noteOn(300, 1, 48, 100).noteOff(0, 1, 48).noteOn(100, 2, 50, 100).noteOff(100, 2, 50))
                                                      << "-/2/0: 400-500";
        // Controller 123 comes at 400 on channel 0 alone. Channel 1 sounds on to 600, and the late
        // note off at 700 doesn't lengthen channel 0's span.
        QTest::newRow("all notes off ends the channel's notes") << oneTrack(MidiTrack().noteOn(0, 0, 60, 100).noteOn(0, 0, 64, 100).noteOn(0, 1, 48, 100)
                                                                                .controller(400, 0, 123, 0).noteOff(200, 1, 48).noteOff(100, 0, 60))
                                                                << "-/0/0: 0-400 | -/1/0: 0-600";
        QTest::newRow("all sound off too") << oneTrack(MidiTrack().noteOn(0, 3, 60, 100).controller(300, 3, 120, 0), 300)
                                           << "-/3/0: 0-300";
        // No note off ever comes, so the end of the pass at 1000 closes the span.
        QTest::newRow("a note held to the end of the pass") << oneTrack(MidiTrack().noteOn(100, 0, 60, 100), 900)
                                                            << "-/0/0: 100-1000";
        // The same track and channel with another instrument plays a part of its own.
        QTest::newRow("a program change") << oneTrack(MidiTrack().program(0, 4, 56).noteOn(0, 4, 60, 100).noteOff(200, 4, 60)
                                                          .program(100, 4, 57).noteOn(0, 4, 55, 100).noteOff(300, 4, 55))
                                          << "-/4/56: 0-200 | -/4/57: 300-600";
        MidiTrack everyChannel;
        for (int channel = 0; channel < 16; ++channel)
            everyChannel.program(0, channel, channel).noteOn(0, channel, 60, 100);
        // Only the first note off carries the 500 ticks; a delta on the others too would end the
        // channels one after another.
        for (int channel = 0; channel < 16; ++channel)
            everyChannel.noteOff(channel == 0 ? 500 : 0, channel, 60);
        QStringList sixteen;
        for (int channel = 0; channel < 16; ++channel)
            sixteen << QStringLiteral("-/%1/%1: 0-500").arg(channel);
        QTest::newRow("sixteen channels at once") << oneTrack(everyChannel) << sixteen.join(QStringLiteral(" | "));
    }
    void tellsWhenEachPartSounds()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, parts);
        QString error;
        std::optional<sound::MidiSequence> sequence = sound::parseMidiFile(file, kRate, error);
        // A failure returns here with the parser's message, so the empty optional is never
        // dereferenced below.
        QVERIFY2(sequence, qPrintable(error));
        sound::MidiSynth::chooseDefaultInstruments(*sequence);
        const sound::MidiParts read = sound::partsOf(*sequence);
        QCOMPARE(described(read), parts);
        // The text leaves out the length of the pass, so it is checked apart.
        QCOMPARE(read.passFrames, sequence->passFrames);
    }
};

QTEST_GUILESS_MAIN(TestMidiParts)
#include "tst_midiparts.moc"
