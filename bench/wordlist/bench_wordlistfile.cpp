// Loading the word list: reading, decoding and splitting a file of 100 to 100,000 lines into
// the two lists, as the word list screen does each time it is opened.

#include "wordlist/WordListFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "GeneratedWordList.h"

#include <cstdio>

namespace {

void BM_ReadWordList(benchmark::State& state)
{
    const int lines = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath("Lijst.txt");
    {
        QFile file(path);
        const QByteArray bytes = generatedWordList(lines);
        if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            state.SkipWithError("cannot write the word list");
            return;
        }
        state.counters["bytes"] = double(bytes.size());
    }

    for (auto _ : state) {
        WordList list = WordListFile::read(path);
        if (list.terms.size() != lines || list.meanings.size() != lines) {
            state.SkipWithError("the word list came back incomplete");
            return;
        }
        benchmark::DoNotOptimize(list);
    }
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_ReadWordList)->Arg(100)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
