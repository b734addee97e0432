#include "lesson/frmOrkest3.h"

frmOrkest3::frmOrkest3()
    : LongTextLesson(this,
                     {.heading = QStringLiteral("EVEN EEN WOORDJE UITLEG"),
                      .text = QStringLiteral(":/lesson/texts/orkest3.txt"),
                      .silhouette = ":/beeld/silhouet_blauw.gif",
                      .verderTabIndex = 0,
                      .lijstTabIndex = 3})
{
}
