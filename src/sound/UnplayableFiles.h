#pragma once

#include <QHash>
#include <QString>

#include <mutex>

namespace sound {

// The sound files that could not be played, each with the reason the log gave. A player reads a
// file that failed again at its next play, as it may have been put right meanwhile; a file that
// stays broken is told once, not at every play. A file that plays is forgotten, so that a new
// failure of it is told again, as is a failure for another reason (a pipe now, where the file
// was cut short before). Any thread.
class UnplayableFiles {
public:
    // Writes `cannot play "<path>": <why>` to the log, unless that is what it said last of `path`.
    void tell(const QString& path, const QString& why);
    // The file plays.
    void forget(const QString& path);

private:
    std::mutex mutex_;
    QHash<QString, QString> told_; // path -> why; strings of their own, shared with no thread
};

} // namespace sound
