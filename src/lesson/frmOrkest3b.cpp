#include "lesson/frmOrkest3b.h"

#include "app/Hub.h"
#include "lesson/frmOrkest3c.h"

frmOrkest3b::frmOrkest3b()
    : LongTextLesson(this,
                     {.heading = QStringLiteral("EEN BEETJE GESCHIEDENIS."),
                      .text = QStringLiteral(":/lesson/texts/orkest3b.txt"),
                      .silhouette = ":/beeld/silhouet_rood.gif",
                      .verderTabIndex = 1,
                      .lijstTabIndex = 0})
{
    makesNext<frmOrkest3c>();
}

void frmOrkest3b::cmdEinde_Click()
{
    openScreen(nextScreen<frmOrkest3c>());
    closeScreen();
}
