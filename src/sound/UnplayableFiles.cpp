/*
 * Decides under one mutex whether a failure is news, then logs it after the lock is released, so
 * no thread waits for the log line.
 */
#include "sound/UnplayableFiles.h"

#include "core/Log.h"
#include "sound/Loader.h"

namespace sound {

void UnplayableFiles::tell(const QString& path, const QString& why)
{
    {
        std::lock_guard guard(mutex_);
        const auto told = told_.constFind(path);
        if (told != told_.cend() && *told == why)
            return;
        // Overwrites the earlier reason: A, B, A logs three times.
        told_.insert(ownCopy(path), ownCopy(why));
    }
    qCWarning(lcSound).noquote().nospace() << "cannot play \"" << path << "\": " << why;
}

void UnplayableFiles::forget(const QString& path)
{
    std::lock_guard guard(mutex_);
    told_.remove(path);
}

} // namespace sound
