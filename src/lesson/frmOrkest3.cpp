#include "lesson/frmOrkest3.h"

#include "app/Hub.h"
#include "lesson/frmOrkest3b.h"

frmOrkest3::frmOrkest3()
    : LongTextLesson(this,
                     {.heading = QStringLiteral("EVEN EEN WOORDJE UITLEG"),
                      .text = QStringLiteral(":/lesson/texts/orkest3.txt"),
                      .silhouette = ":/beeld/silhouet_blauw.gif",
                      .verderTabIndex = 0,
                      .lijstTabIndex = 3})
{
    makesNext<frmOrkest3b>();
}

void frmOrkest3::cmdEinde_Click()
{
    openScreen(nextScreen<frmOrkest3b>());
    closeScreen();
}
