#include "sound/Voice.h"

#include "sound/Loader.h"
#include "sound/Mixer.h"
#include "core/Log.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <utility>

namespace sound {
namespace {

constexpr int kEndless = -1;

int playCountOf(int count)
{
    return count < 0 ? 1 : count;
}

void warnUnplayable(const QString& path, const QString& error)
{
    qCWarning(lcSound).noquote().nospace() << "cannot play \"" << path << "\": " << error;
}

// A copy that shares no data with `text`. The loader's jobs take such copies, so that no string
// is shared between threads: Qt counts a shared string's references inside its own library,
// where ThreadSanitizer cannot follow them.
QString ownCopy(const QString& text)
{
    return QString(text.constData(), text.size());
}

} // namespace

// What a voice shares with the jobs that prepare its files.
struct Voice::Preparation {
    Preparation(Mixer& mixer, Loader& loader, Voice* voice) : mixer(mixer), loader(loader), voice(voice) {}

    Mixer& mixer;
    Loader& loader;
    Voice* voice; // under the mixer's lock; null once the voice is gone
    // Number of the voice's latest load(), moved on also when the voice goes; a job for an
    // earlier one has nothing left to do. Changed under the mixer's lock, and read without it
    // to skip superseded work early.
    std::atomic<std::uint64_t> latestLoad = 0;
    // Loader thread only: made for the voice's first MIDI file, kept for the next ones.
    std::shared_ptr<MidiSynth> synth;
};

Voice::Voice(Mixer& mixer, Loader& loader, int playCount, int volume)
    : mixer_(mixer),
      loader_(loader),
      gain_(static_cast<float>(std::pow(10.0, volume / 2000.0))),
      playCount_(playCountOf(playCount)),
      preparation_(std::make_shared<Preparation>(mixer, loader, this))
{
    mixer_.add(this);
}

Voice::~Voice()
{
    {
        const auto lock = mixer_.lock();
        preparation_->voice = nullptr;
        preparation_->latestLoad.fetch_add(1, std::memory_order_relaxed);
    }
    mixer_.remove(this);
}

void Voice::load(const QString& path)
{
    QString error;
    const std::optional<SoundFile> file = findSoundFile(path, error);
    // The previous sound is freed on the loader thread, which made it: freeing a large sample
    // here could wait for the loader's allocations.
    std::shared_ptr<SoundSource> previous;
    std::uint64_t load = 0;
    {
        const auto lock = mixer_.lock();
        stopLocked();
        previous = std::move(source_);
        preparing_ = file.has_value();
        load = preparation_->latestLoad.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    if (!file) {
        warnUnplayable(path, error);
        if (previous)
            loader_.post([previous] {});
        return;
    }
    loader_.post([previous, preparation = preparation_, load, path = ownCopy(path),
                  file = SoundFile{ownCopy(file->path), file->kind}, sampleRate = mixer_.sampleRate()]() mutable {
        previous.reset();
        prepare(*preparation, load, path, file, sampleRate);
    });
}

// Loader thread.
void Voice::prepare(Preparation& preparation, std::uint64_t load, const QString& path, const SoundFile& file,
                    int sampleRate)
{
    const auto superseded = [&] { return preparation.latestLoad.load(std::memory_order_relaxed) != load; };
    const Cancelled cancelled = [&] { return superseded() || preparation.loader.stopping(); };
    if (cancelled())
        return;
    qCDebug(lcSound, "preparing %s", qUtf8Printable(path));
    QString error;
    std::unique_ptr<SoundSource> source = open(preparation, file, sampleRate, cancelled, error);
    if (!source) {
        if (cancelled())
            return;
        // Before the hand-over, so that the line is written by the time the player reads stopped.
        warnUnplayable(path, error);
    }
    std::unique_ptr<SoundSource> unused; // freed after the lock, on this thread
    const auto lock = preparation.mixer.lock();
    if (preparation.voice && !superseded())
        preparation.voice->takePrepared(std::move(source));
    else
        unused = std::move(source);
}

// Loader thread. Whatever goes wrong is this file's failure alone.
std::unique_ptr<SoundSource> Voice::open(Preparation& preparation, const SoundFile& file, int sampleRate,
                                         const Cancelled& cancelled, QString& error)
{
    try {
        return openSoundFile(file, sampleRate, preparation.synth, error, cancelled);
    } catch (const std::bad_alloc&) {
        error = QStringLiteral("not enough memory to prepare it");
    } catch (const std::exception& failure) {
        error = QString::fromLocal8Bit(failure.what());
    } catch (...) {
        error = QStringLiteral("its preparation failed");
    }
    // The synth may have been left halfway through reading instruments: the next MIDI file
    // gets a new one.
    preparation.synth.reset();
    return nullptr;
}

void Voice::takePrepared(std::unique_ptr<SoundSource> source)
{
    preparing_ = false;
    source_ = std::move(source); // replaces nothing: load() took the previous sound away
    if (!startWhenPrepared_)
        return;
    startWhenPrepared_ = false;
    if (source_)
        active_ = true;
    else
        stopLocked();
}

void Voice::setPlayCount(int count)
{
    playCount_ = playCountOf(count);
}

void Voice::play()
{
    {
        const auto lock = mixer_.lock();
        if (!source_ && !preparing_)
            return;
        passesLeft_ = playCount_ == 0 ? kEndless : playCount_;
        restartPending_ = true;
        active_ = source_ != nullptr;
        startWhenPrepared_ = !active_;
        playing_.store(true, std::memory_order_release);
    }
    mixer_.wake();
}

void Voice::stop()
{
    const auto lock = mixer_.lock();
    stopLocked();
}

void Voice::stopLocked()
{
    active_ = false;
    startWhenPrepared_ = false;
    restartPending_ = false;
    passesLeft_ = 0;
    playing_.store(false, std::memory_order_release);
}

void Voice::mixInto(float* stereo, int frames, float* scratch)
{
    if (!active_)
        return;
    if (restartPending_) {
        source_->restart();
        restartPending_ = false;
    }
    const auto add = [&](int offset, int count) {
        for (int i = 0; i < 2 * count; ++i)
            stereo[2 * offset + i] += gain_ * scratch[i];
    };
    int done = 0;
    bool rewound = false;
    while (done < frames && passesLeft_ != 0) {
        const SoundSource::Rendered rendered = source_->renderPass(scratch, frames - done);
        if (rendered.frames == 0 && (rewound || !rendered.passEnded)) {
            // A sound that gives nothing, not even from its beginning, would be asked forever.
            passesLeft_ = 0;
            playing_.store(false, std::memory_order_release);
            break;
        }
        add(done, rendered.frames);
        done += rendered.frames;
        rewound = false;
        if (rendered.passEnded) {
            if (passesLeft_ != kEndless)
                --passesLeft_;
            if (passesLeft_ != 0) {
                source_->rewind();
                rewound = true;
            } else {
                playing_.store(false, std::memory_order_release);
            }
        }
    }
    if (passesLeft_ == 0 && done < frames) {
        if (source_->renderTail(scratch, frames - done))
            add(done, frames - done);
        else
            active_ = false;
    }
}

} // namespace sound
