#include "lesson/frmOrkest3b.h"

#include "app/Hub.h"
#include "lesson/frmOrkest3c.h"

frmOrkest3b::frmOrkest3b()
    : LongTextLesson(QStringLiteral("frmOrkest3b"),
                     {.heading = QStringLiteral("EEN BEETJE GESCHIEDENIS."),
                      .text = QStringLiteral(":/lesson/texts/orkest3b.txt"),
                      .silhouette = ":/beeld/silhouet_rood.gif",
                      .verderTabIndex = 1,
                      .lijstTabIndex = 0})
{
}

void frmOrkest3b::cmdEinde_Click()
{
    openScreen(new frmOrkest3c);
    closeScreen();
}
