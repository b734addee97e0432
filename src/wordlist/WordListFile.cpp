#include "wordlist/WordListFile.h"

#include "core/DataPaths.h"
#include "core/Log.h"
#include "wordlist/TextStream.h"

namespace WordListFile {

QString path()
{
    return DataPaths::join(DataPaths::currentDirectory(), QStringLiteral("\\Data\\Lijst.txt"));
}

WordList read(const QString& path)
{
    // Where the file is not found, whatever stands in its place is opened, so that the error
    // line names the real cause: a folder, a pipe, a folder that cannot be searched.
    QString target = DataPaths::findFile(path);
    if (target.isEmpty())
        target = DataPaths::findEntry(path);
    if (target.isEmpty())
        target = path;
    TextStream stream;
    if (!stream.open(target)) {
        qCWarning(lcWordList, "Word list not read: %s: %s", qUtf8Printable(path), qUtf8Printable(stream.errorString()));
        return {};
    }
    if (stream.bytesLeftOut() > 0)
        qCWarning(lcWordList, "Word list %s is larger than %lld bytes: the last %lld bytes left out",
                  qUtf8Printable(target), TextStream::DefaultMaxBytes, stream.bytesLeftOut());

    WordList list;
    int skipped = 0;
    while (!stream.atEndOfStream()) {
        if (list.terms.size() == MaxEntries) {
            qCWarning(lcWordList, "Word list %s has more than %d entries: the last %lld line(s) left out",
                      qUtf8Printable(target), MaxEntries, qlonglong(stream.linesLeft()));
            break;
        }
        const QString line = stream.readLine();
        const qsizetype termEnd = line.indexOf(u'|');
        if (termEnd < 0) {
            ++skipped;
            continue;
        }
        qsizetype meaningEnd = line.indexOf(u'|', termEnd + 1);
        if (meaningEnd < 0)
            meaningEnd = line.size();
        list.terms.append(line.first(termEnd));
        list.meanings.append(line.sliced(termEnd + 1, meaningEnd - termEnd - 1));
    }
    if (skipped > 0)
        qCWarning(lcWordList, "Word list %s: %d line(s) without \"|\" skipped", qUtf8Printable(target), skipped);
    return list;
}

} // namespace WordListFile
