/*
 * Keeps the instruments of one MIDI file pinned, so that they are already read when a player needs
 * them. The constructor enters the object in the mixer's list under the mixer's lock and posts the
 * reading to the loader; letting go marks the shared state and posts a second job that releases
 * what the first one pinned. Both jobs share ownership of that state, so they can run after the
 * object is gone.
 */
#include "sound/KeptInstruments.h"

#include "sound/AudioEngine.h"
#include "sound/FileKind.h"
#include "sound/Loader.h"
#include "sound/MidiSynth.h"
#include "sound/Mixer.h"
#include "sound/SoundFont.h"
#include "sound/SoundSource.h"
#include "sound/Voice.h"
#include "core/Log.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace sound {

struct KeptInstruments::Kept {
    std::atomic<bool> letGo = false; // set on the user-interface thread: stop reading
    // Loader thread only.
    std::shared_ptr<SoundFont> font;
    MidiSynth::Instruments pinned;
};

KeptInstruments::KeptInstruments(const QString& path)
    : KeptInstruments(AudioEngine::instance().mixer(), AudioEngine::instance().loader(), path)
{
}

KeptInstruments::KeptInstruments(Mixer& mixer, Loader& loader, const QString& path)
    : mixer_(mixer), loader_(loader), kept_(std::make_shared<Kept>())
{
    // With a missing or other kind of file, file_ stays empty; letGoLocked() then returns null and
    // the destructor posts no job.
    QString error;
    const std::optional<SoundFile> file = findSoundFile(path, error);
    if (!file || file->kind != SoundKind::Midi)
        return;
    std::vector<std::shared_ptr<Stream>> resting;
    {
        const auto lock = mixer_.lock();
        file_ = file->path;
        mixer_.kept_.push_back(this);
        resting = Voice::takeRestingPiecesLocked(mixer_, nullptr);
    }
    // Done once the lock's scope has ended, and before the reading job is posted.
    for (std::shared_ptr<Stream>& stream : resting)
        Voice::retireOn(loader_, std::move(stream));

    // The job captures no `this`, as the object may be destroyed while the job waits or runs. The
    // loader is held by reference and must outlive it.
    loader_.post([kept = kept_, found = SoundFile{ownCopy(file->path), file->kind},
                  sampleRate = mixer_.sampleRate(), &loader = loader_] {
        const Cancelled cancelled = [&] { return kept->letGo.load(std::memory_order_relaxed) || loader.stopping(); };
        if (cancelled())
            return;
        QString why; // the player given the file says it
        std::optional<MidiSequence> sequence = readMidiFile(found, sampleRate, why);
        if (!sequence)
            return;
        kept->font = SoundFont::shared(why);
        if (!kept->font)
            return;
        MidiSynth::pinInstrumentsOf(*kept->font, *sequence, kept->pinned, cancelled);
        qCDebug(lcSound, "%s: %zu instruments kept read", qUtf8Printable(found.path), kept->pinned.size());
    });
}

KeptInstruments::~KeptInstruments()
{
    std::shared_ptr<Kept> kept;
    {
        const auto lock = mixer_.lock();
        mixer_.kept_.erase(std::remove(mixer_.kept_.begin(), mixer_.kept_.end(), this), mixer_.kept_.end());
        kept = letGoLocked();
    }
    letGoOnLoader(loader_, std::move(kept));
}

std::shared_ptr<KeptInstruments::Kept> KeptInstruments::letGoLocked()
{
    if (file_.isEmpty())
        return nullptr;
    file_.clear();
    // Relaxed is enough: the flag only asks the job to stop, and font and pinned are touched by
    // loader jobs alone.
    kept_->letGo.store(true, std::memory_order_relaxed);
    return kept_;
}

void KeptInstruments::letGoOnLoader(Loader& loader, std::shared_ptr<Kept> kept)
{
    if (!kept)
        return;
    // After the job that reads them, which the loader runs first.
    loader.post([kept] {
        // The font is null when the reading job ended before it got one; nothing was pinned then.
        if (kept->font)
            MidiSynth::release(*kept->font, kept->pinned);
        kept->pinned.clear();
        kept->font.reset();
    });
}

} // namespace sound
