#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// Sound files made on the spot for tests and measurements.
namespace fixtures {

// One track of a Standard MIDI File, event by event; `delta` is in ticks since the previous event.
class MidiTrack {
public:
    MidiTrack& tempo(std::uint32_t delta, std::uint32_t microsPerQuarter);
    MidiTrack& name(std::uint32_t delta, const QByteArray& name);
    MidiTrack& program(std::uint32_t delta, int channel, int program);
    MidiTrack& noteOn(std::uint32_t delta, int channel, int key, int velocity);
    MidiTrack& noteOff(std::uint32_t delta, int channel, int key);
    MidiTrack& controller(std::uint32_t delta, int channel, int controller, int value);
    // Bytes after the delta as they are, running status included.
    MidiTrack& raw(std::uint32_t delta, const QByteArray& bytes);
    // The MTrk chunk, ended by an end-of-track event `endDelta` ticks after the last event.
    QByteArray chunk(std::uint32_t endDelta = 0) const;

private:
    QByteArray events_;
};

QByteArray midiFile(int format, int division, const std::vector<QByteArray>& trackChunks);

// A sine, interleaved over `channels`, starting off zero.
std::vector<float> sine(int frames, int channels, int rate, double hz, float amplitude);

void writeWav(const QString& path, const std::vector<float>& samples, int channels, int rate);
// The same in 32-bit float, which keeps any value (infinities and NaN included).
void writeFloatWav(const QString& path, const std::vector<float>& samples, int channels, int rate);
// The same in FLAC (whatever the name says).
void writeFlac(const QString& path, const std::vector<float>& samples, int channels, int rate);
// An MP3 with a LAME tag, so that a gapless decoder gives back exactly the frames encoded.
void writeMp3(const QString& path, const std::vector<float>& samples, int channels, int rate);
void writeBytes(const QString& path, const QByteArray& bytes);

// A RIFF WAV file's bytes with its sample rate field (and the byte rate that goes with it) changed.
QByteArray withSampleRate(QByteArray wav, std::uint32_t rate);

// Files that look like sound files and cannot be played: missing, empty, noise, cut short,
// misnamed, a folder, rates no converter serves, too long, nothing left after resampling.
struct BrokenFile {
    QByteArray name; // for test rows
    QString path;
    QString why;     // the reason the log must give, as a regular expression
};
std::vector<BrokenFile> writeBrokenFiles(const QString& folder);

// What a test puts under a sound file's name, in place of whatever stood there: a file holding
// the bytes given, nothing, a named pipe, or an empty folder.
enum class Entry { File, Nothing, Pipe, Folder };
void putEntry(const QString& path, Entry entry, const QByteArray& bytes = {});
// Whether a reader has the pipe open (waiting for a writer, or reading); such a reader is let go,
// as it reads the end of the pipe now.
bool letGoOfReaders(const QString& pipe);
// The bytes of a file; bytes that are no sound file of any kind.
QByteArray bytesOf(const QString& path);
inline const QByteArray kNotMusic = QByteArrayLiteral("This is not music.\n");

// Largest absolute sample, root mean square.
float peak(const float* samples, std::size_t count);
double rms(const float* samples, std::size_t count);

} // namespace fixtures
