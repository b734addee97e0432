#include "app/frmIntro.h"
#include "kit/Program.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    Program::catchTerminationSignals();
    QApplication app(argc, argv);
    Program::install(app);

    (new frmIntro)->showScreen();
    const int status = QApplication::exec();

    Screen::closeAllScreens();
    return status;
}
