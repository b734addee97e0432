#pragma once

#include "kit/Screen.h"
#include "sound/MediaPlayer.h"

#include <functional>
#include <memory>

// The start screen, the hub of the program: the child types a name, switches the background
// music off and on, starts the lesson, opens the information screens and stops the program.
// It holds what the other screens share: the shared flags, eenForm and the two media players;
// the other screens and the music controller reach them through app/Hub.h. Its controls are its
// own.
class frmStart : public Screen {
    Q_OBJECT
public:
    frmStart();
    ~frmStart() override;

    // The one start screen, while it exists.
    static frmStart* find();

    // How the two players are made; the tests put players here that report what they are told.
    using MediaPlayerFactory = std::function<std::unique_ptr<MediaPlayer>(const QString& name, MediaPlayer::StoredState)>;
    static MediaPlayerFactory makeMediaPlayer;

    // The screen most recently opened or shown again through the start screen.
    QPointer<Screen> eenForm;

    // The shared flags: short texts compared exactly, never cleared.
    TextBox* txtMuziek;  // "1" music on, "2" off
    TextBox* txtLijst;   // the lesson screen that opened the word list, "33" to "37"
    TextBox* txtHelp;    // "1": help was opened from the word list
    TextBox* txtInfo;    // "1": the information screen was opened from here

    std::unique_ptr<MediaPlayer> MediaPlayer1;  // background music
    std::unique_ptr<MediaPlayer> MediaPlayer2;  // instrument samples

    // The introduction's "&Verder" gives the name box the typing cursor.
    void focusNameBox();
    // The music controller hides "&AAN" when the first background track is missing.
    void hideCmdAan();

protected:
    void loadStep() override;
    void closeRequested() override;
    void releaseResources() override;

private:
    TextBox* txtNaam;
    Picture* imgKat;
    Button* cmdAan;
    Button* cmdUit;
    Button* cmdMenu1;
    Button* cmdVeldano;
    Button* cmdEinde;
    Button* cmdInfo;

    void cmdEinde_Click();
    void cmdMenu1_Click();
    void cmdAan_Click();
    void cmdUit_Click();
    void cmdInfo_Click();
    void cmdVeldano_Click();
};
