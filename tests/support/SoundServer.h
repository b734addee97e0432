#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace fixtures {

// A sound server of a test's own, in a runtime folder of its own with one null sink "out", whose
// monitor "out.monitor" can be recorded; none of the machine's own servers is touched.
//   PulseAudio: one pulseaudio process.
//   PipeWire: the pipewire daemon, WirePlumber (with a D-Bus session bus of its own) and PipeWire's
//   PulseAudio service, each a process of its own as on a desktop, so that each can be stopped
//   alone.
// Either serves the PulseAudio protocol on "pulse/native" in the runtime folder, so that pactl
// and parec work on both. Which server a test runs on comes from ROZ_TEST_SOUND_SERVER
// ("pulseaudio" or "pipewire").
class SoundServer {
public:
    enum class Kind { PulseAudio, PipeWire };
    enum class Part { PulseAudio, PipeWire, WirePlumber, PulseService };

    // The kind that ROZ_TEST_SOUND_SERVER names; PulseAudio when it names none.
    static Kind kindFromEnvironment();
    static const char* name(Kind kind);

    SoundServer();
    ~SoundServer();

    // Starts every part of a server of that kind (any other one running is stopped first) and
    // waits until it serves the sink; false, with the reason, when it cannot.
    bool start(Kind kind, QString* why);
    // Starts or stops one part alone.
    bool startPart(Part part, QString* why);
    void stopPart(Part part);
    void stop();
    Kind kind() const { return kind_; }

    // What a client of the server needs; without PULSE_LATENCY_MSEC, SDL_AUDIODRIVER and the
    // like of the machine's own environment.
    QProcessEnvironment clientEnvironment() const;
    // The same set in this process, for a sound engine made here afterwards.
    void useInThisProcess() const;

    // pactl's answer, or nothing when it did not answer; whether it did what it was told.
    QString pactl(const QStringList& arguments) const;
    bool pactlDid(const QStringList& arguments, QString* answer = nullptr) const;
    // Whether a sink is there to play on (the PulseAudio protocol answers, and has "out").
    bool servesTheSink() const;
    // What the server's parts wrote to their logs so far.
    QString log() const;
    QString runtimeDir() const { return dir_.filePath("runtime"); }

private:
    QString logOf(Part part) const;
    QTemporaryDir dir_;
    Kind kind_ = Kind::PulseAudio;
    std::map<Part, std::unique_ptr<QProcess>> parts_;
    std::unique_ptr<QProcess> bus_;
    QString busAddress_;
};

// Records the sink's monitor (44.1 kHz stereo, 16 bits) through parec, from when it is
// started until it is read the last time.
class MonitorRecorder {
public:
    explicit MonitorRecorder(const SoundServer& server);
    ~MonitorRecorder();
    // Starts recording, and waits until the server has the recording stream.
    bool start();
    // Frames recorded so far whose left channel is above -20 dBFS.
    int loudFrames();
    // Drops what was recorded so far.
    void clear();

private:
    const SoundServer& server_;
    QProcess parec_;
    QByteArray recorded_;
};

} // namespace fixtures
