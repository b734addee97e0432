/*
 * Runs a private PulseAudio or PipeWire for a test, in a directory of its own, and records what is
 * played to its sink. Starting launches the parts in the order they depend on each other, then
 * polls with pactl until the sink named out is there and is the default. The parts and their
 * clients get the same base environment, which points sockets, home and configuration into that
 * directory. The recorder reads the sink's monitor through parec and counts loud frames, so it
 * needs a server that has started.
 */
#include "SoundServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <sys/prctl.h>

#include <csignal>

#include <cstdint>
#include <functional>
#include <cstring>

namespace fixtures {
namespace {

constexpr int kStartPatienceMs = 30000;

// The condition is tested before the clock, so it runs at least once. A slow condition can outlast
// the limit, as the time is looked at only between tries.
bool waitFor(const std::function<bool()>& condition, int ms = kStartPatienceMs)
{
    const QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// A server's part ends with the test, also when the test is killed or crashes.
void endWithTheTest(QProcess& process)
{
    // Has to be set before the process starts, as it runs in the child between fork and exec.
    // Linux ties the signal to the thread that started the child, so that thread must live as long
    // as the server is needed.
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

QString configFile(const char* name)
{
    return QStringLiteral(ROZ_SOUND_SERVERS_DIR "/") + QLatin1String(name);
}

} // namespace

SoundServer::Kind SoundServer::kindFromEnvironment()
{
    // Any other value, or none, means PulseAudio.
    return qgetenv("ROZ_TEST_SOUND_SERVER") == "pipewire" ? Kind::PipeWire : Kind::PulseAudio;
}

const char* SoundServer::name(Kind kind)
{
    return kind == Kind::PipeWire ? "PipeWire" : "PulseAudio";
}

SoundServer::SoundServer()
{
    QDir(dir_.path()).mkpath("runtime/pulse");
    QDir(dir_.path()).mkpath("home");
    // Access for the owner alone, as the XDG rules ask of a runtime directory.
    QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

SoundServer::~SoundServer()
{
    // The parts go before the bus, since WirePlumber is connected to it. stop() leaves the bus
    // running, so that a later start can use it again.
    stop();
    if (bus_) {
        bus_->kill();
        bus_->waitForFinished();
    }
}

QProcessEnvironment SoundServer::clientEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Settings from the surrounding session that could lead a client to another server or change
    // its latency.
    for (const char* name : {"PULSE_LATENCY_MSEC", "SDL_AUDIODRIVER", "PIPEWIRE_REMOTE", "PIPEWIRE_LATENCY",
                             "PIPEWIRE_QUANTUM", "PULSE_RUNTIME_PATH", "PULSE_COOKIE"})
        environment.remove(QLatin1String(name));
    environment.insert("XDG_RUNTIME_DIR", runtimeDir());
    environment.insert("PIPEWIRE_RUNTIME_DIR", runtimeDir());
    environment.insert("PULSE_SERVER", "unix:" + runtimeDir() + "/pulse/native");
    environment.insert("HOME", dir_.filePath("home"));
    environment.insert("XDG_CONFIG_HOME", dir_.filePath("home/config"));
    environment.insert("XDG_STATE_HOME", dir_.filePath("home/state"));
    // Known only once WirePlumber's bus has been started.
    if (!busAddress_.isEmpty())
        environment.insert("DBUS_SESSION_BUS_ADDRESS", busAddress_);
    return environment;
}

// Changes where the test's own process looks for a server, and leaves HOME and the configuration
// directories as they are. A connection that is already open is not moved.
void SoundServer::useInThisProcess() const
{
    const QProcessEnvironment environment = clientEnvironment();
    for (const char* name : {"PULSE_LATENCY_MSEC", "SDL_AUDIODRIVER", "PIPEWIRE_REMOTE", "PIPEWIRE_LATENCY",
                             "PIPEWIRE_QUANTUM", "PULSE_RUNTIME_PATH"})
        qunsetenv(name);
    for (const char* name : {"XDG_RUNTIME_DIR", "PIPEWIRE_RUNTIME_DIR", "PULSE_SERVER"})
        qputenv(name, environment.value(QLatin1String(name)).toLocal8Bit());
}

QString SoundServer::pactl(const QStringList& arguments) const
{
    // Stays empty when pactl fails, which looks the same as an empty answer; pactlDid() tells the
    // two apart.
    QString answer;
    pactlDid(arguments, &answer);
    return answer;
}

bool SoundServer::pactlDid(const QStringList& arguments, QString* answer) const
{
    QProcess pactl;
    pactl.setProcessEnvironment(clientEnvironment());
    pactl.start("pactl", arguments);
    // False here also covers a pactl that could not be started. On any failure the caller's answer
    // is left untouched.
    if (!pactl.waitForFinished(10000) || pactl.exitStatus() != QProcess::NormalExit || pactl.exitCode() != 0) {
        pactl.kill();
        pactl.waitForFinished();
        return false;
    }
    if (answer)
        *answer = QString::fromUtf8(pactl.readAllStandardOutput());
    return true;
}

bool SoundServer::servesTheSink() const
{
    // The columns are separated by tabs, so the tabs around the name keep a sink called "output"
    // from matching.
    return pactl({"list", "short", "sinks"}).contains("\tout\t")
        && pactl({"get-default-sink"}).trimmed() == "out";
}

QString SoundServer::logOf(Part part) const
{
    switch (part) {
    case Part::PulseAudio: return dir_.filePath("pulseaudio.log");
    case Part::PipeWire: return dir_.filePath("pipewire.log");
    case Part::WirePlumber: return dir_.filePath("wireplumber.log");
    case Part::PulseService: return dir_.filePath("pipewire-pulse.log");
    }
    return {};
}

QString SoundServer::log() const
{
    QString all;
    // Logs that do not exist are skipped, so the same loop serves both kinds of server.
    for (Part part : {Part::PulseAudio, Part::PipeWire, Part::WirePlumber, Part::PulseService}) {
        QFile file(logOf(part));
        if (file.open(QIODevice::ReadOnly))
            all += QString::fromUtf8(file.readAll());
    }
    return all;
}

bool SoundServer::startPart(Part part, QString* why)
{
    // Starting a part that already runs restarts it.
    stopPart(part);
    QProcessEnvironment environment = clientEnvironment();
    QString program;
    QStringList arguments;
    const QString runtime = runtimeDir();
    switch (part) {
    case Part::PulseAudio:
        program = "pulseaudio";
        // With -n the default script is not read, so the sink and the socket loaded here are what
        // the server starts with. An idle time of -1 keeps it up without clients, and anonymous
        // access spares them a cookie.
        arguments = {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes", "--log-level=info",
                     "--log-target=file:" + logOf(part), "--load=module-null-sink sink_name=out",
                     "--load=module-native-protocol-unix auth-anonymous=1 socket=" + runtime + "/pulse/native"};
        break;
    case Part::PipeWire:
        program = "pipewire";
        arguments = {"-c", configFile("pipewire.conf")};
        environment.insert("PIPEWIRE_DEBUG", "2");
        break;
    case Part::WirePlumber:
        // WirePlumber wants a session bus: one of the server's own.
        if (!bus_) {
            bus_ = std::make_unique<QProcess>();
            bus_->setProcessEnvironment(environment);
            endWithTheTest(*bus_);
            // The daemon prints its address once it is set up, so the first output serves as the
            // sign that it is ready.
            bus_->start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address",
                                        "--address=unix:path=" + runtime + "/bus"});
            if (!bus_->waitForStarted() || !bus_->waitForReadyRead(kStartPatienceMs)) {
                *why = "dbus-daemon (package dbus-daemon) could not be started";
                // Dropped, so that the next attempt starts a new bus instead of taking this one
                // for running.
                bus_.reset();
                return false;
            }
            busAddress_ = QString::fromUtf8(bus_->readLine()).trimmed();
            // The environment was put together before the address was known, so it is added by
            // hand this time.
            environment.insert("DBUS_SESSION_BUS_ADDRESS", busAddress_);
        }
        program = "wireplumber";
        break;
    case Part::PulseService:
        program = "pipewire";
        arguments = {"-c", configFile("pipewire-pulse.conf")};
        break;
    }
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    endWithTheTest(*process);
    // Appending keeps the output of earlier runs when a part is restarted.
    process->setStandardOutputFile(logOf(part), QIODevice::Append);
    // PulseAudio writes its log to the same file itself, through --log-target.
    if (part != Part::PulseAudio)
        process->setStandardErrorFile(logOf(part), QIODevice::Append);
    process->start(program, arguments);
    if (!process->waitForStarted()) {
        *why = program + " could not be started: " + process->errorString();
        return false;
    }
    parts_[part] = std::move(process);
    // The parts started next connect to this socket, so it has to exist first. For the other parts
    // only the launch is checked here; start() finds out whether they work together.
    if (part == Part::PipeWire
        && !waitFor([&] { return QFile::exists(runtime + "/pipewire-0"); })) {
        *why = "pipewire made no socket";
        return false;
    }
    return true;
}

void SoundServer::stopPart(Part part)
{
    const auto found = parts_.find(part);
    // A part that is not running is no error, which lets startPart() and stop() call this without
    // asking.
    if (found == parts_.end())
        return;
    QProcess& process = *found->second;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    // Destroys the process, so the reference above must not be used from here on.
    parts_.erase(found);
    // A server that is killed leaves its socket behind; the next one makes it anew.
    if (part == Part::PulseAudio || part == Part::PulseService)
        QFile::remove(runtimeDir() + "/pulse/native");
}

void SoundServer::stop()
{
    // The reverse of the order of starting: clients go before the server they are connected to.
    for (Part part : {Part::PulseService, Part::WirePlumber, Part::PipeWire, Part::PulseAudio})
        stopPart(part);
}

bool SoundServer::start(Kind kind, QString* why)
{
    stop();
    kind_ = kind;
    if (kind == Kind::PulseAudio) {
        // After a failure the parts already started keep running until stop(), the next start() or
        // the destructor.
        if (!startPart(Part::PulseAudio, why))
            return false;
    } else if (!startPart(Part::PipeWire, why) || !startPart(Part::WirePlumber, why)
               || !startPart(Part::PulseService, why)) {
        return false;
    }
    if (!waitFor([this] { return servesTheSink(); })) {
        *why = QStringLiteral("the %1 of this test never served its sink:\n%2").arg(name(kind), log());
        return false;
    }
    return true;
}

MonitorRecorder::MonitorRecorder(const SoundServer& server)
    : server_(server)
{
}

MonitorRecorder::~MonitorRecorder()
{
    parec_.kill();
    parec_.waitForFinished();
}

bool MonitorRecorder::start()
{
    parec_.setProcessEnvironment(server_.clientEnvironment());
    // Two channels of 16 bits make 4 bytes a frame, which loudFrames() relies on. out.monitor
    // carries what is played to the sink out.
    parec_.start("parec", {"--raw", "--format=s16le", "--rate=44100", "--channels=2", "--latency-msec=20", "-d",
                           "out.monitor"});
    if (!parec_.waitForStarted())
        return false;
    // Recording before anything plays, however slowly the recorder came up.
    return waitFor([this] { return !server_.pactl({"list", "short", "source-outputs"}).trimmed().isEmpty(); });
}

// Takes in what arrives within about 10 ms and counts again from the start of the recording, so
// the result is a total since clear(), not the number of new frames.
int MonitorRecorder::loudFrames()
{
    parec_.waitForReadyRead(10);
    recorded_ += parec_.readAllStandardOutput();
    int loud = 0;
    // A frame cut off at the end waits for the next call: of 10 bytes, two frames are looked at
    // and 2 bytes stay over.
    for (qsizetype at = 0; at + 4 <= recorded_.size(); at += 4) {
        std::int16_t left = 0;
        std::memcpy(&left, recorded_.constData() + at, 2);
        // Only the left channel counts, and loud means above about a tenth of full scale, 3276 of
        // 32767.
        loud += left > 3276 || left < -3276;
    }
    return loud;
}

void MonitorRecorder::clear()
{
    // Output that has come in but was not yet added to the recording goes too; otherwise old sound
    // would count after the clearing.
    parec_.readAllStandardOutput();
    recorded_.clear();
}

} // namespace fixtures
