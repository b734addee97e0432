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
    const QString found = DataPaths::findFile(path);
    TextStream stream;
    if (found.isEmpty() || !stream.open(found)) {
        const QString reason = found.isEmpty() ? QStringLiteral("no such file") : stream.errorString();
        qCWarning(lcWordList, "Word list not read: %s: %s", qUtf8Printable(path), qUtf8Printable(reason));
        return {};
    }

    WordList list;
    int skipped = 0;
    while (!stream.atEndOfStream()) {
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
        qCWarning(lcWordList, "Word list %s: %d line(s) without \"|\" skipped", qUtf8Printable(found), skipped);
    return list;
}

} // namespace WordListFile
