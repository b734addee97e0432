#include "core/DataPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class tst_DataPaths : public QObject {
    Q_OBJECT
private slots:
    void join_data();
    void join();
    void findFile_data();
    void findFile();
    void storedFileName_data();
    void storedFileName();
    void findEntry_data();
    void findEntry();
};

// An empty file at `relative` under `root`, its folders made; its path, or empty on failure.
static QString makeEmptyFile(const QTemporaryDir& root, const QString& relative)
{
    const QString path = root.filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) ? path : QString();
}

void tst_DataPaths::join_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QString>("joined");
    QTest::newRow("folder") << "/home/kind/miralude" << "\\Geluid\\ballet.mid" << "/home/kind/miralude/Geluid/ballet.mid";
    QTest::newRow("two tails one by one") << "/opt/roz/Beeld" << "\\kat1.gif" << "/opt/roz/Beeld/kat1.gif";
    // At the root the base already ends in a separator: nothing is taken away.
    QTest::newRow("root") << "/" << "\\Data\\Lijst.txt" << "//Data/Lijst.txt";
}

void tst_DataPaths::join()
{
    QFETCH(QString, base);
    QFETCH(QString, tail);
    QFETCH(QString, joined);
    QCOMPARE(DataPaths::join(base, tail), joined);
}

void tst_DataPaths::findFile_data()
{
    QTest::addColumn<QString>("onDisk");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("found");
    QTest::newRow("exact") << "Data/Lijst.txt" << "Data/Lijst.txt" << true;
    QTest::newRow("folder in capitals") << "DATA/Lijst.txt" << "Data/Lijst.txt" << true;
    QTest::newRow("file in other case") << "Geluid/HARP.WAV" << "Geluid/Harp.wav" << true;
    QTest::newRow("missing") << "Geluid/Harp.wav" << "Geluid/Harp2.wav" << false;
    QTest::newRow("folder is not a file") << "Beeld/kat1.gif" << "Beeld" << false;
}

void tst_DataPaths::findFile()
{
    QFETCH(QString, onDisk);
    QFETCH(QString, asked);
    QFETCH(bool, found);
    QTemporaryDir root;
    const QString real = makeEmptyFile(root, onDisk);
    QVERIFY(!real.isEmpty());

    const QString result = DataPaths::findFile(root.path() + QLatin1Char('/') + asked);
    if (found)
        QCOMPARE(result, real);
    else
        QVERIFY(result.isEmpty());
}

void tst_DataPaths::storedFileName_data()
{
    QTest::addColumn<QString>("onDisk");
    QTest::addColumn<QString>("name");
    QTest::newRow("same name") << "Geluid/radetsky.mid" << "radetsky.mid";
    QTest::newRow("other case") << "Geluid/Radetsky.MID" << "Radetsky.MID";
    QTest::newRow("folder in capitals") << "GELUID/radetsky.mid" << "radetsky.mid";
    QTest::newRow("missing") << "Geluid/ballet.mid" << "";
}

void tst_DataPaths::storedFileName()
{
    QFETCH(QString, onDisk);
    QFETCH(QString, name);
    QTemporaryDir root;
    const QString real = makeEmptyFile(root, onDisk);
    QVERIFY(!real.isEmpty());
    QCOMPARE(DataPaths::storedFileName(root.path() + QLatin1String("/Geluid/radetsky.mid")), name);
}

void tst_DataPaths::findEntry_data()
{
    QTest::addColumn<QString>("onDisk");  // "folder:", "pipe:" or "link:" before the name tells its kind
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("found");    // under the test folder; empty when nothing is there
    QTest::newRow("a file") << "Data/Lijst.txt" << "Data/Lijst.txt" << "Data/Lijst.txt";
    QTest::newRow("a file in other case") << "DATA/LIJST.TXT" << "Data/Lijst.txt" << "DATA/LIJST.TXT";
    QTest::newRow("a folder") << "folder:Data/Lijst.txt" << "Data/Lijst.txt" << "Data/Lijst.txt";
    QTest::newRow("a folder in other case") << "folder:data/lijst.txt" << "Data/Lijst.txt" << "data/lijst.txt";
    QTest::newRow("a pipe in other case") << "pipe:Data/lijst.txt" << "Data/Lijst.txt" << "Data/lijst.txt";
    QTest::newRow("a broken link") << "link:Data/Lijst.txt" << "Data/Lijst.txt" << "Data/Lijst.txt";
    QTest::newRow("nothing") << "Data/Ander.txt" << "Data/Lijst.txt" << "";
}

void tst_DataPaths::findEntry()
{
    QFETCH(QString, onDisk);
    QFETCH(QString, asked);
    QFETCH(QString, found);
    QTemporaryDir root;
    const QString kind = onDisk.section(':', 0, 0);
    const QString path = root.filePath(onDisk.section(':', -1));
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    if (kind == "folder")
        QVERIFY(QDir().mkpath(path));
    else if (kind == "pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == "link")
        QVERIFY(QFile::link(root.filePath("nowhere"), path));
    else
        QVERIFY(!makeEmptyFile(root, onDisk).isEmpty());

    const QString result = DataPaths::findEntry(root.path() + QLatin1Char('/') + asked);
    QCOMPARE(result, found.isEmpty() ? QString() : root.filePath(found));
}

QTEST_GUILESS_MAIN(tst_DataPaths)
#include "tst_datapaths.moc"
