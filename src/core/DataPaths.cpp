#include "core/DataPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace DataPaths {

QString programFolder()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

QString currentDirectory()
{
    return QDir::toNativeSeparators(QDir::currentPath());
}

QString join(const QString& base, const QString& tail)
{
    QString nativeTail = tail;
    nativeTail.replace(QLatin1Char('\\'), QDir::separator());
    return base + nativeTail;
}

namespace {

// The entry of `folder` whose name equals `name` ignoring letter case; an exact match wins.
QString matchInFolder(const QString& folder, const QString& name, QDir::Filters kind)
{
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(name)).exists())
        return name;
    const QStringList entries = dir.entryList(kind | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return {};
}

// Follows `path` component by component, matching each one in a case-insensitive way where
// the exact spelling is not there. Returns the real path, or empty when a component is missing.
QString resolve(const QString& path, QDir::Filters lastKind)
{
    if (path.isEmpty())
        return {};
    const QString clean = QDir::fromNativeSeparators(path);
    const QStringList parts = clean.split(QLatin1Char('/'));
    QString current = clean.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QDir::currentPath();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            current = QFileInfo(current).dir().absolutePath();
            continue;
        }
        const bool last = i == parts.size() - 1;
        const QString match = matchInFolder(current, part, last ? lastKind : QDir::Dirs);
        if (match.isEmpty())
            return {};
        current = QDir(current).filePath(match);
    }
    return current;
}

} // namespace

QString findFile(const QString& path)
{
    const QString clean = QDir::fromNativeSeparators(path);
    if (!clean.isEmpty() && QFileInfo(clean).isFile())
        return clean;
    const QString found = resolve(clean, QDir::Files);
    return !found.isEmpty() && QFileInfo(found).isFile() ? found : QString();
}

QString findEntry(const QString& path)
{
    const QString clean = QDir::fromNativeSeparators(path);
    if (clean.isEmpty())
        return {};
    // A broken link or an entry that cannot be examined still stands in the way.
    if (QFileInfo(clean).exists() || QFileInfo(clean).isSymLink())
        return clean;
    return resolve(clean, QDir::AllEntries | QDir::System | QDir::Hidden);
}

QString storedFileName(const QString& path)
{
    const QFileInfo info(QDir::fromNativeSeparators(path));
    const QString folder = resolve(info.path(), QDir::Dirs);
    if (folder.isEmpty())
        return {};
    const QString name = matchInFolder(folder, info.fileName(), QDir::Files);
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return {};
    return name;
}

} // namespace DataPaths
