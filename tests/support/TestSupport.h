#pragma once

// What the screen tests share: players that report what they are told, a current directory
// with sound files, and the moves of a child at the keyboard and the mouse.

#include "kit/Screen.h"
#include "sound/MediaPlayer.h"

#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <functional>

class QMessageBox;

// Every call the screens make on the two players, in order, as text:
// "MediaPlayer1.FileName <path>", "MediaPlayer2.PlayCount 2", "MediaPlayer1.Play",
// "MediaPlayer1.Stop", "MediaPlayer1.PlayState 0".
class PlayerLog {
public:
    QStringList calls;
    // PlayState readings to report instead of the real player's, first one first.
    std::deque<int> scriptedStates;
    // Runs at every Play, before the player starts.
    std::function<void()> onPlay;

    void clear() { calls.clear(); }
    // The calls without the PlayState readings.
    QStringList commands() const;
};

// A real player that also writes every call into the log.
class RecordingPlayer : public MediaPlayer {
public:
    RecordingPlayer(QString name, StoredState state, PlayerLog& log);

    void setFileName(const QString& path) override;
    void setPlayCount(int count) override;
    int PlayState() const override;
    void Play() override;
    void Stop() override;

private:
    QString name_;
    PlayerLog& log_;
};

// Makes the start screen's two players RecordingPlayers that write into `log`.
void recordPlayersInto(PlayerLog& log);

// A fresh current directory for one test, with the folders the program reads from under it;
// the old current directory comes back when it goes.
class DataFolder {
public:
    DataFolder();
    ~DataFolder();

    QString path() const { return dir_.path(); }
    // Writes a short, valid MIDI file (a few notes) at path() + "/" + relative.
    void addMidi(const QString& relative) const;
    void addFile(const QString& relative, const QByteArray& bytes) const;
    void remove(const QString& relative) const;
    // The path that the program forms: the folder, then the tail with native separators.
    QString programPath(const QString& tail) const;

private:
    QTemporaryDir dir_;
    QString previous_;
};

// A short Standard MIDI File: one piano voice playing a few notes.
QByteArray tinyMidi();

// Every change of an orchestra picture's mark under `screen` from now on, in order, as the
// picture's name and the description it then has: "pichobo:speelt nu", "pichobo:".
class MarkChanges : public QStringList {
public:
    explicit MarkChanges(const QWidget* screen);
};

// The screens that are visible now, by name.
QStringList visibleScreens();

// The named control of a screen, or nullptr when it has none (or there is no screen).
template <typename T>
T* control(const QWidget* screen, const char* name)
{
    return screen ? screen->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// A left click in the middle of a widget.
void click(QWidget* widget);
void clickAt(QWidget* screen, QPoint where);

// Alt with a letter, sent to the active window as a child's key press would be.
void pressAlt(QWidget* window, char letter);

// Answers the next modal message box that opens, by clicking the button with that role
// (QMessageBox::Yes, No, Ok) or, for Qt::Key_Return, by pressing Enter. Returns at once; the
// box is answered from the event loop once it shows. The box's text and title are kept.
struct MessageBoxAnswer {
    QString text;
    QString title;
    QStringList buttons;
    bool seen = false;
    // How it stood: its place, the pixel size of its text and of each button's caption, and
    // whether its text had all the room it needs.
    QRect geometry;
    int textPixels = 0;
    QList<int> buttonPixels;
    bool textFits = false;
};
void answerNextMessageBox(int buttonOrKey, MessageBoxAnswer* seen = nullptr);

// The labels and buttons of a screen whose captions do not fit their boxes at the screen's
// present size, each with what it needs and what it has; empty when all fit.
QStringList captionsThatDoNotFit(const QWidget* screen);

// The start screen made, loaded and shown as the introduction leaves it (no splash).
class frmStart;
frmStart* showStartScreen();

// The screens of the lesson road by name, in order: lesson screens 1 to 6, then the orchestra
// (frmOrkest1 to frmOrkest4), as the program's own table has them (lesson/LessonRoad.h).
QStringList lessonRoad();
// A new screen of the lesson road by its name; nullptr for any other name.
Screen* newLessonScreen(const QString& name);

// Closes every screen and lets their deletion happen.
void closeAllScreens();

// For tests that begin on the start screen: a fresh data folder as the current directory,
// players that record what they are told, and the start screen as the introduction leaves it
// (the log emptied after its load step). Call setUpStartScreen() in init() and
// tearDownStartScreen() in cleanup().
class StartScreenFixture {
protected:
    bool setUpStartScreen();
    void tearDownStartScreen();

    PlayerLog log_;
    std::unique_ptr<DataFolder> data_;
    frmStart* start_ = nullptr;
};
