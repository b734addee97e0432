#include "sound/Voice.h"

#include "sound/KeptInstruments.h"
#include "sound/Loader.h"
#include "sound/Mixer.h"
#include "core/Log.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <utility>

namespace sound {
namespace {

int playCountOf(int count)
{
    return count < 0 ? 1 : count;
}

} // namespace

// What a voice shares with the jobs that prepare its files.
struct Voice::Preparation {
    Preparation(Mixer& toMixer, Loader& onLoader, Voice* forVoice) : mixer(toMixer), loader(onLoader), voice(forVoice) {}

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
    std::shared_ptr<Stream> stream;
    std::shared_ptr<Stream> cut;
    {
        const auto lock = mixer_.lock();
        preparation_->voice = nullptr;
        preparation_->latestLoad.fetch_add(1, std::memory_order_relaxed);
        // Silent from here: the audio thread may mix the voice once more before it leaves the mixer.
        active_ = false;
        startWhenPrepared_ = false;
        cut_.over = true;
        stream = std::move(stream_);
        cut = std::move(cut_.stream);
    }
    mixer_.remove(this);
    retireLater(std::move(stream));
    retireLater(std::move(cut));
}

// The stream is rendered no further, and its source is freed on the loader thread, which made it:
// freeing a piece's instruments here could wait for the loader.
void Voice::retireLater(std::shared_ptr<Stream> stream)
{
    retireOn(loader_, std::move(stream));
}

void Voice::retireOn(Loader& loader, std::shared_ptr<Stream> stream)
{
    if (!stream)
        return;
    stream->abandon();
    loader.post([stream] { stream->retire(); });
}

void Voice::load(const QString& path)
{
    file_ = path;
    QString error;
    const std::optional<SoundFile> file = findSoundFile(path, error);
    std::shared_ptr<Stream> previous;
    std::shared_ptr<Stream> earlierCut; // over, and let go of after the lock
    std::vector<std::shared_ptr<Stream>> resting;
    std::vector<std::shared_ptr<KeptInstruments::Kept>> keptForOthers;
    std::uint64_t load = 0;
    {
        const auto lock = mixer_.lock();
        if (cut_.over)
            earlierCut = letGoOfCutLocked();
        stopLocked();
        previous = std::move(stream_);
        preparing_ = file.has_value();
        load = preparation_->latestLoad.fetch_add(1, std::memory_order_relaxed) + 1;
        if (file && file->kind == SoundKind::Midi) {
            resting = takeRestingPiecesLocked(mixer_, this);
            for (KeptInstruments* kept : mixer_.kept_) {
                if (!kept->keptFile().isEmpty() && kept->keptFile() != file->path)
                    keptForOthers.push_back(kept->letGoLocked());
            }
        }
    }
    // Their instruments are freed on the loader before this piece's are read, which take the
    // memory they leave.
    for (std::shared_ptr<Stream>& stream : resting)
        retireLater(std::move(stream));
    for (std::shared_ptr<KeptInstruments::Kept>& kept : keptForOthers)
        KeptInstruments::letGoOnLoader(loader_, std::move(kept));
    retireLater(std::move(earlierCut));
    if (!file) {
        loader_.unplayable().tell(path, error);
        retireLater(std::move(previous));
        return;
    }
    if (previous)
        previous->abandon();
    loader_.post([previous, preparation = preparation_, load, path = ownCopy(path),
                  file = SoundFile{ownCopy(file->path), file->kind}, sampleRate = mixer_.sampleRate()]() mutable {
        prepare(*preparation, load, path, file, sampleRate, std::move(previous));
    });
}

// Loader thread.
void Voice::prepare(Preparation& preparation, std::uint64_t load, const QString& path, const SoundFile& file,
                    int sampleRate, std::shared_ptr<Stream> previous)
{
    // The last file is let go of before the next is opened, so that never two pieces' instruments
    // are in memory at once. The memory stays with the allocator, for the next file's instruments:
    // given back to the system, it costs a page fault a page when it is taken again (20 ms for the
    // overture's violins on a virtual machine); it goes back when a screen closes.
    if (previous)
        previous->retire();
    previous.reset();
    const auto superseded = [&] { return preparation.latestLoad.load(std::memory_order_relaxed) != load; };
    const Cancelled cancelled = [&] { return superseded() || preparation.loader.stopping(); };
    if (cancelled())
        return;
    qCDebug(lcSound, "preparing %s", qUtf8Printable(path));
    QElapsedTimer preparing;
    preparing.start();
    QString error;
    std::shared_ptr<Stream> stream = open(preparation, file, sampleRate, cancelled, error);
    if (stream) {
        qCDebug(lcSound, "%s ready to play after %.1f ms", qUtf8Printable(path), preparing.nsecsElapsed() / 1e6);
        preparation.loader.unplayable().forget(path);
    } else {
        if (cancelled())
            return;
        // Before the hand-over, so that the line is written by the time the player reads stopped.
        preparation.loader.unplayable().tell(path, error);
    }
    std::shared_ptr<Stream> unused; // freed after the lock, on this thread
    {
        const auto lock = preparation.mixer.lock();
        if (preparation.voice && !superseded())
            unused = preparation.voice->takePrepared(stream);
        else
            unused = std::move(stream);
    }
    if (stream)
        preparation.mixer.feeder().add(std::move(stream));
}

// Loader thread: the file's source, in a stream with its first frames rendered. Whatever goes
// wrong is this file's failure alone.
std::shared_ptr<Stream> Voice::open(Preparation& preparation, const SoundFile& file, int sampleRate,
                                    const Cancelled& cancelled, QString& error)
{
    try {
        std::unique_ptr<SoundSource> source = openSoundFile(file, sampleRate, preparation.synth, error, cancelled);
        if (!source)
            return nullptr;
        auto stream = std::make_shared<Stream>(std::move(source));
        stream->fill(); // the first frames, ready for a play
        return stream;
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

// Under the mixer's lock, on the loader thread. Returns the stream of the cut that the new take
// ends, for the loader to let go of after the lock.
std::shared_ptr<Stream> Voice::takePrepared(std::shared_ptr<Stream> stream)
{
    preparing_ = false;
    stream_ = std::move(stream); // replaces nothing: load() took the previous sound away
    if (!startWhenPrepared_)
        return nullptr;
    startWhenPrepared_ = false;
    if (stream_)
        return startLocked();
    stopLocked();
    return nullptr;
}

void Voice::setPlayCount(int count)
{
    playCount_ = playCountOf(count);
}

bool Voice::withoutItsSound()
{
    const auto lock = mixer_.lock();
    return !file_.isEmpty() && !stream_ && !preparing_;
}

void Voice::play()
{
    if (withoutItsSound())
        load(QString(file_));
    std::shared_ptr<Stream> cut; // ended by this play, let go of after the lock
    {
        const auto lock = mixer_.lock();
        if (!stream_ && !preparing_)
            return;
        playing_.store(true, std::memory_order_release);
        if (stream_)
            cut = startLocked();
        else
            startWhenPrepared_ = true;
    }
    retireLater(std::move(cut));
    mixer_.feeder().wake();
    mixer_.wake();
}

// Returns the stream of the cut that this take ends (the new take follows it in the very next
// period), for the caller to retire after the lock.
std::shared_ptr<Stream> Voice::startLocked()
{
    take_ = stream_->start(playCount_);
    active_ = true;
    heard_ = false;
    cut_.over = true;
    return letGoOfCutLocked();
}

// Under the mixer's lock, once the cut is over: its stream, for the caller to retire after the
// lock; nothing when it is the voice's own stream still (a stop, and a play of the same sound).
std::shared_ptr<Stream> Voice::letGoOfCutLocked()
{
    std::shared_ptr<Stream> stream = std::move(cut_.stream);
    return stream == stream_ ? nullptr : stream;
}

void Voice::stop()
{
    std::shared_ptr<Stream> released;
    {
        const auto lock = mixer_.lock();
        stopLocked();
        const bool instrumentsKept = std::any_of(mixer_.kept_.begin(), mixer_.kept_.end(),
                                                 [](const KeptInstruments* kept) { return !kept->keptFile().isEmpty(); });
        if (stream_ && stream_->holdsInstruments() && (playCount_ != 0 || instrumentsKept))
            released = std::move(stream_); // play() opens the file again
    }
    // The feeder is not woken: it looks again within its interval at a take that sounded, and
    // it has nothing to render before the cut is over. Woken here, it could take this thread's
    // processor between a click's stop and its play, and the next period find the cut silenced.
    retireLater(std::move(released));
}

// Under the mixer's lock: the pieces that other voices keep, stopped, for a play that may come
// (the background music switched off). A piece about to be prepared needs the SoundFont's memory
// more: they let go of it, and open their file again at their next play.
std::vector<std::shared_ptr<Stream>> Voice::takeRestingPiecesLocked(Mixer& mixer, const Voice* except)
{
    std::vector<std::shared_ptr<Stream>> taken;
    for (Voice* other : mixer.voices_) {
        if (other == except || other->busy() || !other->stream_ || !other->stream_->holdsInstruments())
            continue;
        taken.push_back(std::move(other->stream_)); // its play() opens the file again
    }
    return taken;
}

// A take that sounds becomes the cut, which the audio thread silences in its next period unless
// a play waits for its file by then; its stream rests only once the cut is over, as the beginning
// of the next take would take the place of what is left of it.
void Voice::stopLocked()
{
    if (active_) {
        // The cut before it ended when this take started, and was let go of then.
        cut_ = {stream_, take_, static_cast<int>(std::int64_t{kCutSoundsOnForMs} * mixer_.sampleRate() / 1000), false};
    } else if (stream_ && (cut_.over || cut_.stream != stream_)) {
        stream_->rest();
    }
    active_ = false;
    startWhenPrepared_ = false;
    playing_.store(false, std::memory_order_release);
}

Voice::Progress Voice::progress() const
{
    const auto lock = mixer_.lock();
    Progress progress;
    progress.busy = busy();
    if (active_ && stream_) {
        progress.take = stream_->progress(take_);
        progress.parts = stream_->parts();
    }
    return progress;
}

// Audio thread: the cut sounds on while a play waits for its file, for as long as it may and has
// frames; else it is over, and silent from here.
void Voice::mixCut(float* stereo, int frames, float* scratch)
{
    if (startWhenPrepared_ && cut_.framesLeft > 0) {
        const Stream::Read got = cut_.stream->read(cut_.take, scratch, std::min(frames, cut_.framesLeft));
        for (int i = 0; i < 2 * got.frames; ++i)
            stereo[i] += gain_ * scratch[i];
        cut_.framesLeft -= frames;
        if (!got.ended && got.frames > 0)
            return;
    }
    cut_.over = true;
    if (cut_.stream == stream_ && !active_)
        stream_->rest();
}

void Voice::mixInto(float* stereo, int frames, float* scratch)
{
    if (!cut_.over)
        mixCut(stereo, frames, scratch);
    if (!active_)
        return;
    const Stream::Read got = stream_->read(take_, scratch, frames);
    for (int i = 0; i < 2 * got.frames; ++i)
        stereo[i] += gain_ * scratch[i];
    if (got.lastPassEnded)
        playing_.store(false, std::memory_order_release);
    if (got.ended) {
        active_ = false;
        playing_.store(false, std::memory_order_release);
        stream_->rest();
        return;
    }
    if (got.frames > 0)
        heard_ = true;
    if (got.frames < frames && heard_)
        underruns_.fetch_add(1, std::memory_order_relaxed);
}

} // namespace sound
