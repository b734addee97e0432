#include "sound/Limiter.h"

#include <algorithm>
#include <cmath>

namespace sound {
namespace {

constexpr double kAttackSeconds = 0.002;
constexpr double kReleaseSeconds = 0.1;

} // namespace

Limiter::Limiter(int sampleRate)
    : gains_(kMaxFrames),
      attackStep_(static_cast<float>(1.0 / (kAttackSeconds * sampleRate))),
      release_(1.0 - std::exp(-1.0 / (kReleaseSeconds * sampleRate)))
{
}

void Limiter::process(float* stereo, int frames)
{
    const std::size_t count = static_cast<std::size_t>(std::clamp(frames, 0, kMaxFrames));
    // The gain each frame needs to stay under the ceiling.
    for (std::size_t i = 0; i < count; ++i) {
        float& left = stereo[2 * i];
        float& right = stereo[2 * i + 1];
        if (!std::isfinite(left) || !std::isfinite(right))
            left = right = 0.0f;
        const float peak = std::max(std::abs(left), std::abs(right));
        gains_[i] = peak > kCeiling ? kCeiling / peak : 1.0f;
    }
    // Looking ahead within the call: the gain slides down to a peak instead of jumping at it.
    for (std::size_t i = count; i-- > 1;)
        gains_[i - 1] = std::min(gains_[i - 1], gains_[i] + attackStep_);
    for (std::size_t i = 0; i < count; ++i) {
        if (gain_ < 1.0) {
            gain_ += (1.0 - gain_) * release_;
            if (gain_ > 0.9999) // a thousandth of a decibel: back to untouched
                gain_ = 1.0;
        }
        gain_ = std::min(gain_, static_cast<double>(gains_[i]));
        if (gain_ < 1.0) {
            // Clamped as well: the product may round a hair past the ceiling.
            const auto held = [this](float sample) {
                return std::clamp(static_cast<float>(sample * gain_), -kCeiling, kCeiling);
            };
            stereo[2 * i] = held(stereo[2 * i]);
            stereo[2 * i + 1] = held(stereo[2 * i + 1]);
        }
    }
}

} // namespace sound
