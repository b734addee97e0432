// Opening the word list screen: building it, reading the word list file in its load step and
// painting it for the first time, with the shipped word list and with one of 100,000 lines.
// Also the time a typed letter takes to bring the first matching term to the top. Then the
// hostile files: a term of 5 million characters (open, its meaning shown, closing), 100 MB
// without a line end, and 16 MiB of nothing but "|".
//
// Run on the offscreen platform: QT_QPA_PLATFORM=offscreen bench_wordlistscreen [hostile]
// ("hostile": the hostile files only).

#include "GeneratedWordList.h"
#include "kit/ListBox.h"
#include "kit/SimpleComboBox.h"
#include "wordlist/frmLijst.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Sees the first paint of a widget.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Processor time of the whole process: on a busy machine it shows the program's own share.
double cpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Timing {
    double openMs;     // construction, load step, show, first paint of the term list
    double openCpuMs;  // the same in processor time
    double typeMs;     // the typed letters: each scrolls the first matching term to the top
    int terms;
};

Timing openOnce(const QString& typed)
{
    QElapsedTimer clock;
    clock.start();
    const double cpuStart = cpuMs();
    auto* lijst = new frmLijst;
    PaintWatch watch;
    lijst->cboZoek->list()->viewport()->installEventFilter(&watch);
    lijst->showScreen();
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    const double openMs = clock.nsecsElapsed() / 1e6;
    const double openCpuMs = cpuMs() - cpuStart;

    QLineEdit* edit = lijst->cboZoek->editField();
    edit->setFocus();
    clock.restart();
    QTest::keyClicks(edit, typed);
    const double typeMs = clock.nsecsElapsed() / 1e6;

    const int terms = lijst->cboZoek->listCount();
    lijst->closeScreen();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return {openMs, openCpuMs, typeMs, terms};
}

void report(const char* what, const QString& typed, int runs)
{
    openOnce(typed);  // warm-up: fonts, style, first-time allocations
    std::vector<double> open, openCpu, type;
    int terms = 0;
    for (int i = 0; i < runs; ++i) {
        const Timing t = openOnce(typed);
        open.push_back(t.openMs);
        openCpu.push_back(t.openCpuMs);
        type.push_back(t.typeMs);
        terms = t.terms;
    }
    const auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double fastest = *std::min_element(open.begin(), open.end());
    std::printf("%s, %d terms, %d runs\n", what, terms, runs);
    std::printf("  open to first paint: median %.2f ms (fastest %.2f ms), processor time median %.2f ms\n",
                median(open), fastest, median(openCpu));
    std::printf("  typing \"%s\": median %.2f ms per key\n", qPrintable(typed),
                median(type) / double(std::max<qsizetype>(1, typed.size())));
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Open to first paint; the first term chosen and its meaning shown and painted; the screen
// closed and gone, as "&Sluiten" closes it after showing the lesson screen. Medians of `runs`.
void reportHostile(const char* what, int runs)
{
    std::vector<double> open, meaning, close;
    int terms = 0;
    // A term without a meaning brings the word list's message box; it is answered at once.
    QTimer answer;
    answer.setInterval(1);
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->done(QMessageBox::Ok);
    });
    answer.start();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        auto* lijst = new frmLijst;
        PaintWatch listPainted;
        lijst->cboZoek->list()->viewport()->installEventFilter(&listPainted);
        lijst->showScreen();
        while (!listPainted.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        open.push_back(clock.nsecsElapsed() / 1e6);
        terms = lijst->cboZoek->listCount();

        clock.restart();
        if (terms > 0) {
            ListBox* list = lijst->cboZoek->list();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->visualRect(list->model()->index(0, 0)).center());
            if (lijst->cmdZoek->isVisible()) {
                PaintWatch meaningPainted;
                lijst->txtZoek1->viewport()->installEventFilter(&meaningPainted);
                lijst->cmdZoek->click();
                while (!meaningPainted.painted)
                    QCoreApplication::processEvents(QEventLoop::AllEvents);
            }
        }
        meaning.push_back(clock.nsecsElapsed() / 1e6);

        clock.restart();
        lijst->closeScreen();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        close.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("%s, %d terms, %d runs\n", what, terms, runs);
    std::printf("  open to first paint: median %.2f ms; first term chosen and its meaning shown: median %.2f ms; "
                "closing: median %.2f ms\n", median(open), median(meaning), median(close));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is measured
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir(dir.path()).mkpath("Data")) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    QDir::setCurrent(dir.path());
    const QString wordList = QDir(dir.path()).filePath("Data/Lijst.txt");
    const bool onlyHostile = app.arguments().contains(QStringLiteral("hostile"));

    QFile shipped(QStringLiteral(ROZ_SOURCE_DIR "/data/Data/Lijst.txt"));
    if (!onlyHostile) {
        if (shipped.open(QIODevice::ReadOnly) && writeFile(wordList, shipped.readAll()))
            report("shipped data/Data/Lijst.txt", "TR", 50);
        else
            std::printf("shipped data/Data/Lijst.txt: not there, skipped\n");

        if (!writeFile(wordList, generatedWordList(100000))) {
            std::fprintf(stderr, "cannot write the generated word list\n");
            return 1;
        }
        // "x" begins no term: every term is compared, the slowest key.
        report("generated, 100,000 lines", "x", 10);
    }

    // Warnings of the hostile files are expected; they would only fill the output.
    QLoggingCategory::setFilterRules(QStringLiteral("rozuvururi.wordlist.warning=false"));
    const QByteArray longMeaning = "Heel lang: " + QByteArray(1000000, 'b');
    if (!writeFile(wordList, "LANG" + QByteArray(5000000, 'A') + '|' + longMeaning + "\r\nHARP|Snaren.\r\n"))
        return 1;
    reportHostile("a term of 5,000,000 characters with a meaning of 1,000,000", 5);
    QFile::remove(wordList);
    if (!writeFile(wordList, "HARP|Snaren.\r\n") || !QFile::resize(wordList, qint64(100) * 1000 * 1000))
        return 1;
    reportHostile("a line, then 100 MB of NUL bytes without a line end", 5);
    if (!writeFile(wordList, QByteArray(16 * 1024 * 1024, '|')))
        return 1;
    reportHostile("16 MiB of \"|\"", 5);
    return 0;
}
