// The command `rozuvururi`: starts the installed program in the folder that holds its sounds
// and its word list, which the program reads from its current directory (its pictures it finds
// beside itself). Both places are found from where this command lies, so an install that was
// moved, or unpacked somewhere else, starts all the same.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>
#include <unistd.h>

namespace {

void complain(const QString& message)
{
    std::fprintf(stderr, "rozuvururi: %s\n", qPrintable(message));
}

// The parser's own words (Usage, Options) in the language of the desktop, as the program's
// message boxes are.
void installTranslations(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ROZUVURURI"));
    QCoreApplication::setApplicationVersion(QStringLiteral("Versie " ROZ_VERSION));
    installTranslations(app);

    const QDir here(QCoreApplication::applicationDirPath());
    const QString program = QDir::cleanPath(here.absoluteFilePath(QStringLiteral(ROZ_PROGRAM_FROM_LAUNCHER)));
    const QString data = QDir::cleanPath(here.absoluteFilePath(QStringLiteral(ROZ_DATA_FROM_LAUNCHER)));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("MIRALUDE deel 4: ROZUVURURI, een leerprogramma over het symfonieorkest.\n"
                       "Het programma leest zijn klanken en de woordenlijst in %1\n"
                       "en zijn afbeeldingen in %2.")
            .arg(QDir::toNativeSeparators(data),
                 QDir::toNativeSeparators(QFileInfo(program).absoluteDir().filePath(QStringLiteral("Beeld")))));
    parser.addHelpOption();
    parser.addVersionOption();
    // The program itself reads the value, and keeps the music on when it is neither.
    const QCommandLineOption music(QStringList{QStringLiteral("muziek"), QStringLiteral("music")},
                                   QStringLiteral("Begint met de achtergrondmuziek aan of uit (de standaard: aan,\n"
                                                  "of wat /etc/xdg/rozuvururi.conf zegt)."),
                                   QStringLiteral("aan|uit"));
    parser.addOption(music);
    // --help and --version answer and end here; an unknown option ends with the parser's message.
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) {
        complain(QStringLiteral("het programma neemt geen argumenten: %1").arg(parser.positionalArguments().join(u' ')));
        return 1;
    }

    if (!QFileInfo(program).isExecutable()) {
        complain(QStringLiteral("het programma ontbreekt: %1").arg(program));
        return 1;
    }
    const QByteArray dataPath = QFile::encodeName(data);
    if (::chdir(dataPath.constData()) != 0) {
        // The program still starts: without its data it plays no sound and shows an empty word list.
        complain(QStringLiteral("de map met de klanken en de woordenlijst is niet te openen: %1 (%2)")
                     .arg(data, QString::fromLocal8Bit(std::strerror(errno))));
    }

    const QByteArray programPath = QFile::encodeName(program);
    std::vector<QByteArray> passedOn{programPath};
    if (parser.isSet(music))
        passedOn.push_back("--muziek=" + parser.value(music).toLocal8Bit());
    std::vector<char*> arguments;
    for (QByteArray& argument : passedOn)
        arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    ::execv(programPath.constData(), arguments.data());
    complain(QStringLiteral("het programma start niet: %1 (%2)").arg(program, QString::fromLocal8Bit(std::strerror(errno))));
    return 1;
}
