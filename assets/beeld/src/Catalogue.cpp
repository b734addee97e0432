/*
 * Turns tab-separated catalogue text into PictureRow values and refuses the whole text at the
 * first thing that does not fit. readCatalogue loads the bytes and hands them to parseCatalogue,
 * which drives a single LineReader: the header line fills its column map, and each later line
 * replaces its fields. Columns are found by name, so their order in the text is free. The line
 * counter has to move before a line is checked, because fail puts it in the message.
 */
#include "Catalogue.h"

#include "Refused.h"

#include <QFile>
#include <QHash>

namespace beeld {

namespace {

// The header must hold all of these, which is why text() can look a column up without a test:
// QHash::value gives 0 for an unknown name, and that would quietly read the first field. Further
// columns are accepted and ignored.
const QStringList kColumns = {"name", "format", "width", "height", "per_inch", "colours", "transparent",
                              "interlaced", "catalogue_bytes", "source", "options", "file", "shows"};

struct LineReader {
    QString fileName;
    int line = 0;
    QHash<QString, int> column;
    QStringList fields;

    [[noreturn]] void fail(const QString& what) const
    {
        throw Refused(QStringLiteral("%1:%2: %3").arg(fileName).arg(line).arg(what));
    }
    QString text(const QString& name) const { return fields.value(column.value(name)).trimmed(); }
    // A lone "-" means no value. An empty field counts as given, so an empty catalogue_bytes
    // reaches number() and is refused.
    bool given(const QString& name) const { return text(name) != QLatin1String("-"); }
    // Both bounds are included. Text that is no number and a number too large for int both clear
    // ok, and so end in the same refusal.
    int number(const QString& name, int low, int high) const
    {
        bool ok = false;
        const int value = text(name).toInt(&ok);
        if (!ok || value < low || value > high)
            fail(QStringLiteral("%1 must be a whole number from %2 to %3, not '%4'").arg(name).arg(low).arg(high).arg(text(name)));
        return value;
    }
};

// The names match by exact case, so "GIF" is refused. No return is needed after the last call
// because fail is [[noreturn]].
Format formatOf(const LineReader& r)
{
    const QString f = r.text("format");
    if (f == QLatin1String("gif"))
        return Format::Gif;
    if (f == QLatin1String("jpeg"))
        return Format::Jpeg;
    if (f == QLatin1String("wmf"))
        return Format::Metafile;
    if (f == QLatin1String("ico"))
        return Format::Icon;
    r.fail(QStringLiteral("unknown format '%1' (gif, jpeg, wmf or ico)").arg(f));
}

} // namespace

QString formatName(Format format)
{
    switch (format) {
    case Format::Gif: return QStringLiteral("GIF");
    case Format::Jpeg: return QStringLiteral("JPEG");
    case Format::Metafile: return QStringLiteral("metafile");
    case Format::Icon: return QStringLiteral("icon");
    }
    return {};
}

std::vector<PictureRow> parseCatalogue(const QString& text, const QString& fileName)
{
    LineReader r{fileName, 0, {}, {}};
    std::vector<PictureRow> rows;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        // Blank lines are counted too, so the number in a message is the one an editor shows.
        ++r.line;
        QString line = raw;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        // An empty map means the header is still to come. Once the header has passed, the map
        // holds at least the needed columns, so this branch runs once.
        if (r.column.isEmpty()) {
            if (!line.startsWith(QLatin1String("# ")))
                r.fail(QStringLiteral("the first line must be the header, beginning with '# '"));
            const QStringList names = line.mid(2).split(QLatin1Char('\t'));
            for (int i = 0; i < names.size(); ++i)
                r.column.insert(names[i].trimmed(), i);
            for (const QString& needed : kColumns)
                if (!r.column.contains(needed))
                    r.fail(QStringLiteral("the header has no column '%1'").arg(needed));
            continue;
        }
        // Empty fields are kept, so a tab too many or too few changes the count below and cannot
        // shift values into the wrong column unnoticed.
        r.fields = line.split(QLatin1Char('\t'));
        if (r.fields.size() != r.column.size())
            r.fail(QStringLiteral("%1 fields where the header has %2").arg(r.fields.size()).arg(r.column.size()));

        PictureRow row;
        row.name = r.text("name");
        row.format = formatOf(r);
        row.width = r.number("width", 1, 32767);
        row.height = r.number("height", 1, 32767);
        row.source = r.text("source");
        row.file = r.text("file");
        row.shows = r.text("shows");
        if (r.given("options"))
            row.options = r.text("options").split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (r.given("catalogue_bytes"))
            row.catalogueBytes = r.number("catalogue_bytes", 1, 1 << 24);
        if (row.format == Format::Metafile)
            row.unitsPerInch = r.number("per_inch", 1, 32767);
        // The range only catches wild values; the second test narrows it. 64 passes number() and
        // is then refused.
        if (row.format == Format::Gif || row.format == Format::Icon) {
            row.colours = r.number("colours", 2, 256);
            if (row.colours != 16 && row.colours != 256)
                r.fail(QStringLiteral("a colour table has 16 or 256 entries, not %1").arg(row.colours));
        }
        // Transparent and interlaced are read for GIF rows only; what other formats write in these
        // columns is ignored.
        if (row.format == Format::Gif) {
            if (r.given("transparent")) {
                bool ok = false;
                const QString hex = r.text("transparent");
                const uint rgb = hex.toUInt(&ok, 16);
                // The length is tested as well because a short "ff" also parses as hexadecimal.
                if (!ok || hex.size() != 6)
                    r.fail(QStringLiteral("transparent must be a colour as rrggbb, not '%1'").arg(hex));
                // For ff8000 this takes 0xff, 0x80 and 0x00.
                row.transparent = qRgb(int(rgb >> 16) & 0xff, int(rgb >> 8) & 0xff, int(rgb) & 0xff);
            }
            const QString interlaced = r.text("interlaced");
            if (interlaced != QLatin1String("yes") && interlaced != QLatin1String("no"))
                r.fail(QStringLiteral("interlaced must be yes or no, not '%1'").arg(interlaced));
            row.interlaced = interlaced == QLatin1String("yes");
        }
        if (row.format == Format::Icon && (row.width != 32 || row.height != 32 || row.colours != 16))
            r.fail(QStringLiteral("an icon is 32 x 32 in 16 colours"));
        if (row.name.isEmpty() || row.source.isEmpty() || row.source == QLatin1String("-") || row.file.isEmpty())
            r.fail(QStringLiteral("every row names its picture, its source and its made file"));
        // Name and made file must each be unique, so two rows cannot claim the same output even
        // under different names.
        for (const PictureRow& earlier : rows)
            if (earlier.name == row.name || earlier.file == row.file)
                r.fail(QStringLiteral("'%1' is catalogued twice").arg(row.name));
        rows.push_back(row);
    }
    // Reached with no columns when every line was blank. A header without rows is fine and gives
    // an empty vector.
    if (r.column.isEmpty())
        throw Refused(fileName + QStringLiteral(": empty catalogue"));
    return rows;
}

std::vector<PictureRow> readCatalogue(const QString& path)
{
    QFile file(path);
    // Opened without text translation, so carriage returns come through and are cut in
    // parseCatalogue.
    if (!file.open(QIODevice::ReadOnly))
        throw Refused(path + QStringLiteral(": cannot be read: ") + file.errorString());
    return parseCatalogue(QString::fromUtf8(file.readAll()), path);
}

} // namespace beeld
