#include "app/Muziek.h"

#include "app/frmStart.h"
#include "core/DataPaths.h"

namespace Muziek {

namespace {

QString firstTrack()
{
    return DataPaths::join(DataPaths::join(DataPaths::currentDirectory(), QStringLiteral("\\Geluid")),
                           QStringLiteral("\\radetsky.mid"));
}

} // namespace

void StartMuziek()
{
    frmStart* start = frmStart::find();
    // Only a file stored under exactly this name counts; another letter case is a missing file.
    if (DataPaths::storedFileName(firstTrack()) != QLatin1String("radetsky.mid")) {
        start->cmdAan->setVisible(false);
        return;
    }
    start->MediaPlayer1->setFileName(firstTrack());
    // A start without music (the school's choice) leaves the track set for "AAN".
    if (start->txtMuziek->text() == QLatin1String("1"))
        start->MediaPlayer1->Play();
}

void WisselMuziek()
{
    frmStart* start = frmStart::find();
    MediaPlayer& player = *start->MediaPlayer1;
    enum class Action { Stop, Play } action = Action::Stop;
    if (start->txtMuziek->text() == QLatin1String("1")) {
        if (player.PlayState() != 2) {
            // The state can change between the two readings: each is taken as it comes.
            if (player.PlayState() != 0)
                return;
            action = Action::Play;
        }
    }
    if (action == Action::Play)
        player.Play();
    else
        player.Stop();
}

void switchBackgroundTrack()
{
    frmStart::find()->MediaPlayer1->setFileName(
        DataPaths::join(DataPaths::currentDirectory(), QStringLiteral("\\Geluid\\ballet.mid")));
    WisselMuziek();
}

} // namespace Muziek
