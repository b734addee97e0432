#include "kit/Screen.h"

#include "core/Memory.h"
#include "kit/Accessibility.h"
#include "kit/Program.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <qdrawutil.h>

#include <algorithm>

// The screen and its navigation idioms: made, loaded, shown, hidden and closed. Its other
// concerns each have a file of their own: ScreenRegistry.cpp, ScreenLayout.cpp,
// ScreenControls.cpp and ScreenWindow.cpp.

Screen::Screen(ScreenClass self, Look look, const QString& caption)
    : QWidget(nullptr)
    , class_(self.metaObject())
    , look_(look)
    , surface_(new QWidget(this))
{
    setObjectName(QLatin1String(class_.className()));
    Accessibility::install();
    // One made ahead enters when it is handed over.
    if (!makingAhead)
        enterRegistry();

    if (look == Look::Splash) {
        setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
        // No title bar shows the caption; a screen reader still reads it as the window's name.
        setAccessibleName(caption);
    } else {
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        setWindowTitle(caption);
    }
    setColours(this, {{QPalette::Window, look == Look::GreenScreen ? LightGreen : LightGrey}});
    setAutoFillBackground(true);
    surface_->setObjectName(QStringLiteral("designArea"));
}

Screen::~Screen()
{
    delete next_.data();
    leaveRegistry();
}

void Screen::makeReady()
{
    if (ready_)
        return;
    ready_ = true;
    setTabOrder();
    applyScale();
}

void Screen::loadWithoutShowing()
{
    makeReady();
    if (loaded_)
        return;
    loaded_ = true;
    loadStep();
    for (QTimer* t : timers_)
        t->start();
}

void Screen::showScreen()
{
    const bool firstShowing = !loaded_;
    if (look_ != Look::Splash && !isVisible() && filledRoom().isValid())
        resize(filledRoom());
    loadWithoutShowing();
    if (closing_)
        return;
    if (firstShowing)
        giveFirstFocus();
    if (look_ == Look::Splash) {
        // The splash keeps its own size, scaled like the full screens on this display.
        const QRect available = (screen() ? screen() : QGuiApplication::primaryScreen())->availableGeometry();
        const double s = std::min(available.width() * TwipsPerPixel / DesignWidthTwips,
                                  available.height() * TwipsPerPixel / DesignHeightTwips);
        const QSize size(toPixels(designSizeTwips().width(), s), toPixels(designSizeTwips().height(), s));
        setGeometry(QRect(available.center() - QPoint(size.width() / 2, size.height() / 2), size));
        show();
    } else {
        showMaximized();
    }
    raise();
    activateWindow();
    // After this screen's first paint, which making the next one (the orchestra screen reads
    // its pictures the first time) would otherwise hold back.
    makeNextAfterPaint_ = makeNext_ && !next_;
}

void Screen::hideScreen()
{
    hide();
    // A hidden screen keeps its controls, but not the window system's picture of it: a screen's
    // worth of pixels (5 MB at 1280 x 1024), which on X11 lies in memory shared with the server.
    // Shown again, the screen is painted anew into a store of its size.
    if (QBackingStore* store = backingStore())
        store->resize(QSize(1, 1));
}

void Screen::closeScreen()
{
    if (closing_)
        return;
    closing_ = true;
    for (QTimer* t : timers_)
        t->stop();
    leaveRegistry();
    releaseResources();
    hide();
    deleteLater();
    // After the screen and its pictures are deleted, which the event loop does first.
    QTimer::singleShot(0, qApp, &Memory::giveBackFreed);
}

void Screen::closeEvent(QCloseEvent* event)
{
    if (closing_ || Program::isEnding()) {
        event->accept();
        return;
    }
    // The screens have no close button; a close request of the window system is not a way out.
    event->ignore();
    closeRequested();
}

void Screen::paintEvent(QPaintEvent* event)
{
    if (makeNextAfterPaint_) {
        makeNextAfterPaint_ = false;
        QTimer::singleShot(0, this, &Screen::makeNextNow);
    }
    QWidget::paintEvent(event);
    if (look_ == Look::Splash) {
        // The splash has no title bar, only a fixed dialog border.
        QPainter painter(this);
        qDrawWinPanel(&painter, rect(), palette(), false);
    }
}
