/*
 * Builds sound files byte by byte or through libsndfile and LAME, good ones as well as ones a
 * player must refuse. Samples travel as interleaved floats from the sine generator to the writers;
 * MIDI events gather in a track, become a chunk, and the chunks go behind a file header. The
 * broken files are mostly made by writing a good file first, reading its bytes back and then
 * cutting, patching or misnaming them. Failures to open or write a file throw, so a test does not
 * go on with a fixture that is not there.
 */
#include "SoundFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <lame.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <tuple>

namespace fixtures {
namespace {

// A MIDI variable-length quantity: seven bits to a byte, highest group first, the top bit set on
// all bytes but the last. 480 is 0x1E0, which splits into 3 and 0x60 and gives 83 60.
void appendVlq(QByteArray& bytes, std::uint32_t value)
{
    // The groups come out lowest first, so they are collected backwards and turned round at the
    // end. The first append stands outside the loop because zero still needs its one byte.
    QByteArray reversed;
    reversed.append(char(value & 0x7F));
    while (value >>= 7)
        reversed.append(char(0x80 | (value & 0x7F)));
    for (qsizetype i = reversed.size() - 1; i >= 0; --i)
        bytes.append(reversed[i]);
}

// Writes the lowest `size` bytes of the value, highest first: 480 in two bytes is 01 E0. Bits
// above that are dropped without notice, so the caller picks a size that fits.
void appendBigEndian(QByteArray& bytes, std::uint32_t value, int size)
{
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
}

QByteArray message(std::initializer_list<int> bytes)
{
    QByteArray message;
    for (const int byte : bytes)
        message.append(char(byte));
    return message;
}

} // namespace

// Every event method ends here. The bytes are not checked, which lets a test write events that are
// malformed or use running status; returning the track lets calls be chained.
MidiTrack& MidiTrack::raw(std::uint32_t delta, const QByteArray& bytes)
{
    appendVlq(events_, delta);
    events_.append(bytes);
    return *this;
}

MidiTrack& MidiTrack::tempo(std::uint32_t delta, std::uint32_t microsPerQuarter)
{
    // FF 51 is the tempo event and 03 the length of its data. 500000 microseconds to the quarter,
    // 120 beats a minute, becomes 07 A1 20.
    QByteArray bytes("\xFF\x51\x03", 3);
    appendBigEndian(bytes, microsPerQuarter, 3);
    return raw(delta, bytes);
}

MidiTrack& MidiTrack::name(std::uint32_t delta, const QByteArray& name)
{
    QByteArray bytes("\xFF\x03", 2);
    // The length counts bytes, not characters, and is a variable-length quantity itself, so a name
    // of 128 bytes or more takes a longer length field.
    appendVlq(bytes, static_cast<std::uint32_t>(name.size()));
    bytes.append(name);
    return raw(delta, bytes);
}

MidiTrack& MidiTrack::program(std::uint32_t delta, int channel, int program)
{
    // The channel goes into the low four bits of the status byte, so it must be 0 to 15. With 16
    // the byte would be 0xD0, another kind of event.
    return raw(delta, message({0xC0 | channel, program}));
}

MidiTrack& MidiTrack::noteOn(std::uint32_t delta, int channel, int key, int velocity)
{
    return raw(delta, message({0x90 | channel, key, velocity}));
}

MidiTrack& MidiTrack::noteOff(std::uint32_t delta, int channel, int key)
{
    return raw(delta, message({0x80 | channel, key, 64}));
}

MidiTrack& MidiTrack::controller(std::uint32_t delta, int channel, int controller, int value)
{
    return raw(delta, message({0xB0 | channel, controller, value}));
}

QByteArray MidiTrack::chunk(std::uint32_t endDelta) const
{
    // Works on a copy, so the track can be asked for its chunk again or be given more events
    // afterwards.
    QByteArray body = events_;
    appendVlq(body, endDelta);
    // The size is given because the event ends in a zero byte, which an append of a C string would
    // leave out.
    body.append("\xFF\x2F\x00", 3);
    QByteArray chunk("MTrk");
    // The length covers the events and the end of track, but not the eight bytes of the chunk's
    // own name and length.
    appendBigEndian(chunk, static_cast<std::uint32_t>(body.size()), 4);
    return chunk + body;
}

QByteArray midiFile(int format, int division, const std::vector<QByteArray>& trackChunks)
{
    QByteArray file("MThd");
    // The header's data is six bytes long: format, number of tracks and division, two bytes each.
    // Format and number of tracks are not compared, so a mismatched pair is written as given.
    appendBigEndian(file, 6, 4);
    appendBigEndian(file, format, 2);
    appendBigEndian(file, static_cast<std::uint32_t>(trackChunks.size()), 2);
    appendBigEndian(file, division, 2);
    for (const QByteArray& chunk : trackChunks)
        file += chunk;
    return file;
}

std::vector<float> sine(int frames, int channels, int rate, double hz, float amplitude)
{
    std::vector<float> samples(static_cast<std::size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        // The phase of 0.5 makes even a single frame audible: with an amplitude of 0.5 the first
        // sample is about 0.24 instead of 0.
        const float value = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / rate + 0.5));
        for (int c = 0; c < channels; ++c)
            samples[static_cast<std::size_t>(i) * channels + c] = value;
    }
    return samples;
}

namespace {

void writeSndfile(const QString& path, const std::vector<float>& samples, int channels, int rate, int format)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    // There is no handle to ask after a failed open, and libsndfile then keeps the reason under
    // the null handle.
    if (!file)
        throw std::runtime_error(sf_strerror(nullptr));
    // libsndfile counts frames here, not samples, hence the division: 8820 stereo samples are 4410
    // frames.
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
    sf_close(file);
}

} // namespace

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    return file.readAll();
}

namespace {

// Overwrites four bytes in place, lowest first: 44100 is 0xAC44 and becomes 44 AC 00 00. The array
// must already reach to at + 3.
void putLittleEndian(QByteArray& bytes, qsizetype at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

} // namespace

void writeWav(const QString& path, const std::vector<float>& samples, int channels, int rate)
{
    writeSndfile(path, samples, channels, rate, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

void writeFloatWav(const QString& path, const std::vector<float>& samples, int channels, int rate)
{
    writeSndfile(path, samples, channels, rate, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
}

void writeFlac(const QString& path, const std::vector<float>& samples, int channels, int rate)
{
    writeSndfile(path, samples, channels, rate, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
}

// Only the header changes; the samples stay, so the same data claims another speed. For 16-bit
// mono a frame is 2 bytes, and a rate of 100 gives a byte rate of 200. The array must hold a whole
// canonical header.
QByteArray withSampleRate(QByteArray wav, std::uint32_t rate)
{
    // The canonical header: the rate at byte 24, the byte rate at 28, the frame size at 32.
    const std::uint32_t frameBytes = std::uint8_t(wav[32]) | std::uint8_t(wav[33]) << 8;
    putLittleEndian(wav, 24, rate);
    putLittleEndian(wav, 28, rate * frameBytes);
    return wav;
}

void writeMp3(const QString& path, const std::vector<float>& samples, int channels, int rate)
{
    lame_t lame = lame_init();
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, channels);
    lame_set_mode(lame, channels == 2 ? JOINT_STEREO : MONO);
    lame_set_brate(lame, 128);
    // Makes LAME reserve the first frame for its tag, which is filled in further down. Without it
    // the first frame would hold sound and be overwritten.
    lame_set_bWriteVbrTag(lame, 1);
    if (lame_init_params(lame) < 0)
        throw std::runtime_error("lame_init_params failed");

    const int frames = static_cast<int>(samples.size() / channels);
    // Room for LAME's worst case of 1.25 bytes a sample plus 7200, and more for the flush: 4410
    // frames get 5512 + 7200 + 8192 = 20904 bytes.
    std::vector<unsigned char> mp3(frames * 5 / 4 + 7200 + 8192);
    int size = channels == 2
        ? lame_encode_buffer_interleaved_ieee_float(lame, samples.data(), frames, mp3.data(), static_cast<int>(mp3.size()))
        : lame_encode_buffer_ieee_float(lame, samples.data(), samples.data(), frames, mp3.data(), static_cast<int>(mp3.size()));
    // The flush writes behind what is already encoded and gets only the room that is left. It must
    // come before the tag is fetched, as the final padding is known only then.
    size += lame_encode_flush(lame, mp3.data() + size, static_cast<int>(mp3.size()) - size);
    // The LAME tag (encoder delay and padding) replaces the placeholder of the first frame.
    unsigned char tag[2880];
    const size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof tag);
    std::copy_n(tag, tagSize, mp3.begin());
    lame_close(lame);
    writeBytes(path, QByteArray(reinterpret_cast<const char*>(mp3.data()), size));
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error(file.errorString().toStdString());
}

std::vector<BrokenFile> writeBrokenFiles(const QString& folder)
{
    const QString wav = folder + QStringLiteral("/good.wav");
    writeWav(wav, sine(4410, 1, 44100, 440, 0.5f), 1, 44100);
    const QByteArray wavBytes = bytesOf(wav);
    // One quarter note. The track's data ends in 83 60 80 3C 40 00 FF 2F 00, so the cut.mid below,
    // six bytes shorter, stops right after the note-off's status byte while the chunk's length
    // still promises 13 bytes.
    const QByteArray midi = midiFile(0, 480, {MidiTrack().noteOn(0, 0, 60, 100).noteOff(480, 0, 60).chunk()});
    writeMp3(folder + QStringLiteral("/good.mp3"), sine(4410, 1, 44100, 440, 0.5f), 1, 44100);
    const QByteArray mp3 = bytesOf(folder + QStringLiteral("/good.mp3"));
    QByteArray noise(16384, Qt::Uninitialized);
    std::uint32_t state = 12345;
    for (char& byte : noise) {
        state = state * 1664525u + 1013904223u; // a fixed noise, the same in every run
        // The top byte is taken because the low bits of such a generator repeat after a short
        // cycle. The multiplication wraps at 32 bits, which is well defined for unsigned numbers.
        byte = char(state >> 24);
    }
    // One frame at 192 kHz: less than one frame at the output's rate.
    writeWav(folder + QStringLiteral("/frame.wav"), sine(1, 1, 192000, 440, 0.5f), 1, 192000);
    std::vector<float> notANumber = sine(4410, 1, 44100, 440, 0.5f);
    notANumber[100] = std::numeric_limits<float>::quiet_NaN();
    writeFloatWav(folder + QStringLiteral("/nan.wav"), notANumber, 1, 44100);
    // A float file with one sample at 10^30, at 48 kHz: resampled, it would add up to infinity.
    std::vector<float> huge = sine(4800, 1, 48000, 440, 0.5f);
    huge[100] = 1e30f;
    writeFloatWav(folder + QStringLiteral("/huge.wav"), huge, 1, 48000);
    // A MIDI file past the size a MIDI file may have: a long track of notes.
    MidiTrack notes;
    // Each event is one byte of delta and three of message, so a pair takes 8 bytes and the whole
    // track 5,600,000.
    for (int i = 0; i < 700'000; ++i)
        notes.noteOn(1, 0, 60, 100).noteOff(1, 0, 60);
    const QByteArray large = midiFile(0, 480, {notes.chunk()});
    // Only an end of track: a pass that takes no time.
    const QByteArray instant = midiFile(0, 480, {MidiTrack().noteOn(0, 0, 60, 100).chunk()});

    // For files whose refusal has no fixed wording here: some reason must be given, whatever it
    // says.
    const QString any = QStringLiteral(".+");
    // Escaped because the reasons are used as regular expressions, and the dot in ".mid" would
    // otherwise match any character.
    const auto exactly = [](const char* why) { return QRegularExpression::escape(QLatin1String(why)); };
    const std::vector<std::tuple<QByteArray, QByteArray, QString>> written = {
        {"empty.mid", {}, exactly("the file is empty")},
        {"empty.mp3", {}, exactly("the file is empty")},
        {"empty.wav", {}, exactly("the file is empty")},
        {"text.mid", "This is not music.\n", exactly("a text file under a .mid name")},
        {"noise.mid", noise, exactly("not a MIDI file")},
        {"noise.mp3", noise, any},
        {"noise.wav", noise, any},
        {"cut.mid", midi.left(midi.size() - 6), exactly("truncated")},
        {"cut.wav", wavBytes.left(30), any},
        {"midi.wav", midi, exactly("a MIDI file under a .wav name")},
        {"midi.mp3", midi, exactly("a MIDI file under a .mp3 name")},
        {"wave.mid", wavBytes, exactly("a WAV file under a .mid name")},
        {"wave.mp3", wavBytes, exactly("a WAV file under a .mp3 name")},
        {"wave.ogg", wavBytes, exactly("not a .mid, .mp3 or .wav file")},
        {"mpeg.wav", mp3, exactly("an MP3 file under a .wav name")},
        {"mpeg.mid", mp3, exactly("an MP3 file under a .mid name")},
        {"rate 1 Hz.wav", withSampleRate(wavBytes, 1), exactly("its sample rate of 1 Hz cannot be played")},
        {"rate 100 Hz.wav", withSampleRate(wavBytes, 100), exactly("its sample rate of 100 Hz cannot be played")},
        {"rate 2000 Hz.wav", withSampleRate(wavBytes, 2000), exactly("its sample rate of 2000 Hz cannot be played")},
        {"one frame at 192 kHz.wav", bytesOf(folder + QStringLiteral("/frame.wav")), exactly("no sound in the file")},
        {"not a number.wav", bytesOf(folder + QStringLiteral("/nan.wav")), exactly("the file holds samples that are not numbers")},
        {"far beyond full scale.wav", bytesOf(folder + QStringLiteral("/huge.wav")),
         exactly("the file holds samples far beyond full scale")},
        {"larger than 4 MB.mid", large, exactly("it is larger than the 4 MB a MIDI file may be")},
        {"no time.mid", instant, exactly("the piece lasts no time")},
    };
    std::vector<BrokenFile> files;
    // The source files, such as good.wav and nan.wav, stay in the folder but are not in the list
    // returned.
    for (const auto& [name, bytes, why] : written) {
        writeBytes(folder + '/' + QString::fromLatin1(name), bytes);
        files.push_back({name, folder + '/' + QString::fromLatin1(name), why});
    }
    // Nothing is written for these, so the folder must not hold files of these names already.
    for (const char* missing : {"missing.mid", "missing.mp3", "missing.wav"})
        files.push_back({missing, folder + '/' + QLatin1String(missing), exactly("no such file")});
    QDir(folder).mkdir(QStringLiteral("folder.wav"));
    files.push_back({"folder.wav", folder + QStringLiteral("/folder.wav"), exactly("it is a folder, not a file")});
    return files;
}

void putEntry(const QString& path, Entry entry, const QByteArray& bytes)
{
    // isDir() follows links, so a link to a folder is sorted out here and removed as a link;
    // otherwise the folder it points to would be emptied. The old entry has to go first, since
    // mkfifo and mkdir refuse a name that is taken.
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
    switch (entry) {
    case Entry::File: writeBytes(path, bytes); break;
    case Entry::Nothing: break;
    case Entry::Pipe:
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            throw std::runtime_error("mkfifo failed");
        break;
    case Entry::Folder: QDir().mkdir(path); break;
    }
}

bool letGoOfReaders(const QString& pipe)
{
    // Opening a pipe for writing without waiting fails when nobody has it open for reading.
    const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // Any failure to open counts as no reader, a path that does not exist included.
    if (writer < 0)
        return false;
    ::close(writer);
    return true;
}

// A NaN is passed over, because a comparison with it is false and std::max then keeps its first
// argument. No samples give 0.
float peak(const float* samples, std::size_t count)
{
    float largest = 0;
    for (std::size_t i = 0; i < count; ++i)
        largest = std::max(largest, std::abs(samples[i]));
    return largest;
}

double rms(const float* samples, std::size_t count)
{
    // Summed in double, so that long recordings do not lose small squares to rounding. A full sine
    // of amplitude 0.5 gives about 0.354.
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    return count ? std::sqrt(sum / count) : 0.0;
}

} // namespace fixtures
