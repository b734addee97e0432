#include "kit/Screen.h"

#include "core/Log.h"

#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>

// The screen's window: the room a full screen fills, maximised by the window manager or, where
// that will not maximise it, filled by the screen itself.

// The room the last full screen was given (maximised, or filled by itself). A new screen takes
// that size before it is shown, so that maximising it changes nothing: its controls are laid out
// once, and not first at the window system's default size.
QSize& Screen::filledRoom()
{
    static QSize room;
    return room;
}

// A window manager may refuse to maximise a window that offers no maximise button (GNOME's
// mutter 48 does, and says so by leaving the window's state unmaximised): the screen then fills
// the screen's room itself, its frame included, as it would maximised. Only a state that comes
// from the window system counts; one the program sets itself is kept.
void Screen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && event->spontaneous() && look_ != Look::Splash && isVisible()
        && !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        fillTheScreen();
}

void Screen::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (fillWhenFramed_)
        fillTheScreen();
}

void Screen::fillTheScreen()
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
        return;
    }
    fillWhenFramed_ = false;
    const QRect filled = available.marginsRemoved(margins);
    if (filled == client)
        return;
    qCDebug(lcScreens, "%s: not maximised by the window manager; filling %d x %d itself", qPrintable(objectName()),
            available.width(), available.height());
    setGeometry(filled);
    filledRoom() = filled.size();
}

void Screen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (look_ != Look::Splash && isVisible() && (windowState() & Qt::WindowMaximized))
        filledRoom() = size();
    // Shown after it was laid out at its size, a screen gets a resize to that same size.
    if (ready_ && size() != scaledFor_)
        applyScale();
}
