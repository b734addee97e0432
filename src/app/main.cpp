/*
 * Prepares the process, shows the splash and runs the event loop; the later screens are opened
 * from one another.
 */
#include "app/MusicAtStart.h"
#include "app/ProgramNames.h"
#include "app/frmIntro.h"
#include "core/Memory.h"
#include "kit/Program.h"
#include "sound/AudioEngine.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    Program::catchTerminationSignals();
    Memory::setUp();
    sound::AudioEngine::chooseServerBuffer();
    Program::chooseWindowSystem();
    QApplication app(argc, argv);
    Program::install(app, ProgramNames);
    // Settled before the loop runs, because the start screen's load step reads the choice.
    MusicAtStart::choose(MusicAtStart::read(QCoreApplication::arguments()));
    // The program's own icon: the banjo with the "4" of the splash screen.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/beeld/icoon_intro.ico")));

    (new frmIntro)->showScreen();
    const int status = QApplication::exec();

    // Done while app still exists, since Qt widgets must not outlive the QApplication.
    Screen::closeAllScreens();
    return status;
}
