/*
 * Tests how WordListFile turns a file of "term|meaning" lines into two parallel lists, what it
 * logs, and where it looks for the file. Each test or data row works in a fresh temporary folder,
 * which init() makes and cleanup() removes after restoring the current directory. init() also
 * turns every warning into a failure, so a test that expects a log line has to announce it before
 * it calls read(). One test reads the shipped list from the source tree instead, and checks its
 * raw bytes against the entries read.
 */
#include "wordlist/WordListFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include "wordlist/TextStream.h"

#include <sys/stat.h>

// Qt Test runs the private slots in this order and calls init() and cleanup() around every data
// row. A slot ending in "_data" is no test itself; it fills the table for the test of the same
// name.
class tst_WordListFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readsTermsAndMeanings_data();
    void readsTermsAndMeanings();
    void missingFileGivesAnEmptyList_data();
    void missingFileGivesAnEmptyList();
    void pathIsFormedFromTheCurrentDirectoryWhenAsked();
    void findsTheFileInAnyLetterCase_data();
    void findsTheFileInAnyLetterCase();
    void leavesTheFileUntouched();
    void shippedListIsWellFormed();
    void hugeOrHostileFilesAreReadWithinTheLimits_data();
    void hugeOrHostileFilesAreReadWithinTheLimits();

private:
    // Writes `bytes` to `relative` under the test's folder, making folders as needed.
    QString writeFile(const QString& relative, const QByteArray& bytes);

    // Owns the folder on disk: resetting the pointer deletes it with all its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Where the process stood before the test, since some tests change the current directory.
    QString m_startDirectory;
};

void tst_WordListFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_startDirectory = QDir::currentPath();
    // Because of this, a row that expects no log line also proves that read() kept silent.
    // Messages announced with ignoreMessage() do not count.
    QTest::failOnWarning(QRegularExpression(".*"));
}

void tst_WordListFile::cleanup()
{
    // Must come before the reset, so that the process does not stand in a folder that is being
    // deleted.
    QDir::setCurrent(m_startDirectory);
    m_dir.reset();
}

QString tst_WordListFile::writeFile(const QString& relative, const QByteArray& bytes)
{
    const QString path = m_dir->filePath(relative);
    // Makes every parent folder, which missingFileGivesAnEmptyList() uses to put a folder where
    // the file should be.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // QVERIFY cannot be used here, as it returns without a value on failure; qFatal ends the run
    // rather than let a test go on with a wrong fixture.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
    return path;
}

void tst_WordListFile::readsTermsAndMeanings_data()
{
    // Column names and types have to match the QFETCH calls in the test.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("terms");
    QTest::addColumn<QStringList>("meanings");
    QTest::addColumn<int>("skipped"); // lines without "|", told on standard error

    QTest::newRow("empty file") << QByteArray() << QStringList() << QStringList() << 0;
    QTest::newRow("one entry")
        << QByteArray("HARP|een snaarinstrument") << QStringList{"HARP"} << QStringList{"een snaarinstrument"} << 0;
    QTest::newRow("last line without CR LF")
        << QByteArray("A|1\r\nB|2") << QStringList{"A", "B"} << QStringList{"1", "2"} << 0;
    QTest::newRow("last line with CR LF")
        << QByteArray("A|1\r\nB|2\r\n") << QStringList{"A", "B"} << QStringList{"1", "2"} << 0;
    QTest::newRow("LF-only line ends")
        << QByteArray("A|1\nB|2\n") << QStringList{"A", "B"} << QStringList{"1", "2"} << 0;
    // Only the first two fields count; whatever follows a second bar is dropped without a log
    // line.
    QTest::newRow("three fields")
        << QByteArray("VIOOL|strijkinstrument|extra\r\n") << QStringList{"VIOOL"} << QStringList{"strijkinstrument"} << 0;
    QTest::newRow("four fields, one empty")
        << QByteArray("A|1||3\r\n") << QStringList{"A"} << QStringList{"1"} << 0;
    QTest::newRow("blanks around the bar")
        << QByteArray(" HOBO | blaasinstrument \r\n") << QStringList{" HOBO "} << QStringList{" blaasinstrument "} << 0;
    // Both entries stay, in file order, so the result cannot be a map keyed by term.
    QTest::newRow("duplicate terms")
        << QByteArray("A|eerste\r\nA|tweede\r\n") << QStringList{"A", "A"} << QStringList{"eerste", "tweede"} << 0;
    // An empty field still makes an entry, which keeps both lists the same length.
    QTest::newRow("empty meaning")
        << QByteArray("TERM|\r\nB|2\r\n") << QStringList{"TERM", "B"} << QStringList{"", "2"} << 0;
    QTest::newRow("empty term")
        << QByteArray("|zonder woord\r\n") << QStringList{""} << QStringList{"zonder woord"} << 0;
    QTest::newRow("file order, not alphabetical")
        << QByteArray("ZANG|1\r\nALT|2\r\nMIDDEN|3\r\n") << QStringList{"ZANG", "ALT", "MIDDEN"}
        << QStringList{"1", "2", "3"} << 0;
    QTest::newRow("letter case kept")
        << QByteArray("Piano|Toetsen\r\n") << QStringList{"Piano"} << QStringList{"Toetsen"} << 0;
    // 0xC9 and 0xE9 are É and é, and 0x80 is the euro sign. 0x81 has no character in Windows-1252
    // and is expected to come through as U+0081.
    QTest::newRow("Windows-1252 text")
        << QByteArray("CAF\xC9|caf\xE9, \x80 5 \x81\r\n") << QStringList{QStringLiteral("CAF\u00C9")}
        << QStringList{QStringLiteral("caf\u00E9, \u20AC 5 \u0081")} << 0;
    // Three empty lines are counted: the first, the middle and the last. The end of the file after
    // the final CR LF is not a fourth.
    QTest::newRow("empty lines add nothing")
        << QByteArray("\r\nA|1\r\n\r\nB|2\r\n\r\n") << QStringList{"A", "B"} << QStringList{"1", "2"} << 3;
    QTest::newRow("line without bar adds nothing")
        << QByteArray("A|1\r\nGEEN STREEP\r\nB|2") << QStringList{"A", "B"} << QStringList{"1", "2"} << 1;
    QTest::newRow("only lines without bar")
        << QByteArray("EEN\r\nTWEE") << QStringList() << QStringList() << 2;
    // The length 11 is given because the text holds NULs, at which a plain literal would be cut
    // off. The two lines are A NUL B, bar, x NUL, CR LF, and then NUL, bar, NUL.
    QTest::newRow("NUL bytes are characters of their field")
        << QByteArray("A\0B|x\0\r\n\0|\0", 11) << QStringList{QStringView(u"A\0B", 3).toString(), QString(QChar(0))}
        << QStringList{QStringView(u"x\0", 2).toString(), QString(QChar(0))} << 0;
}

void tst_WordListFile::readsTermsAndMeanings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, terms);
    QFETCH(QStringList, meanings);
    QFETCH(int, skipped);

    const QString path = writeFile("Data/Lijst.txt", bytes);
    // Has to stand before read(). It also fails the test if the message never comes, so the count
    // of skipped lines is checked in both directions.
    if (skipped > 0)
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QStringLiteral("^Word list .*Lijst\\.txt: %1 line\\(s\\) without").arg(skipped)));
    const WordList list = WordListFile::read(path);
    QCOMPARE(list.terms, terms);
    QCOMPARE(list.meanings, meanings);
}

void tst_WordListFile::missingFileGivesAnEmptyList_data()
{
    // A prefix "pipe:" or "zero:" asks the test for a named pipe or a link to /dev/zero at that
    // path; anything else is written as an ordinary file.
    QTest::addColumn<QString>("present"); // what exists under the test folder
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("reason");  // as the log line gives it

    QTest::newRow("missing file") << "Data/Ander.txt" << "Data/Lijst.txt" << "No such file or directory";
    QTest::newRow("missing folder") << "Geluid/ballet.mid" << "Data/Lijst.txt" << "No such file or directory";
    // Writing "x" below it makes Lijst.txt a folder.
    QTest::newRow("a folder in the file's place") << "Data/Lijst.txt/x" << "Data/Lijst.txt" << "a folder, not a file";
    QTest::newRow("a folder in another letter case") << "DATA/LIJST.TXT/x" << "Data/Lijst.txt" << "a folder, not a file";
    // Opening a pipe that nobody writes to would block, so the test can finish only if read()
    // turns it away first.
    QTest::newRow("a pipe in the file's place") << "pipe:Data/Lijst.txt" << "Data/Lijst.txt" << "a pipe, not an ordinary file";
    // This device never reaches an end. The link is stored as "lijst.txt", so it has to be found
    // by the search in any letter case as well.
    QTest::newRow("a link to /dev/zero") << "zero:Data/lijst.txt" << "Data/Lijst.txt" << "a device, not an ordinary file";
}

void tst_WordListFile::missingFileGivesAnEmptyList()
{
    QFETCH(QString, present);
    QFETCH(QString, asked);
    QFETCH(QString, reason);
    if (present.startsWith("pipe:")) {
        // Written only to create the Data folder; mkfifo() and link() do not make folders.
        writeFile("Data/Ander.txt", "A|1\r\n");
        // Both prefixes are five characters long, so mid(5) leaves "Data/Lijst.txt".
        const QString pipe = m_dir->filePath(present.mid(5));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    } else if (present.startsWith("zero:")) {
        writeFile("Data/Ander.txt", "A|1\r\n");
        QVERIFY(QFile::link("/dev/zero", m_dir->filePath(present.mid(5))));
    } else {
        writeFile(present, "A|1\r\n");
    }
    const QString path = m_dir->filePath(asked);
    // False for a missing file, true for a folder or pipe in its place; the comparison at the end
    // shows that read() neither made nor removed anything.
    const bool existed = QFileInfo::exists(path);

    // The log names the path that was asked for, even in the rows where something was found under
    // another letter case.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Word list not read: .*/Data/Lijst\\.txt: "
                                                          + QRegularExpression::escape(reason) + "$"));
    const WordList list = WordListFile::read(path);
    QVERIFY(list.terms.isEmpty());
    QVERIFY(list.meanings.isEmpty());
    QCOMPARE(QFileInfo::exists(path), existed);
}

void tst_WordListFile::pathIsFormedFromTheCurrentDirectoryWhenAsked()
{
    QVERIFY(QDir(m_dir->path()).mkpath("een"));
    QVERIFY(QDir(m_dir->path()).mkpath("twee"));
    // The temporary folder may be reached through a symbolic link, while the current directory is
    // reported with links resolved; the canonical path makes the two comparable.
    const QString een = QDir(m_dir->filePath("een")).canonicalPath();
    const QString twee = QDir(m_dir->filePath("twee")).canonicalPath();

    QVERIFY(QDir::setCurrent(een));
    QCOMPARE(WordListFile::path(), QDir::toNativeSeparators(een + "/Data/Lijst.txt"));
    // The second change shows that path() follows the current directory at each call and does not
    // keep its first answer.
    QVERIFY(QDir::setCurrent(twee));
    QCOMPARE(WordListFile::path(), QDir::toNativeSeparators(twee + "/Data/Lijst.txt"));

    writeFile("twee/Data/Lijst.txt", "TROMPET|koper\r\n");
    const WordList list = WordListFile::read(WordListFile::path());
    QCOMPARE(list.terms, QStringList{"TROMPET"});
    QCOMPARE(list.meanings, QStringList{"koper"});
}

void tst_WordListFile::findsTheFileInAnyLetterCase_data()
{
    // The path under which the file is stored; the test asks for "Data/Lijst.txt" in each row.
    QTest::addColumn<QString>("stored");

    QTest::newRow("as written") << "Data/Lijst.txt";
    QTest::newRow("folder DATA") << "DATA/Lijst.txt";
    QTest::newRow("folder data") << "data/Lijst.txt";
    QTest::newRow("file LIJST.TXT") << "DATA/LIJST.TXT";
}

void tst_WordListFile::findsTheFileInAnyLetterCase()
{
    QFETCH(QString, stored);
    writeFile(stored, "TUBA|koper\r\n");
    QVERIFY(QDir::setCurrent(m_dir->path()));

    // On a file system that tells letter case apart, the last three rows are found only by a
    // search that ignores it.
    const WordList list = WordListFile::read(WordListFile::path());
    QCOMPARE(list.terms, QStringList{"TUBA"});
    QCOMPARE(list.meanings, QStringList{"koper"});
}

void tst_WordListFile::leavesTheFileUntouched()
{
    // The third line has no bar, so the path that skips and logs a line is covered too.
    const QByteArray bytes("A|1\r\nB|2\r\nC\r\n");
    const QString path = writeFile("Data/Lijst.txt", bytes);
    // A time long past, so that any write would show as a newer one, and in whole seconds, so that
    // a coarse file system keeps it exactly.
    const QDateTime old = QDateTime::fromSecsSinceEpoch(1000000000, QTimeZone::utc());
    {
        QFile file(path);
        // setFileTime() works on an open file only; the block closes it again before the
        // permissions change.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("1 line\\(s\\) without"));
    // The extra parentheses keep the macro from taking the comma in the list as a separator of its
    // arguments.
    QCOMPARE(WordListFile::read(path).terms, (QStringList{"A", "B"}));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    QCOMPARE(QFileInfo(path).lastModified().toUTC(), old);
}

// The word list that ships in data/Data, as the program reads it: every line a term in
// capitals, one "|" and a meaning, ended by CR LF; Windows-1252 with no byte outside the code
// page and no UTF-8 read as Windows-1252 (its accented letters would come out as two
// characters such as "Ã©"); the terms in the list's alphabetical order, which is the order of
// the character codes: blank, digits, then A to Z (so "1E VIOOL" stands before "AKKOORD").
void tst_WordListFile::shippedListIsWellFormed()
{
    const QString path = QStringLiteral(ROZ_SOURCE_DIR "/data/Data/Lijst.txt");
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.endsWith("\r\n"));
    QByteArrayList lines = bytes.split('\n');
    // Splitting "A|1\r\nB|2\r\n" at LF gives "A|1\r", "B|2\r" and an empty piece, which is removed
    // so that one piece is left for each line.
    QVERIFY(lines.takeLast().isEmpty());

    const WordList list = WordListFile::read(path);
    // With equal counts, index i means the same entry in the raw lines and in both lists, which
    // the loop below relies on.
    QCOMPARE(list.terms.size(), lines.size());
    QCOMPARE(list.meanings.size(), lines.size());

    // The five byte values to which Windows-1252 assigns no character.
    const QByteArray outsideTheCodePage("\x81\x8D\x8F\x90\x9D");
    const QString dutchAccents = QString::fromUtf8("áàâäéèêëíìîïóòôöúùûüç");
    // A term starts and ends with a capital or digit; blanks, apostrophes and hyphens may stand
    // only between them. A single character is allowed.
    const QRegularExpression termForm("^[A-Z0-9]([A-Z0-9 '-]*[A-Z0-9])?$");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        const QByteArray where = "line " + QByteArray::number(i + 1) + ": " + line.left(30);
        // The split took only the LF, so the CR must still be there; it is cut off before the
        // bytes are checked.
        QVERIFY2(line.endsWith('\r'), where.constData());
        line.chop(1);
        QVERIFY2(line.count('|') == 1, where.constData());
        for (const char c : line) {
            // Where char is signed, an accented letter is negative and would fail the comparison
            // with 0x20.
            const auto byte = static_cast<unsigned char>(c);
            QVERIFY2(byte >= 0x20 && byte != 0x7F && !outsideTheCodePage.contains(c), where.constData());
        }

        const QString& term = list.terms[i];
        const QString& meaning = list.meanings[i];
        // "HARP|snaren" is 4 + 1 + 6 = 11 bytes. A reader that trimmed a field or lost a character
        // would break this sum.
        QCOMPARE(term.size() + 1 + meaning.size(), line.size());  // one character per byte
        QVERIFY2(termForm.match(term).hasMatch(), qPrintable(term));
        QVERIFY2(!meaning.isEmpty() && meaning.front().isUpper() && meaning.endsWith('.'), qPrintable(term));
        QCOMPARE(meaning.trimmed(), meaning);
        for (const QChar c : meaning)
            QVERIFY2(c.unicode() < 0x80 || dutchAccents.contains(c), qPrintable(term + ": " + c));
        // Strictly smaller, so a term that occurs twice fails as well.
        if (i > 0)
            QVERIFY2(list.terms[i - 1].compare(term, Qt::CaseSensitive) < 0,
                     qPrintable(list.terms[i - 1] + " before " + term));
    }
}

// Each file here is read quickly and within bounded memory, and the log tells what was left out.
void tst_WordListFile::hugeOrHostileFilesAreReadWithinTheLimits_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("sparseSize"); // the file made that long with NUL bytes, when not 0
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("firstTerm");
    QTest::addColumn<QString>("lastMeaning");
    QTest::addColumn<QString>("log");         // the line that tells what was left out, if any

    const qint64 hundredMB = qint64(100) * 1000 * 1000;
    // No line is ever completed, so there is no entry, and the whole file counts as left out.
    QTest::newRow("100 MB without line ends")
        << QByteArray() << hundredMB << 0 << "" << ""
        << QString("larger than %1 bytes: the last %2 bytes left out").arg(TextStream::DefaultMaxBytes).arg(hundredMB);
    // The complete first line is 11 characters plus CR LF, 13 bytes, and is kept; the other
    // 99,999,987 bytes are left out.
    QTest::newRow("a line, then 100 MB without line ends")
        << QByteArray("HARP|snaren\r\n") << hundredMB << 1 << "HARP" << "snaren"
        << QString("the last %1 bytes left out").arg(hundredMB - 13);
    // One line of a million empty fields: the first two make one entry, and nothing is logged.
    QTest::newRow("a file of only bars")
        << QByteArray(1000000, '|') << qint64(0) << 1 << "" << "" << QString();

    QByteArray many;
    for (int i = 0; i < WordListFile::MaxEntries + 3; ++i)
        many += "T|" + QByteArray::number(i) + "\r\n";
    QTest::newRow("three entries more than the most")
        << many << qint64(0) << WordListFile::MaxEntries << "T" << QString::number(WordListFile::MaxEntries - 1)
        << QString("more than %1 entries: the last 3 line(s) left out").arg(WordListFile::MaxEntries);
    // The smallest possible entries, two bytes each: empty terms count towards the limit too, so
    // exactly MaxEntries lines are left over.
    QByteArray bars;
    for (int i = 0; i < WordListFile::MaxEntries * 2; ++i)
        bars += "|\n";
    QTest::newRow("lines of one bar, twice the most")
        << bars << qint64(0) << WordListFile::MaxEntries << "" << ""
        << QString("the last %1 line(s) left out").arg(WordListFile::MaxEntries);
}

void tst_WordListFile::hugeOrHostileFilesAreReadWithinTheLimits()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, sparseSize);
    QFETCH(int, entries);
    QFETCH(QString, firstTerm);
    QFETCH(QString, lastMeaning);
    QFETCH(QString, log);

    const QString path = writeFile("Data/Lijst.txt", bytes);
    // Lengthens the file without writing the bytes, so the large rows need no 100 MB buffer in the
    // test.
    if (sparseSize > 0)
        QVERIFY(QFile::resize(path, sparseSize));
    // Anchored at the end, so the figures in the expected text must close the message. Without an
    // expected text, any warning fails the row.
    if (!log.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Word list .*Lijst\\.txt.* " + QRegularExpression::escape(log) + "$"));

    const WordList list = WordListFile::read(path);
    QCOMPARE(list.terms.size(), entries);
    QCOMPARE(list.meanings.size(), entries);
    // first() and last() may not be called on an empty list.
    if (entries > 0) {
        QCOMPARE(list.terms.first(), firstTerm);
        QCOMPARE(list.meanings.last(), lastMeaning);
    }
}

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_WordListFile)
#include "tst_wordlistfile.moc"
