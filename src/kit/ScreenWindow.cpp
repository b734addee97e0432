#include "kit/Screen.h"

#include "core/Log.h"

#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>

// The screen's window: the room a full screen fills, maximised by the window manager or, where
// that will not maximise it or un-maximises it, filled by the screen itself.

// The room the last full screen was given (maximised, or filled by itself). A new screen takes
// that size before it is shown, so that maximising it changes nothing: its controls are laid out
// once, and not first at the window system's default size.
QSize& Screen::filledRoom()
{
    static QSize room;
    return room;
}

// Only a state that comes from the window system counts; one the program sets itself is kept.
void Screen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && event->spontaneous() && look_ != Look::Splash && isVisible())
        windowManagerChangedTheState();
}

// A window manager may refuse to maximise a window that offers no maximise button (GNOME's
// mutter 48 does, and says so by leaving the window's state unmaximised), or un-maximise it
// (KWin offers maximise and restore on every window, and restores on a double click on the title
// bar): the screen then fills the screen's room itself, its frame included, as it would
// maximised. KWin tells the new state before the new size, so when the state comes the screen
// still stands maximised, with nothing to fill; it fills once the size that follows has come.
// Once for each state change: a window manager that will not have it filled is left alone, and
// so is a screen that the user drags out of its place (KWin takes no size from the program while
// the user moves a window). Minimised stays minimised.
void Screen::windowManagerChangedTheState()
{
    fillWhenResized_ = false;
    if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    if (!fillTheScreen())
        fillWhenResized_ = true;
}

void Screen::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (fillWhenFramed_)
        fillTheScreen();
}

bool Screen::fillTheScreen()
{
    const QRect available = (screen() ? screen() : QGuiApplication::primaryScreen())->availableGeometry();
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom());
    // Until the window manager has framed the window its frame is not known: the screen waits for
    // the window's next move (framing moves it), and then fills with what it knows.
    if (margins.isNull() && !fillWhenFramed_) {
        fillWhenFramed_ = true;
        return true;
    }
    fillWhenFramed_ = false;
    const QRect filled = available.marginsRemoved(margins);
    if (filled == client)
        return false;
    qCDebug(lcScreens, "%s: not maximised by the window manager; filling %d x %d itself", qPrintable(objectName()),
            available.width(), available.height());
    setGeometry(filled);
    filledRoom() = filled.size();
    return true;
}

void Screen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (look_ != Look::Splash && isVisible() && (windowState() & Qt::WindowMaximized))
        filledRoom() = size();
    // Shown after it was laid out at its size, a screen gets a resize to that same size.
    if (ready_ && size() != scaledFor_)
        applyScale();
    if (fillWhenResized_ && event->spontaneous()) {
        fillWhenResized_ = false;
        fillTheScreen();
    }
}
