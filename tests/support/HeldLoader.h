#pragma once

#include "sound/Loader.h"

#include <future>

// Keeps a loader busy with a job that waits until this goes (or letGo()), so that the files set
// meanwhile wait for it: a loader as slow to be scheduled as the test wants.
class HeldLoader {
public:
    explicit HeldLoader(sound::Loader& loader)
    {
        loader.post([held = release_.get_future().share()] { held.wait(); });
    }
    ~HeldLoader() { letGo(); }
    HeldLoader(const HeldLoader&) = delete;
    HeldLoader& operator=(const HeldLoader&) = delete;

    void letGo()
    {
        if (!released_)
            release_.set_value();
        released_ = true;
    }

private:
    std::promise<void> release_;
    bool released_ = false;
};
