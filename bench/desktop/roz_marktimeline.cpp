// Prints the marks of the orchestra screen while a MIDI file plays, as the program computes them:
//
//   roz_marktimeline FILE.mid [RATE]
//
// "first FRAME": the piece's first note; then "PICTURE FROM TO" for each span in which a
// picture is marked, in frames of the pass at RATE (44100 by default).

#include "lesson/PartPictures.h"
#include "sound/FileKind.h"
#include "sound/MidiParts.h"
#include "sound/SoundSource.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: roz_marktimeline FILE.mid [RATE]\n");
        return 2;
    }
    const int rate = argc > 2 ? std::atoi(argv[2]) : 44100;
    QString error;
    const std::optional<sound::MidiSequence> sequence =
        sound::readMidiFile({QString::fromLocal8Bit(argv[1]), sound::SoundKind::Midi}, rate, error);
    if (!sequence) {
        std::fprintf(stderr, "roz_marktimeline: %s\n", qPrintable(error));
        return 1;
    }
    const sound::MidiParts parts = sound::partsOf(*sequence);
    std::uint64_t first = sequence->passFrames;
    for (const sound::MidiPart& part : parts.parts)
        first = std::min(first, part.sounding.front().from);
    std::printf("first %llu\n", static_cast<unsigned long long>(first));
    for (const PictureTimeline& picture : markTimeline(parts, rate)) {
        for (const sound::MidiPart::Span& span : picture.marked)
            std::printf("%s %llu %llu\n", picture.picture, static_cast<unsigned long long>(span.from),
                        static_cast<unsigned long long>(span.to));
    }
    return 0;
}
