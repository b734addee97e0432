/*
 * Gives the screen tests logged players, a throwaway current directory, and simulated clicks, keys
 * and message-box answers. recordPlayersInto() puts a factory into frmStart, so a start screen
 * made afterwards gets players that write to a PlayerLog before passing each command on to the
 * real player. DataFolder moves the process into a temporary folder and back again.
 * StartScreenFixture ties these together in a fixed order: factory and folder first, then the
 * screen; at the end the screens close before the folder goes.
 */
#include "TestSupport.h"

#include "app/frmStart.h"
#include "lesson/LessonRoad.h"
#include "lesson/PictureMark.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

QStringList PlayerLog::commands() const
{
    // Matches on the text of the entry, so this depends on the ".PlayState" spelling that
    // RecordingPlayer::PlayState() writes.
    QStringList result;
    for (const QString& call : calls) {
        if (!call.contains(QLatin1String(".PlayState")))
            result << call;
    }
    return result;
}

RecordingPlayer::RecordingPlayer(QString name, StoredState state, PlayerLog& log)
    : MediaPlayer(state)
    , name_(std::move(name))
    , log_(log)
{
}

void RecordingPlayer::setFileName(const QString& path)
{
    // Logged before the base class acts, so anything logged during that call comes after this
    // entry.
    log_.calls << name_ + QLatin1String(".FileName ") + path;
    MediaPlayer::setFileName(path);
}

void RecordingPlayer::setPlayCount(int count)
{
    log_.calls << name_ + QLatin1String(".PlayCount ") + QString::number(count);
    MediaPlayer::setPlayCount(count);
}

int RecordingPlayer::PlayState() const
{
    int state = MediaPlayer::PlayState();
    // Each reading uses up one scripted value: with 3 and 0 scripted, the first call reports 3,
    // the second 0, and the third the real state again. The log gets the value that was reported.
    if (!log_.scriptedStates.empty()) {
        state = log_.scriptedStates.front();
        log_.scriptedStates.pop_front();
    }
    log_.calls << name_ + QLatin1String(".PlayState ") + QString::number(state);
    return state;
}

void RecordingPlayer::Play()
{
    log_.calls << name_ + QLatin1String(".Play");
    // At this point ".Play" is in the log already, but the real player has not been told yet.
    if (log_.onPlay)
        log_.onPlay();
    MediaPlayer::Play();
}

void RecordingPlayer::Stop()
{
    log_.calls << name_ + QLatin1String(".Stop");
    MediaPlayer::Stop();
}

void recordPlayersInto(PlayerLog& log)
{
    // The factory stays in frmStart after this returns and holds the log by reference, as does
    // each player it makes, so the log must outlive them all.
    frmStart::makeMediaPlayer = [&log](const QString& name, MediaPlayer::StoredState state) {
        return std::make_unique<RecordingPlayer>(name, state, log);
    };
}

QByteArray tinyMidi()
{
    // Format 0, one track, 96 ticks a quarter note: four piano notes at 120 beats a minute.
    QByteArray track;
    // Takes ints so that a note variable can stand beside the literals; a braced list of char
    // would reject it as narrowing.
    const auto event = [&track](std::initializer_list<int> bytes) {
        for (int b : bytes)
            track.append(static_cast<char>(b));
    };
    event({0x00, 0xC0, 0x00});  // piano
    for (int note : {60, 64, 67, 72}) {
        // Each event begins with its delta time: the note starts at once with velocity 100 and
        // ends 0x60 = 96 ticks later, one quarter note. Without a tempo event that is half a
        // second.
        event({0x00, 0x90, note, 100});
        event({0x60, 0x80, note, 0});
    }
    // The end-of-track event, which a track must close with.
    event({0x00, 0xFF, 0x2F, 0x00});
    QByteArray file("MThd", 4);
    // Header length 6, format 0, one track, and 0x0060 = 96 ticks a quarter note.
    file.append(QByteArray::fromHex("00000006" "0000" "0001" "0060"));
    file.append("MTrk", 4);
    // The length goes in highest byte first. Here it is 3 + 4 * 8 + 4 = 39 bytes, written as 00 00
    // 00 27.
    const quint32 length = static_cast<quint32>(track.size());
    for (int shift : {24, 16, 8, 0})
        file.append(static_cast<char>((length >> shift) & 0xFF));
    file.append(track);
    return file;
}

DataFolder::DataFolder()
    : previous_(QDir::currentPath())
{
    QDir(dir_.path()).mkpath(QStringLiteral("Geluid"));
    QDir(dir_.path()).mkpath(QStringLiteral("Data"));
    addMidi(QStringLiteral("Geluid/radetsky.mid"));
    addMidi(QStringLiteral("Geluid/ballet.mid"));
    QDir::setCurrent(dir_.path());
}

DataFolder::~DataFolder()
{
    // Runs before the members are destroyed, so the process has left the folder by the time
    // QTemporaryDir removes it.
    QDir::setCurrent(previous_);
}

void DataFolder::addMidi(const QString& relative) const
{
    addFile(relative, tinyMidi());
}

void DataFolder::addFile(const QString& relative, const QByteArray& bytes) const
{
    const QString target = QDir(dir_.path()).filePath(relative);
    // Opening a file does not make its folders, so they come first. A file already there is
    // overwritten.
    QDir().mkpath(QFileInfo(target).path());
    QFile file(target);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

void DataFolder::remove(const QString& relative) const
{
    QFile::remove(QDir(dir_.path()).filePath(relative));
}

QString DataFolder::programPath(const QString& tail) const
{
    // Joined to the current directory, not to path(), so it holds only while this folder is
    // current. The tail brings its own leading separator: "\Geluid\ballet.mid" becomes
    // "/Geluid/ballet.mid" after the folder on Linux.
    QString native = tail;
    native.replace(QLatin1Char('\\'), QDir::separator());
    return QDir::toNativeSeparators(QDir::currentPath()) + native;
}

MarkChanges::MarkChanges(const QWidget* screen)
{
    // Only marks that exist now are followed. A connection ends with its mark, but not with this
    // list, so the list must outlive the marks' last change.
    for (PictureMark* mark : screen->findChildren<PictureMark*>()) {
        QObject::connect(mark, &PictureMark::changed, [this, mark] {
            append(mark->picture()->objectName() + u':' + mark->picture()->accessibleDescription());
        });
    }
}

QStringList visibleScreens()
{
    QStringList names;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<Screen*>(w) && w->isVisible())
            names << w->objectName();
    }
    // Qt promises no order for top-level widgets; sorting makes the result comparable.
    names.sort();
    return names;
}

void click(QWidget* widget)
{
    // Goes straight to this widget, even if another lies over it; clickAt() looks up what is under
    // the point instead.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void clickAt(QWidget* screen, QPoint where)
{
    QWidget* target = screen->childAt(where);
    if (!target)
        target = screen;
    // The point is given in the screen's coordinates and must be turned into the target's own.
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(screen, where));
}

void pressAlt(QWidget* window, char letter)
{
    // An access key works in the active window only; a screen just shown may not be active yet.
    if (!window->window()->isActiveWindow())
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(window->window());
    // Works for A to Z in either case: 'p' becomes 'P', 15 past 'A', which gives Qt::Key_P.
    const auto key = static_cast<Qt::Key>(Qt::Key_A + (QChar::fromLatin1(letter).toUpper().unicode() - 'A'));
    QTest::keyClick(window, key, Qt::AltModifier);
}

void answerNextMessageBox(int buttonOrKey, MessageBoxAnswer* seen)
{
    // A modal box blocks its caller in exec(), so the answer must come from a timer that the box's
    // own event loop runs. `seen` has to live until then.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, buttonOrKey, seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped before answering, since the answer may lead straight to another box, which is
        // not this timer's to answer.
        poll->stop();
        poll->deleteLater();
        // Read before the click or key press, after which the box may be gone.
        if (seen) {
            seen->seen = true;
            seen->text = box->text();
            seen->title = box->windowTitle();
            for (QAbstractButton* b : box->buttons()) {
                seen->buttons << b->text();
                seen->buttonPixels << QFontInfo(b->font()).pixelSize();
            }
            seen->geometry = box->geometry();
            // The object name QMessageBox gives to the label with its text.
            if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                seen->textPixels = QFontInfo(label->font()).pixelSize();
                // The height of wrapped text depends on the width the label got, so it is asked
                // for that width.
                const int needs = label->hasHeightForWidth() ? label->heightForWidth(label->width())
                                                             : label->sizeHint().height();
                seen->textFits = label->height() >= needs && label->width() >= label->minimumSizeHint().width();
            }
        }
        // One int carries both kinds of answer. Enter goes to the box itself, so this also
        // exercises its default button.
        if (buttonOrKey == Qt::Key_Return || buttonOrKey == Qt::Key_Enter) {
            QTest::keyClick(box, static_cast<Qt::Key>(buttonOrKey));
        } else if (QAbstractButton* b = box->button(static_cast<QMessageBox::StandardButton>(buttonOrKey))) {
            b->click();
        }
    });
    poll->start();
}

QStringList captionsThatDoNotFit(const QWidget* screen)
{
    QStringList faults;
    const auto fault = [&faults](const QWidget* w, const QString& what) { faults << w->objectName() + ": " + what; };
    for (const QLabel* label : screen->findChildren<QLabel*>()) {
        const QFontMetrics metrics(label->font());
        const int inside = label->contentsRect().width();
        // The height is as good as unlimited, so the result is the full height the text takes when
        // wrapped at the label's width.
        const QRect needed = metrics.boundingRect(QRect(0, 0, inside, 100000),
                                                  Qt::TextWordWrap | int(label->alignment()), label->text());
        // The ink of the last line ends at its baseline, or below it where letters descend: a
        // caption in capitals needs no room for descenders.
        const int ink = needed.height() - metrics.descent() + std::max(0, metrics.tightBoundingRect(label->text()).bottom());
        // Two lines of 20 pixels with a descent of 4 need 36 in capitals, or 39 when letters reach
        // 3 below the baseline.
        if (ink > label->contentsRect().height() || needed.width() > inside)
            fault(label, QStringLiteral("needs %1x%2, has %3x%4").arg(needed.width()).arg(ink).arg(inside).arg(label->contentsRect().height()));
        // No word is broken inside: the widest word fits on a line of its own.
        for (const QString& word : label->text().split(' ', Qt::SkipEmptyParts)) {
            if (metrics.horizontalAdvance(word) > inside)
                fault(label, QStringLiteral("word \"%1\" is wider than the box").arg(word));
        }
    }
    for (const Button* button : screen->findChildren<Button*>()) {
        const QFontMetrics metrics(button->font());
        QString shown = button->wrappedCaption();
        // The "&" marks the access key and is not drawn, so it must not count as width.
        shown.remove('&');
        // No wrapping here: only line breaks already in the caption make new lines.
        const QRect needed = metrics.boundingRect(QRect(0, 0, 100000, 100000), 0, shown);
        // Two pixels are kept free on each side: a button of 80x30 leaves 76x26.
        const QSize room = button->size() - QSize(4, 4);
        if (needed.height() > room.height() || needed.width() > room.width())
            fault(button, QStringLiteral("needs %1x%2, has %3x%4").arg(needed.width()).arg(needed.height()).arg(room.width()).arg(room.height()));
    }
    return faults;
}

QStringList lessonRoad()
{
    QStringList names;
    for (const LessonRoad::Stop& stop : LessonRoad::stops())
        names << stop.name();
    return names;
}

Screen* newLessonScreen(const QString& name)
{
    for (const LessonRoad::Stop& stop : LessonRoad::stops()) {
        // make() runs for the matching stop alone, so no other screen is created.
        if (stop.name() == name)
            return stop.make();
    }
    return nullptr;
}

frmStart* showStartScreen()
{
    auto* start = new frmStart;
    start->loadWithoutShowing();
    start->showScreen();
    return start;
}

void closeAllScreens()
{
    Screen::closeAllScreens();
    QApplication::processEvents();
    // processEvents() does not carry out a deleteLater() asked for outside a running event loop,
    // so those deletions are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool StartScreenFixture::setUpStartScreen()
{
    // Also drops scripted states and the onPlay hook of an earlier test; clear() below empties the
    // calls only.
    log_ = {};
    recordPlayersInto(log_);
    data_ = std::make_unique<DataFolder>();
    start_ = showStartScreen();
    // Access keys need an active window, so the caller gets to check this.
    const bool active = QTest::qWaitForWindowActive(start_);
    log_.clear();
    return active;
}

void StartScreenFixture::tearDownStartScreen()
{
    // The screens go while their current directory and sound files still exist.
    closeAllScreens();
    data_.reset();
}
