#pragma once

// The catalogue of the program's pictures (assets/beeld/catalogue.tsv): one row per picture,
// its columns by the names of the header line.

#include <QFile>
#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

using CatalogueRow = QHash<QString, QString>;

inline QList<CatalogueRow> pictureCatalogue()
{
    QFile file(QStringLiteral(ROZ_SOURCE_DIR "/assets/beeld/catalogue.tsv"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("the picture catalogue cannot be read: %s", qPrintable(file.errorString()));
    QStringList header;
    QList<CatalogueRow> rows;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).chopped(1);
        if (line.startsWith(QLatin1String("# "))) {
            header = line.mid(2).split(QLatin1Char('\t'));
            continue;
        }
        if (line.trimmed().isEmpty())
            continue;
        const QStringList cells = line.split(QLatin1Char('\t'));
        CatalogueRow row;
        for (int i = 0; i < header.size() && i < cells.size(); ++i)
            row.insert(header[i], cells[i]);
        rows.append(row);
    }
    return rows;
}

// Where the program reads a row's picture: held in the program under :/beeld/, or a file of
// the data folder.
inline QString catalogueFile(const CatalogueRow& row)
{
    const QString file = row.value(QStringLiteral("file"));
    if (file.startsWith(QLatin1String("src/resources/")))
        return QStringLiteral(":/") + file.mid(int(qstrlen("src/resources/")));
    return QStringLiteral(ROZ_SOURCE_DIR "/") + file;
}

// The picture's control size in pixels at 96 pixels per inch (15 twips a pixel).
inline QSize catalogueControlSize(const CatalogueRow& row)
{
    return QSize(qRound(row.value(QStringLiteral("control_width")).toDouble() / 15),
                 qRound(row.value(QStringLiteral("control_height")).toDouble() / 15));
}
