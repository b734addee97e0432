/*
 * Writes small files into a temporary folder and checks what TextStream gives back for them: where
 * lines are split, how bytes become characters, which paths are refused, and how a byte limit cuts
 * a file. Most tests follow one path: write the bytes, open the stream, read until
 * atEndOfStream(), then compare the lines and the bytes left out. The temporary folder is shared
 * by all the tests and their rows, so a fixture written under a used name replaces the older one,
 * and anything that cannot be made twice needs a check first.
 */
#include "wordlist/TextStream.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

class tst_TextStream : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs a slot ending in _data before its namesake, then calls the namesake once for
    // each row, so the column names and types there must match the QFETCH lines here.
    void readsLinesInFileOrder_data();
    void readsLinesInFileOrder();
    void decodesEveryWindows1252Byte();
    void refusesWhatItCannotRead_data();
    void refusesWhatItCannotRead();
    void closeEndsTheStreamAndOpenStartsAgain();
    void readsOnlyWholeLinesWithinTheLimit_data();
    void readsOnlyWholeLinesWithinTheLimit();
    void hugeFileWithoutLineEndsIsReadNoFurtherThanTheLimit();
    void countsTheLinesLeft();

private:
    QString writeFile(const QString& name, const QByteArray& bytes);

    // Made once with the test object and kept until the run ends; files from earlier rows are
    // still there when a later row starts.
    QTemporaryDir m_dir;
};

// WriteOnly truncates, so no bytes of an earlier, longer fixture remain. The file is closed when
// `file` goes out of scope, which puts all bytes on disk before a caller opens the path. QVERIFY
// returns without a value and so cannot be used here; a failed write ends the run instead.
QString tst_TextStream::writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
    return path;
}

void tst_TextStream::readsLinesInFileOrder_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("one line without line end") << QByteArray("A|1") << QStringList{"A|1"};
    QTest::newRow("one line with CR LF") << QByteArray("A|1\r\n") << QStringList{"A|1"};
    QTest::newRow("last line without CR LF") << QByteArray("A|1\r\nB|2") << QStringList{"A|1", "B|2"};
    QTest::newRow("last line with CR LF") << QByteArray("A|1\r\nB|2\r\n") << QStringList{"A|1", "B|2"};
    QTest::newRow("LF only") << QByteArray("A|1\nB|2\n") << QStringList{"A|1", "B|2"};
    QTest::newRow("mixed line ends") << QByteArray("A\r\nB\nC") << QStringList{"A", "B", "C"};
    QTest::newRow("lone CR stays in its line") << QByteArray("A\rB\r\nC") << QStringList{"A\rB", "C"};
    // Just one CR directly before the LF belongs to the line end: of "A\r\r\n" the line keeps
    // "A\r".
    QTest::newRow("CR CR LF keeps one CR") << QByteArray("A\r\r\n") << QStringList{"A\r"};
    QTest::newRow("CR at the very end") << QByteArray("A\r") << QStringList{"A\r"};
    // A line end closes a line and does not begin another, so this is one empty line, not two,
    // while a file of no bytes has no line at all.
    QTest::newRow("only a line end") << QByteArray("\r\n") << QStringList{""};
    QTest::newRow("empty lines") << QByteArray("\r\nA\r\n\r\n") << QStringList{"", "A", ""};
    QTest::newRow("blanks kept") << QByteArray(" A | 1 \r\n") << QStringList{" A | 1 "};
}

void tst_TextStream::readsLinesInFileOrder()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);

    TextStream stream;
    QVERIFY2(stream.open(writeFile("lines.txt", bytes)), qPrintable(stream.errorString()));
    QStringList read;
    // The size check lets the loop read one line more than expected and then stops it: with 2
    // expected lines it reads at most 3. A stream that fails to end thus gives a failed
    // comparison, not a hanging test.
    while (!stream.atEndOfStream() && read.size() <= lines.size())
        read << stream.readLine();
    QCOMPARE(read, lines);
    QVERIFY(stream.atEndOfStream());
    QCOMPARE(stream.readLine(), QString());
}

// Every byte becomes exactly one character; the five bytes that Windows-1252 leaves
// undefined become the C1 control characters of the same value.
void tst_TextStream::decodesEveryWindows1252Byte()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b) {
        // LF would split the line, so it is left out, and the other 255 bytes must come back as
        // one line. CR may stay, because the byte after it is 0x0E and not LF.
        if (b != '\n')
            bytes.append(char(b));
    }
    TextStream stream;
    QVERIFY(stream.open(writeFile("all-bytes.txt", bytes)));
    const QString line = stream.readLine();
    QVERIFY(stream.atEndOfStream());

    QStringDecoder reference("windows-1252");
    QVERIFY(reference.isValid());
    const QString expected = reference.decode(bytes);
    QCOMPARE(line, expected);

    QCOMPARE(line.size(), bytes.size());
    // Bytes below LF stand at their own index, those above it one place earlier because LF is
    // missing: 0xE9 is 233 and is found at index 232.
    auto at = [&](int byte) { return line.at(byte < '\n' ? byte : byte - 1).unicode(); };
    QCOMPARE(at(0xE9), u'\u00E9'); // é
    QCOMPARE(at(0x80), u'\u20AC'); // €
    QCOMPARE(at(0x99), u'\u2122'); // ™
    QCOMPARE(at(0x9F), u'\u0178'); // Ÿ
    for (int undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        QCOMPARE(at(undefined), char16_t(undefined));
}

void tst_TextStream::refusesWhatItCannotRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing file") << "missing.txt" << "No such file or directory";
    QTest::newRow("missing folder") << "NoFolder/missing.txt" << "No such file or directory";
    QTest::newRow("a folder") << "folder" << "a folder, not a file";
    // Neither may hold the opening up: a pipe without a writer, a device without an end.
    QTest::newRow("a pipe") << "pipe" << "a pipe, not an ordinary file";
    QTest::newRow("a link to /dev/zero") << "zero" << "a device, not an ordinary file";
}

void tst_TextStream::refusesWhatItCannotRead()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QVERIFY(QDir(m_dir.path()).mkpath("folder"));
    // The pipe may remain from an earlier row, and mkfifo fails on a name that exists.
    if (!QFileInfo::exists(m_dir.filePath("pipe")))
        QCOMPARE(::mkfifo(QFile::encodeName(m_dir.filePath("pipe")).constData(), 0600), 0);
    // isSymLink() looks at the link itself and not at its target, so a link from an earlier row is
    // recognised and not made again.
    if (!QFileInfo(m_dir.filePath("zero")).isSymLink())
        QVERIFY(QFile::link("/dev/zero", m_dir.filePath("zero")));
    const QString path = m_dir.filePath(name);
    // Compared again after the refused open, which must not create the missing file or remove what
    // stands there.
    const bool existed = QFileInfo::exists(path);

    TextStream stream;
    QVERIFY(!stream.open(path));
    QCOMPARE(stream.errorString(), reason);
    QVERIFY(stream.atEndOfStream());
    QCOMPARE(QFileInfo::exists(path), existed);
}

void tst_TextStream::closeEndsTheStreamAndOpenStartsAgain()
{
    const QString path = writeFile("two.txt", "A|1\r\nB|2\r\n");
    TextStream stream;
    QVERIFY(stream.open(path));
    QCOMPARE(stream.readLine(), "A|1");
    stream.close();
    QVERIFY(stream.atEndOfStream());
    QCOMPARE(stream.readLine(), QString());

    QVERIFY(stream.open(path));
    QCOMPARE(stream.readLine(), "A|1");
    // Opened again without a close: reading must restart at the first line and not go on with
    // "B|2".
    QVERIFY(stream.open(path));
    QCOMPARE(stream.readLine(), "A|1");
    QCOMPARE(stream.readLine(), "B|2");
    QVERIFY(stream.atEndOfStream());

    QVERIFY(!stream.open(m_dir.filePath("missing.txt")));
    QVERIFY(stream.atEndOfStream());
}

void tst_TextStream::readsOnlyWholeLinesWithinTheLimit_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<qint64>("leftOut");

    // Ten bytes, five for each line with its CR LF; the limits in the rows below count from there.
    const QByteArray two("A|1\r\nB|2\r\n");
    QTest::newRow("whole file within the limit") << two << qint64(10) << QStringList{"A|1", "B|2"} << qint64(0);
    QTest::newRow("limit far above the file") << two << qint64(1000) << QStringList{"A|1", "B|2"} << qint64(0);
    QTest::newRow("limit right after a line end") << two << qint64(5) << QStringList{"A|1"} << qint64(5);
    // Seven bytes reach into the second line. A cut line is dropped whole, so the count of bytes
    // left out starts at the end of the last whole line: 10 - 5 = 5, not 10 - 7 = 3.
    QTest::newRow("limit inside a line") << two << qint64(7) << QStringList{"A|1"} << qint64(5);
    // The second line's text and CR are within nine bytes, but without its LF the line is not
    // whole.
    QTest::newRow("limit between CR and LF") << two << qint64(9) << QStringList{"A|1"} << qint64(5);
    QTest::newRow("limit inside the first line") << two << qint64(2) << QStringList() << qint64(10);
    // The first line takes 4 of the 8 bytes. The limit of 6 cuts the unended last line, so its 4
    // bytes are all left out, including the two that were within the limit.
    QTest::newRow("last line without line end cut") << QByteArray("A|1\nBBBB") << qint64(6) << QStringList{"A|1"}
                                                    << qint64(4);
    QTest::newRow("no line end at all") << QByteArray("ABCDEFGH") << qint64(4) << QStringList() << qint64(8);
    QTest::newRow("limit 0") << two << qint64(0) << QStringList() << qint64(10);
    QTest::newRow("empty file, limit 0") << QByteArray() << qint64(0) << QStringList() << qint64(0);
}

void tst_TextStream::readsOnlyWholeLinesWithinTheLimit()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, maxBytes);
    QFETCH(QStringList, lines);
    QFETCH(qint64, leftOut);

    TextStream stream;
    QVERIFY2(stream.open(writeFile("limited.txt", bytes), maxBytes), qPrintable(stream.errorString()));
    QStringList read;
    while (!stream.atEndOfStream() && read.size() <= lines.size())
        read << stream.readLine();
    QCOMPARE(read, lines);
    QCOMPARE(stream.bytesLeftOut(), leftOut);
}

// 100 MB of NUL bytes without a line end (a sparse file, so it costs no disk): only the
// stream's limit is read, and nothing of it is a whole line.
void tst_TextStream::hugeFileWithoutLineEndsIsReadNoFurtherThanTheLimit()
{
    const qint64 size = qint64(100) * 1000 * 1000;
    const QString path = writeFile("huge.txt", "A|1\r\n");
    QVERIFY(QFile::resize(path, size));

    TextStream stream;
    QVERIFY(stream.open(path));
    QCOMPARE(stream.readLine(), "A|1");
    QVERIFY(stream.atEndOfStream());
    // The first line with its CR LF takes 5 bytes; the NUL bytes after it hold no LF and count as
    // left out, even those within the limit.
    QCOMPARE(stream.bytesLeftOut(), size - 5);

    // Shrinking to nothing first removes the "A|1" line, so the regrown file is NUL bytes from its
    // start and has no whole line.
    QVERIFY(QFile::resize(path, 0));
    QVERIFY(QFile::resize(path, size));
    QVERIFY(stream.open(path));
    QVERIFY(stream.atEndOfStream());
    QCOMPARE(stream.bytesLeftOut(), size);
}

void tst_TextStream::countsTheLinesLeft()
{
    TextStream stream;
    // Four lines: "A", an empty one, "B", and "C" without a line end. Empty and unended lines both
    // count.
    QVERIFY(stream.open(writeFile("count.txt", "A\r\n\r\nB\nC")));
    QCOMPARE(stream.linesLeft(), 4);
    stream.readLine();
    QCOMPARE(stream.linesLeft(), 3);
    stream.readLine();
    stream.readLine();
    QCOMPARE(stream.linesLeft(), 1);
    stream.readLine();
    QCOMPARE(stream.linesLeft(), 0);

    QVERIFY(stream.open(writeFile("count.txt", "A\r\nB\r\n")));
    QCOMPARE(stream.linesLeft(), 2);
}

// Runs under a QCoreApplication, so no display is needed. The .moc include below is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(tst_TextStream)
#include "tst_textstream.moc"
