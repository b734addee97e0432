/*
 * Takes over Qt's message handler while an object lives: warnings of the watched category gather
 * in one list under a mutex, and the rest go to the handler found at construction, which the
 * destructor puts back.
 */
#include "LoggedLines.h"

#include <QByteArray>

#include <mutex>

namespace {

std::mutex mutex;
QByteArray watched;
QStringList kept;
QtMessageHandler before = nullptr;

void keep(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && context.category && watched == context.category) {
        std::lock_guard guard(mutex);
        kept << message;
        return;
    }
    before(type, context, message);
}

} // namespace

LoggedLines::LoggedLines(const char* category)
{
    std::lock_guard guard(mutex);
    watched = category;
    kept.clear();
    before = qInstallMessageHandler(keep);
}

LoggedLines::~LoggedLines()
{
    qInstallMessageHandler(before);
}

QStringList LoggedLines::lines() const
{
    std::lock_guard guard(mutex);
    return kept;
}
