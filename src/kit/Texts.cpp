#include "app/Texts.h"

#include <QFile>

#include <cstdio>

QString textResource(const QString& resourcePath)
{
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "rozuvururi: text %s is missing\n", qPrintable(resourcePath));
        return {};
    }
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}
