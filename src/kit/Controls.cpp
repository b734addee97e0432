#include "kit/Controls.h"

#include "core/DataPaths.h"
#include "core/Log.h"

#include <QApplication>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcutEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <map>

Label::Label(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(true);
    setMargin(0);
    setIndent(0);
}

void Label::setBorder(bool border)
{
    border_ = border;
    setContentsMargins(border ? QMargins(1, 1, 1, 1) : QMargins());
    update();
}

void Label::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (border_) {
        QPainter painter(this);
        painter.setPen(Qt::black);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

Picture::Picture(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

namespace {

// The pictures held in the program never change, and a screen is made anew at every visit:
// each is read once in the program's life. The image stretched to its control goes with the
// control's screen (it is made again in a few milliseconds; kept, the images of every screen
// visited would take megabytes).
std::map<QString, pictures::StretchedPicture>& heldPictures()
{
    static std::map<QString, pictures::StretchedPicture> held;
    return held;
}

pictures::StretchedPicture read(const QString& path)
{
    QString error;
    pictures::StretchedPicture loaded = pictures::StretchedPicture::fromFile(path, error);
    if (loaded.isNull())
        qCWarning(lcPictures, "picture %s not shown: %s", qPrintable(path), qPrintable(error));
    return loaded;
}

} // namespace

Picture::~Picture()
{
    if (shared_)
        shared_->forgetImage();
}

bool Picture::loadFile(const QString& path)
{
    if (!path.startsWith(QLatin1String(":/"))) {
        const QString found = DataPaths::findFile(path);
        setPicture(read(found.isEmpty() ? path : found));
        return hasPicture();
    }
    auto held = heldPictures().find(path);
    if (held == heldPictures().end()) {
        pictures::StretchedPicture loaded = read(path);
        if (loaded.isNull()) {
            setPicture({});
            return false;
        }
        held = heldPictures().emplace(path, std::move(loaded)).first;
    }
    show(held->second, &held->second);
    return true;
}

void Picture::setPicture(pictures::StretchedPicture picture)
{
    show(std::move(picture), nullptr);
}

void Picture::show(pictures::StretchedPicture picture, const pictures::StretchedPicture* shared)
{
    picture_ = std::move(picture);
    shared_ = shared;
    shown_ = {};
    update();
}

const QImage& Picture::shownImage() const
{
    // Made again for a new size, and for a window moved to a screen of another density.
    if (shown_.isNull() || shown_.devicePixelRatio() != devicePixelRatioF()
        || shown_.deviceIndependentSize().toSize() != size())
        shown_ = (shared_ ? *shared_ : picture_).imageFor(size(), devicePixelRatioF());
    return shown_;
}

void Picture::paintEvent(QPaintEvent*)
{
    if (picture_.isNull() || shownImage().isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), shown_);
}

void Picture::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        event->accept();
    }
}

void Picture::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    event->accept();
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

TextBox::TextBox(QWidget* parent)
    : QLineEdit(parent)
{
}

TextArea::TextArea(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUndoRedoEnabled(false);
}

QString TextArea::text() const
{
    if (!document()->isModified())
        return text_;
    QString typed = toPlainText();
    typed.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return typed;
}

void TextArea::setText(const QString& text)
{
    text_ = text;
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // A final line end starts no new line of its own on screen.
    if (shown.endsWith(QLatin1Char('\n')))
        shown.chop(1);
    setPlainText(shown);
    document()->setModified(false);
}

void TextArea::setLocked(bool locked)
{
    setReadOnly(locked);
    if (locked)
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

Button::Button(QWidget* parent)
    : QPushButton(parent)
{
    // Enter clicks the button that holds the focus; no button is a screen's default button.
    setAutoDefault(true);
}

void Button::setFaceColour(Colour colour)
{
    setColours(this, {{QPalette::Button, colour}, {QPalette::Window, colour}});
    setAutoFillBackground(true);
}

bool Button::event(QEvent* event)
{
    if (event->type() == QEvent::Shortcut) {
        const auto* shortcut = static_cast<QShortcutEvent*>(event);
        // Two buttons with one access key are left to Qt: the key moves the focus between them.
        if (!shortcut->isAmbiguous() && shortcut->key() == QKeySequence::mnemonic(text())) {
            clickByAccessKey();
            return true;
        }
    }
    return QPushButton::event(event);
}

void Button::clickByAccessKey()
{
    if (!isEnabled())
        return;
    if (focusPolicy() & Qt::TabFocus)
        setFocus(Qt::ShortcutFocusReason);
    const QPointer<Button> alive(this);
    click();
    // The click may have closed the screen, or hidden the button.
    if (!alive || !isVisible())
        return;
    setDown(true);
    pressedLook_.start(kPressedLookMs, this);
}

void Button::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != pressedLook_.timerId()) {
        QPushButton::timerEvent(event);
        return;
    }
    pressedLook_.stop();
    // A mouse that holds the button down meanwhile keeps it down until it lets go.
    if (!(QApplication::mouseButtons() & Qt::LeftButton))
        setDown(false);
}

void Button::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(area, Qt::AlignCenter | Qt::TextShowMnemonic, wrappedCaption());
}

QString Button::wrappedCaption() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
    const QFontMetrics metrics(font());
    // Widths without the access key's "&", which is not drawn.
    const auto width = [&metrics](QString shown) { return metrics.horizontalAdvance(shown.remove(QLatin1Char('&'))); };

    QStringList lines;
    QString line;
    for (const QString& word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (!line.isEmpty() && width(longer) > room) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines.join(QLatin1Char('\n'));
}

Frame::Frame(QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Sunken);
    setLineWidth(1);
}
