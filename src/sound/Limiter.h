#pragma once

#include <vector>

namespace sound {

// Holds the mix at or under a ceiling without delaying it. Where the sum of the voices would pass
// the ceiling, the gain falls just enough, sliding down over the few milliseconds before the
// peak (as far as the period being mixed reaches), and comes back to 1 over about a tenth of a
// second. Sound that stays under the ceiling passes unchanged: its gain is exactly 1.
class Limiter {
public:
    static constexpr float kCeiling = 0.891f; // -1 dBFS
    static constexpr int kMaxFrames = 1024;   // the most one process() call takes

    explicit Limiter(int sampleRate);

    // In place, on interleaved stereo frames. Samples that are not numbers become silence.
    // Audio thread: allocates nothing.
    void process(float* stereo, int frames);

    // The gain applied to the last frame (1 when the limiter rests).
    float gain() const { return static_cast<float>(gain_); }

private:
    std::vector<float> gains_; // the gain each frame of a call needs
    double gain_ = 1.0;
    float attackStep_;
    double release_;
};

} // namespace sound
