#include "lesson/frmOrkest3c.h"

frmOrkest3c::frmOrkest3c()
    : LongTextLesson(this,
                     {.heading = QStringLiteral("EEN BEETJE GESCHIEDENIS."), // the same heading as lesson screen 4
                      .text = QStringLiteral(":/lesson/texts/orkest3c.txt"),
                      .silhouette = ":/beeld/silhouet_violet.gif",
                      .verderTabIndex = 1,
                      .lijstTabIndex = 0})
{
}
