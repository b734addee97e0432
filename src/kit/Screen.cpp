#include "kit/Screen.h"

#include "core/Log.h"
#include "core/Memory.h"
#include "kit/Accessibility.h"
#include "kit/ListBox.h"
#include "kit/MessageBoxes.h"
#include "kit/Program.h"
#include "kit/SimpleComboBox.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QMoveEvent>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A QPointer turns null when its screen is destroyed, so an entry left behind never leads to a
// dangling pointer.
QHash<QString, QPointer<Screen>>& registry()
{
    static QHash<QString, QPointer<Screen>> screens;
    return screens;
}

// The room the last full screen was given (maximised, or filled by itself). A new screen takes
// that size before it is shown, so that maximising it changes nothing: its controls are laid out
// once, and not first at the window system's default size.
QSize& filledRoom()
{
    static QSize room;
    return room;
}

// Set while a screen makes the one it opens next.
bool makingAhead = false;

// Rounds to the nearest pixel: 100 twips at scale 1 are 6.67 and so 7 pixels, at scale 1.5 exactly
// 10.
int toPixels(int twips, double scale)
{
    return static_cast<int>(std::lround(twips * scale / TwipsPerPixel));
}

} // namespace

Screen::Screen(const QString& name, Look look, const QString& caption)
    : QWidget(nullptr)
    , look_(look)
    , surface_(new QWidget(this))
{
    setObjectName(name);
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
    QPalette background = palette();
    background.setColor(QPalette::Window, (look == Look::GreenScreen ? LightGreen : LightGrey).toQColor());
    setPalette(background);
    setAutoFillBackground(true);
    surface_->setObjectName(QStringLiteral("designArea"));
}

void Screen::enterRegistry()
{
    if (Screen* existing = find(objectName())) {
        qCWarning(lcScreens, "%s opened while it existed; the old one is closed", qPrintable(objectName()));
        existing->closeScreen();
    }
    registry().insert(objectName(), this);
}

void Screen::makeNextNow()
{
    if (closing_ || next_ || !makeNext_)
        return;
    makingAhead = true;
    Screen* next = makeNext_();
    makingAhead = false;
    if (filledRoom().isValid())
        next->resize(filledRoom());
    next->makeReady();
    next_ = next;
}

Screen* Screen::takeNext()
{
    Screen* next = next_.data();
    next_ = nullptr;
    if (next)
        next->enterRegistry();
    return next;
}

Screen::~Screen()
{
    delete next_.data();
    auto& screens = registry();
    const auto it = screens.find(objectName());
    if (it != screens.end() && (it->isNull() || it->data() == this))
        screens.erase(it);
}

Screen* Screen::find(const QString& name)
{
    const auto it = registry().constFind(name);
    return it == registry().constEnd() ? nullptr : it->data();
}

QStringList Screen::existingScreens()
{
    QStringList names;
    for (auto it = registry().cbegin(); it != registry().cend(); ++it) {
        if (!it->isNull())
            names << it.key();
    }
    // The hash has no dependable order; sorting gives the same list for the same screens.
    names.sort();
    return names;
}

void Screen::makeReady()
{
    if (ready_)
        return;
    // From here on place() and resizeEvent() scale the controls themselves. The tab order set
    // below covers the controls recorded up to this call.
    ready_ = true;
    setTabOrder();
    applyScale();
}

void Screen::loadWithoutShowing()
{
    makeReady();
    if (loaded_)
        return;
    // Set before loadStep(), so that a call coming back here from that step returns at once
    // instead of loading twice.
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
    // Set before the steps below, so that a second call made during them returns at once and
    // closeEvent() accepts a close.
    closing_ = true;
    for (QTimer* t : timers_)
        t->stop();
    // The name is given up now because the deletion comes later: find() no longer returns this
    // screen, and a successor can take the name.
    auto& screens = registry();
    const auto it = screens.find(objectName());
    if (it != screens.end() && it->data() == this)
        screens.erase(it);
    releaseResources();
    hide();
    // The call may come from a click or timer handler of this very screen, which still has to
    // return through its button or timer; an immediate delete would destroy them under it.
    deleteLater();
    // After the screen and its pictures are deleted, which the event loop does first.
    QTimer::singleShot(0, qApp, &Memory::giveBackFreed);
}

void Screen::closeAllScreens()
{
    // Works on a copy, as each destructor erases its own entry from the registry. The screens are
    // deleted directly, without closeScreen(); one that went along with an earlier one reads as
    // null and is skipped.
    const auto screens = registry().values();
    for (const QPointer<Screen>& screen : screens) {
        if (screen)
            delete screen.data();
    }
    registry().clear();
}

QWidget* Screen::container(QWidget* inside)
{
    return inside ? inside : surface_;
}

void Screen::place(QWidget* widget, const char* name, TwipsRect where, const Font& font, QWidget* inside,
                   bool isWindowControl)
{
    widget->setObjectName(QString::fromLatin1(name));
    // label(), picture() and frame() adjust this entry through placements_.back() after the call,
    // so it must still be the last one then.
    placements_.push_back({widget, where, font, false, true});
    if (isWindowControl) {
        windowControls_.push_back(widget);
        // Each new window control goes on top, so the first one stays the lowest and marks the
        // level under which pictures, labels and frames are put. Widgets inside another are left
        // out below, since stacking works between siblings only.
        widget->raise();
    } else if (!windowControls_.empty() && !inside) {
        // Pictures and labels lie behind every window control; a later one in front of the earlier ones.
        widget->stackUnder(windowControls_.front());
    }
    if (ready_)
        applyScale(placements_.back());
}

void Screen::addToTabOrder(QWidget* widget, int tabIndex)
{
    tabOrder_.push_back({widget, tabIndex});
}

Label* Screen::label(const LabelRow& row)
{
    auto* l = new Label(container(row.inside));
    l->setText(row.caption);
    QPalette colours = l->palette();
    colours.setColor(QPalette::WindowText, row.fore.toQColor());
    colours.setColor(QPalette::Window, row.back.toQColor());
    l->setPalette(colours);
    l->setAlignment(row.alignment | Qt::AlignTop);
    // A label that sizes to its caption must not wrap, because applyScale() measures the caption
    // unwrapped.
    l->setWordWrap(!row.sizesToCaption);
    l->setBorder(row.border);
    l->setVisible(row.visible);
    place(l, row.name, row.place, row.font, row.inside, false);
    placements_.back().sizesToCaption = row.sizesToCaption;
    return l;
}

Picture* Screen::picture(const PictureRow& row)
{
    auto* p = new Picture(container(row.inside));
    p->setAccessibleName(row.shows);
    place(p, row.name, row.place, Font{}, row.inside, false);
    // There is no caption to draw, so applyScale() sets only the geometry.
    placements_.back().hasFont = false;
    if (row.picture)
        p->loadFile(QString::fromLatin1(row.picture));
    return p;
}

TextBox* Screen::textBox(const TextBoxRow& row)
{
    auto* t = new TextBox(surface_);
    t->setText(row.text);
    QPalette colours = t->palette();
    colours.setColor(QPalette::Text, row.fore.toQColor());
    colours.setColor(QPalette::Base, row.back.toQColor());
    t->setPalette(colours);
    // Zero or less keeps the limit of QLineEdit itself. A limit set here also cuts the text given
    // above if that is longer.
    if (row.maxLength > 0)
        t->setMaxLength(row.maxLength);
    t->setAlignment(row.alignment | Qt::AlignVCenter);
    t->setFrame(row.border);
    t->setReadOnly(row.locked);
    // Without a tab stop, Tab passes the box by but a click still gives it the focus.
    t->setFocusPolicy(row.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    t->setVisible(row.visible);
    place(t, row.name, row.place, row.font, nullptr, true);
    addToTabOrder(t, row.tabIndex);
    return t;
}

TextBox* Screen::hiddenTextBox(const char* name)
{
    auto* t = new TextBox(surface_);
    // No placement and no tab entry are recorded, so scaling, the tab order and the first focus
    // all leave this box out.
    t->setObjectName(QString::fromLatin1(name));
    t->setFocusPolicy(Qt::NoFocus);
    t->hide();
    Accessibility::conceal(t);
    return t;
}

TextArea* Screen::textArea(const TextAreaRow& row)
{
    auto* t = new TextArea(surface_);
    t->setText(row.text);
    QPalette colours = t->palette();
    // With the standard foreground the palette's own text colour stays and row.fore is not used.
    if (!row.standardForeground)
        colours.setColor(QPalette::Text, row.fore.toQColor());
    colours.setColor(QPalette::Base, row.back.toQColor());
    t->setPalette(colours);
    if (!row.border)
        t->setFrameStyle(QFrame::NoFrame);
    t->setVerticalScrollBarPolicy(row.scrollBars == ScrollBars::Vertical ? Qt::ScrollBarAlwaysOn
                                                                          : Qt::ScrollBarAlwaysOff);
    t->setLocked(row.locked);
    t->setFocusPolicy(row.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    // Tab moves to the next control rather than into the text.
    t->setTabChangesFocus(true);
    t->setVisible(row.visible);
    place(t, row.name, row.place, row.font, nullptr, true);
    addToTabOrder(t, row.tabIndex);
    return t;
}

Button* Screen::button(const ButtonRow& row, std::function<void()> onClick)
{
    auto* b = new Button(surface_);
    b->setText(row.caption);
    b->setAccessibleName(Accessibility::plainCaption(row.caption));
    if (row.style == ButtonStyle::Graphical)
        b->setFaceColour(row.face);
    b->setFocusPolicy(row.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    b->setVisible(row.visible);
    b->setEnabled(row.enabled);
    // Calling an empty std::function throws, so a button without a handler is not connected at
    // all.
    if (onClick)
        connect(b, &QPushButton::clicked, this, [this, handler = std::move(onClick)] {
            // A click that comes while this screen is hidden, or while a message box is open over
            // it (or answered, but its question not yet done with), could not have been made by
            // the child: it does nothing, or two keys pressed together could open two screens.
            if (!isVisible() || QApplication::activeModalWidget() || isMessageBoxOpen())
                return;
            // The handler may close this screen; as closeScreen() defers the deletion, the button
            // and this handler outlive the call.
            handler();
        });
    place(b, row.name, row.place, row.font, nullptr, true);
    addToTabOrder(b, row.tabIndex);
    return b;
}

SimpleComboBox* Screen::comboBox(const ComboBoxRow& row)
{
    auto* c = new SimpleComboBox(surface_);
    QPalette colours = c->palette();
    colours.setColor(QPalette::Text, row.fore.toQColor());
    colours.setColor(QPalette::Base, row.back.toQColor());
    c->setPalette(colours);
    c->setAccessibleName(row.holds);
    c->list()->setAccessibleName(row.holds);
    place(c, row.name, row.place, row.font, nullptr, true);
    addToTabOrder(c, row.tabIndex);
    return c;
}

ListBox* Screen::listBox(const ListBoxRow& row)
{
    auto* l = new ListBox(surface_);
    QPalette colours = l->palette();
    colours.setColor(QPalette::Base, row.back.toQColor());
    l->setPalette(colours);
    l->setAccessibleName(row.holds);
    // Unlike a text box, a list without a tab stop refuses the focus on a click too, and
    // giveFirstFocus() passes it by.
    l->setFocusPolicy(row.tabStop ? Qt::StrongFocus : Qt::NoFocus);
    l->setVisible(row.visible);
    place(l, row.name, row.place, row.font, nullptr, true);
    addToTabOrder(l, row.tabIndex);
    return l;
}

Frame* Screen::frame(const FrameRow& row)
{
    auto* f = new Frame(surface_);
    QPalette colours = f->palette();
    colours.setColor(QPalette::Window, row.back.toQColor());
    f->setPalette(colours);
    f->setAutoFillBackground(true);
    // Placed like a label, behind the window controls. Widgets made inside the frame have their
    // places counted from its corner, not the screen's.
    place(f, row.name, row.place, Font{}, nullptr, false);
    placements_.back().hasFont = false;
    return f;
}

void Screen::timer(const char* name, int intervalMs, std::function<void()> onTimer)
{
    auto* t = new QTimer(this);
    t->setObjectName(QString::fromLatin1(name));
    // Fires once for each start; a step that is to repeat has to start its timer again.
    t->setSingleShot(true);
    t->setTimerType(Qt::PreciseTimer);
    t->setInterval(intervalMs);
    connect(t, &QTimer::timeout, this, [handler = std::move(onTimer)] { handler(); });
    timers_.push_back(t);
    // A timer made earlier waits for loadWithoutShowing(), which starts it after loadStep().
    if (loaded_)
        t->start();
}

void Screen::arrangeFrontToBack(std::initializer_list<QWidget*> frontToBack)
{
    std::vector<QWidget*> order(frontToBack);
    // Goes from back to front, as each widget lands directly under the lowest window control and
    // so above the one before. For A, B, C and window control W: C goes under W, then B between
    // them, then A, which gives W, A, B, C from the front.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (windowControls_.empty())
            (*it)->raise();
        else
            (*it)->stackUnder(windowControls_.front());
    }
}

void Screen::setTabOrder()
{
    // Controls without a place in the tab order come after those with one.
    const auto key = [](const TabEntry& e) { return e.index < 0 ? std::numeric_limits<int>::max() : e.index; };
    // Stable, so equal indices keep the order of creation: 2, -1, 0, -1 becomes 0, 2 and then the
    // two -1 entries as they were made. giveFirstFocus() uses this sorted order too.
    std::stable_sort(tabOrder_.begin(), tabOrder_.end(),
                     [&](const TabEntry& a, const TabEntry& b) { return key(a) < key(b); });
    for (size_t i = 1; i < tabOrder_.size(); ++i)
        QWidget::setTabOrder(tabOrder_[i - 1].widget, tabOrder_[i].widget);
}

void Screen::giveFirstFocus()
{
    // The first control in tab order that can hold the focus gets it.
    for (const TabEntry& entry : tabOrder_) {
        QWidget* w = entry.widget;
        // Asks for visibility relative to this screen: showScreen() calls this before the window
        // is shown, when isVisible() would be false for every control.
        if (w && w->isVisibleTo(this) && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void Screen::applyScale()
{
    const QSize design = designSizeTwips();
    if (width() <= 0 || height() <= 0)
        return;
    scaledFor_ = size();
    scale_ = std::min(width() * TwipsPerPixel / design.width(), height() * TwipsPerPixel / design.height());
    const QSize area(toPixels(design.width(), scale_), toPixels(design.height(), scale_));
    surface_->setGeometry(QRect(QPoint((width() - area.width()) / 2, (height() - area.height()) / 2), area));
    for (Placement& placement : placements_)
        applyScale(placement);
}

void Screen::applyScale(Placement& placement) const
{
    QWidget* w = placement.widget;
    if (!w)
        return;
    const TwipsRect& r = placement.place;
    const int left = toPixels(r.left, scale_);
    const int top = toPixels(r.top, scale_);
    // The size is the difference of two rounded edges, so that neighbours meet without gap or
    // overlap. At scale 1, left 100 and width 100 run from pixel 7 to 13, and a neighbour at 200
    // starts at 13; rounding the width by itself would give 7 and overlap it.
    const QRect pixels(left, top, toPixels(r.left + r.width, scale_) - left, toPixels(r.top + r.height, scale_) - top);
    // 10 points at scale 1 are 13.33 and so 13 pixels. The tiny addition keeps a product that
    // should be whole, such as 18, from falling to 17 through floating-point error, and the
    // minimum of 1 is there because Qt refuses a pixel size of 0.
    if (placement.hasFont) {
        QFont font = placement.font.toolkitDefault ? QGuiApplication::font() : QFont(QStringLiteral("Arial"));
        font.setBold(placement.font.bold);
        font.setUnderline(placement.font.underline);
        // Points are for a 96 dpi screen (4 pixels to 3 points), scaled with the layout. The
        // pixel size is rounded down, so that a caption never grows past its box.
        font.setPixelSize(std::max(1, static_cast<int>(std::floor(placement.font.points * 4.0 / 3.0 * scale_ + 1e-9))));
        w->setFont(font);
    }
    // Comes after the font is set, since the metrics are those of the widget's current font. The
    // row's width and height are ignored here; the cast holds because label() sets this flag on
    // its own labels.
    if (placement.sizesToCaption) {
        const QSize text = w->fontMetrics().size(Qt::TextShowMnemonic, static_cast<QLabel*>(w)->text());
        w->setGeometry(QRect(pixels.topLeft(), text));
    } else {
        w->setGeometry(pixels);
    }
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

void Screen::closeEvent(QCloseEvent* event)
{
    // Accepted without closeRequested(), so a screen already on its way out is not asked again.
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
