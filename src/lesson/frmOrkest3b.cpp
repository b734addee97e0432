#include "lesson/frmOrkest3b.h"

frmOrkest3b::frmOrkest3b()
    : LongTextLesson(this,
                     {.heading = QStringLiteral("EEN BEETJE GESCHIEDENIS."),
                      .text = QStringLiteral(":/lesson/texts/orkest3b.txt"),
                      .silhouette = ":/beeld/silhouet_rood.gif",
                      .verderTabIndex = 1,
                      .lijstTabIndex = 0})
{
}
