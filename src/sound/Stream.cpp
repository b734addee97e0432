#include "sound/Stream.h"

#include "core/Log.h"

#include <algorithm>
#include <cstddef>
#include <exception>

namespace sound {
namespace {

constexpr int kUndecided = -2;
constexpr int kEndless = -1;

// The sources and the mixer count frames in int; the ring counts its positions without a sign.
constexpr std::size_t kRingSize = Stream::kRingFrames;

std::size_t frameCount(int frames)
{
    return frames > 0 ? static_cast<std::size_t>(frames) : 0;
}

} // namespace

Stream::Stream(std::unique_ptr<SoundSource> source)
    : source_(std::move(source)),
      chunk_(2 * kChunkFrames),
      ring_(new float[2 * kRingFrames]),
      holdsInstruments_(source_->holdsInstruments()),
      parts_(source_->parts())
{
}

Stream::~Stream() = default;

std::unique_ptr<SoundSource> Stream::retire()
{
    retired_.store(true, std::memory_order_release);
    std::lock_guard guard(producer_);
    return std::move(source_);
}

bool Stream::fill()
{
    try {
        for (;;) {
            std::lock_guard guard(producer_);
            if (!source_ || retired())
                return false;
            // A started take wants looks until it has been played out and the next take's
            // beginning is ready, so that a play after its end sounds at once.
            if (!fillChunk())
                return started_.load(std::memory_order_relaxed) == take_ && phase_ != Phase::AwaitingStart;
        }
    } catch (const std::exception& failure) {
        qCWarning(lcSound, "a sound stops: %s", failure.what());
    } catch (...) {
        qCWarning(lcSound, "a sound stops");
    }
    // Out of memory, or a decoder that failed in a way of its own: the take ends where it is.
    std::lock_guard guard(producer_);
    if (phase_ != Phase::Done) {
        if (phase_ != Phase::Tail)
            endPasses();
        finish();
    }
    return false;
}

// Under producer_: renders one chunk, or finds that nothing is to be rendered now (false).
bool Stream::fillChunk()
{
    const std::uint64_t requested = requested_.load(std::memory_order_acquire);
    if (requested != take_)
        beginTake(requested);
    const bool started = started_.load(std::memory_order_acquire) == take_;
    if (phase_ == Phase::AwaitingStart) {
        if (!started)
            return false;
        afterPass();
    }
    if (phase_ == Phase::Done)
        return false;
    const std::uint64_t wanted = started ? kRingFrames : kReadyFrames;
    const std::uint64_t ahead = written_.load(std::memory_order_relaxed) - read_.load(std::memory_order_acquire);
    if (ahead >= wanted)
        return false;
    const int frames = static_cast<int>(std::min<std::uint64_t>(kChunkFrames, wanted - ahead));
    if (phase_ == Phase::Tail) {
        if (source_->renderTail(chunk_.data(), frames))
            push(chunk_.data(), frames);
        else
            finish();
        return true;
    }
    const SoundSource::Rendered rendered = source_->renderPass(chunk_.data(), frames);
    if (rendered.frames == 0 && (rewound_ || !rendered.passEnded)) {
        // A sound that gives nothing, not even from its beginning, would be asked forever.
        endPasses();
        finish();
        return false;
    }
    push(chunk_.data(), rendered.frames);
    rewound_ = false;
    if (rendered.passEnded) {
        if (!started) {
            phase_ = Phase::AwaitingStart; // the play count decides what follows
            return false;
        }
        afterPass();
    }
    return true;
}

void Stream::beginTake(std::uint64_t take)
{
    source_->restart();
    take_ = take;
    phase_ = Phase::Pass;
    passesLeft_ = kUndecided;
    rewound_ = true;
    // Whatever is left of an older take is dropped: the audio thread reads no older take now.
    read_.store(written_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    takeBegan_.store(written_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    takeRendered_.store(take, std::memory_order_release);
}

void Stream::afterPass()
{
    if (passesLeft_ == kUndecided) {
        const int passes = passes_.load(std::memory_order_relaxed);
        passesLeft_ = passes == 0 ? kEndless : passes;
    }
    if (passesLeft_ > 0)
        --passesLeft_;
    if (passesLeft_ == 0) {
        endPasses();
        return;
    }
    source_->rewind();
    rewound_ = true;
    phase_ = Phase::Pass;
}

void Stream::endPasses()
{
    lastPassEnd_.store(written_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    lastPassTake_.store(take_, std::memory_order_release);
    phase_ = Phase::Tail;
}

void Stream::finish()
{
    endAt_.store(written_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    endTake_.store(take_, std::memory_order_release);
    phase_ = Phase::Done;
}

void Stream::push(const float* stereo, int frames)
{
    const std::size_t count = frameCount(frames);
    const std::uint64_t at = written_.load(std::memory_order_relaxed);
    const std::size_t offset = at % kRingSize;
    const std::size_t first = std::min(count, kRingSize - offset);
    std::copy_n(stereo, 2 * first, ring_.get() + 2 * offset);
    std::copy_n(stereo + 2 * first, 2 * (count - first), ring_.get());
    written_.store(at + count, std::memory_order_release);
}

std::uint64_t Stream::start(int passes)
{
    passes_.store(passes, std::memory_order_relaxed);
    std::uint64_t take = requested_.load(std::memory_order_relaxed);
    if (started_.load(std::memory_order_relaxed) == take)
        requested_.store(++take, std::memory_order_release);
    started_.store(take, std::memory_order_release);
    return take;
}

void Stream::rest()
{
    const std::uint64_t started = started_.load(std::memory_order_relaxed);
    if (requested_.load(std::memory_order_relaxed) == started)
        requested_.store(started + 1, std::memory_order_release);
}

Stream::Read Stream::read(std::uint64_t take, float* stereo, int frames)
{
    if (takeRendered_.load(std::memory_order_acquire) != take)
        return {0, false, false};
    const std::uint64_t from = read_.load(std::memory_order_relaxed);
    const std::size_t count = std::min<std::uint64_t>(frameCount(frames), written_.load(std::memory_order_acquire) - from);
    const std::size_t offset = from % kRingSize;
    const std::size_t first = std::min(count, kRingSize - offset);
    std::copy_n(ring_.get() + 2 * offset, 2 * first, stereo);
    std::copy_n(ring_.get(), 2 * (count - first), stereo + 2 * first);
    const std::uint64_t to = from + count;
    read_.store(to, std::memory_order_release);
    Read result{static_cast<int>(count), false, false}; // no more than `frames`
    if (lastPassTake_.load(std::memory_order_acquire) == take)
        result.lastPassEnded = to >= lastPassEnd_.load(std::memory_order_relaxed);
    if (endTake_.load(std::memory_order_acquire) == take)
        result.ended = to >= endAt_.load(std::memory_order_relaxed);
    return result;
}

std::optional<Stream::Progress> Stream::progress(std::uint64_t take) const
{
    if (takeRendered_.load(std::memory_order_acquire) != take)
        return std::nullopt;
    const std::uint64_t began = takeBegan_.load(std::memory_order_relaxed);
    Progress progress{read_.load(std::memory_order_relaxed) - began, std::nullopt};
    if (lastPassTake_.load(std::memory_order_acquire) == take)
        progress.lastPassEnd = lastPassEnd_.load(std::memory_order_relaxed) - began;
    return progress;
}

} // namespace sound
