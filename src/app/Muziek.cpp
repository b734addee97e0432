#include "app/Muziek.h"

#include "app/Hub.h"
#include "core/DataPaths.h"
#include "sound/MediaPlayer.h"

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
    // Only a file stored under exactly this name counts; another letter case is a missing file.
    if (DataPaths::storedFileName(firstTrack()) != QLatin1String("radetsky.mid")) {
        hideCmdAan();
        return;
    }
    backgroundPlayer().setFileName(firstTrack());
    // A start without music (the school's choice) leaves the track set for "AAN".
    if (sharedFlag(SharedFlag::txtMuziek) == QLatin1String("1"))
        backgroundPlayer().Play();
}

void WisselMuziek()
{
    MediaPlayer& player = backgroundPlayer();
    enum class Action { Stop, Play } action = Action::Stop;
    if (sharedFlag(SharedFlag::txtMuziek) == QLatin1String("1")) {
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
    backgroundPlayer().setFileName(
        DataPaths::join(DataPaths::currentDirectory(), QStringLiteral("\\Geluid\\ballet.mid")));
    WisselMuziek();
}

} // namespace Muziek
