/*
 * Builds a screen's controls: each factory creates a widget, sets its look from the row and hands
 * it to place(), which records it for scaling and stacking. Text boxes, buttons and lists go
 * through placeWindowControl(), which also enters them in the tab order. Labels, pictures and
 * frames call place() directly and then adjust the record it has just appended.
 */
#include "kit/Screen.h"

#include "kit/Accessibility.h"
#include "kit/ListBox.h"
#include "kit/MessageBoxes.h"
#include "kit/SimpleComboBox.h"

#include <QApplication>
#include <QTimer>

// The controls of the layouts, each made from its row of a screen's control table.

// A text box, a button or a list: in front of pictures and labels, and in the tab order.
template <typename Row>
void Screen::placeWindowControl(QWidget* control, const Row& row)
{
    place(control, row.name, row.place, row.font, nullptr, true);
    // setTabOrder() sorts stably and puts negative indexes last: rows made with 2, -1 and 0 come
    // out as 0, 2, -1, and equal indexes keep the order in which they were made.
    addToTabOrder(control, row.tabIndex);
}

Label* Screen::label(const LabelRow& row)
{
    auto* l = new Label(container(row.inside));
    l->setText(row.caption);
    setColours(l, {{QPalette::WindowText, row.fore}, {QPalette::Window, row.back}});
    l->setAlignment(row.alignment | Qt::AlignTop);
    // applyScale() measures a label that sizes to its caption without wrapping, so wrapping it
    // could break lines that the measured box has no room for. The others wrap within their fixed
    // box.
    l->setWordWrap(!row.sizesToCaption);
    l->setBorder(row.border);
    l->setVisible(row.visible);
    place(l, row.name, row.place, row.font, row.inside, false);
    // place() has just appended this label's record, so back() is the right one only until another
    // control is placed.
    placements_.back().sizesToCaption = row.sizesToCaption;
    return l;
}

Picture* Screen::picture(const PictureRow& row)
{
    auto* p = new Picture(container(row.inside));
    p->setAccessibleName(row.shows);
    place(p, row.name, row.place, Font{}, row.inside, false);
    placements_.back().hasFont = false;
    if (row.picture)
        p->loadFile(QString::fromLatin1(row.picture));
    return p;
}

TextBox* Screen::textBox(const TextBoxRow& row)
{
    auto* t = new TextBox(surface_);
    t->setText(row.text);
    setColours(t, {{QPalette::Text, row.fore}, {QPalette::Base, row.back}});
    if (row.maxLength > 0)
        t->setMaxLength(row.maxLength);
    t->setAlignment(row.alignment | Qt::AlignVCenter);
    t->setFrame(row.border);
    t->setReadOnly(row.locked);
    // Without a tab stop a click still gives the focus, and giveFirstFocus() may too, since it
    // passes over NoFocus but not ClickFocus.
    t->setFocusPolicy(row.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    t->setVisible(row.visible);
    placeWindowControl(t, row);
    return t;
}

// Skips place() and the tab order, so the box is never scaled and giveFirstFocus() never meets it.
// It still has its object name and goes when surface_ goes.
TextBox* Screen::hiddenTextBox(const char* name)
{
    auto* t = new TextBox(surface_);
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
    setColours(t, {{QPalette::Base, row.back}});
    if (!row.standardForeground)
        setColours(t, {{QPalette::Text, row.fore}});
    if (!row.border)
        t->setFrameStyle(QFrame::NoFrame);
    t->setVerticalScrollBarPolicy(row.scrollBars == ScrollBars::Vertical ? Qt::ScrollBarAlwaysOn
                                                                          : Qt::ScrollBarAlwaysOff);
    t->setLocked(row.locked);
    t->setFocusPolicy(row.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    // Tab moves to the next control rather than into the text.
    t->setTabChangesFocus(true);
    t->setVisible(row.visible);
    placeWindowControl(t, row);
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
    if (onClick)
        connect(b, &QPushButton::clicked, this, [this, handler = std::move(onClick)] {
            // A click that comes while this screen is hidden, or while a message box is open over
            // it (or answered, but its question not yet done with), could not have been made by
            // the child: it does nothing, or two keys pressed together could open two screens.
            if (!isVisible() || QApplication::activeModalWidget() || isMessageBoxOpen())
                return;
            handler();
        });
    placeWindowControl(b, row);
    return b;
}

SimpleComboBox* Screen::comboBox(const ComboBoxRow& row)
{
    auto* c = new SimpleComboBox(surface_);
    setColours(c, {{QPalette::Text, row.fore}, {QPalette::Base, row.back}});
    c->setAccessibleName(row.holds);
    c->list()->setAccessibleName(row.holds);
    placeWindowControl(c, row);
    return c;
}

ListBox* Screen::listBox(const ListBoxRow& row)
{
    auto* l = new ListBox(surface_);
    setColours(l, {{QPalette::Base, row.back}});
    l->setAccessibleName(row.holds);
    // A list without a tab stop takes no focus from the mouse either, unlike text boxes and
    // buttons, and giveFirstFocus() passes over it.
    l->setFocusPolicy(row.tabStop ? Qt::StrongFocus : Qt::NoFocus);
    l->setVisible(row.visible);
    placeWindowControl(l, row);
    return l;
}

Frame* Screen::frame(const FrameRow& row)
{
    auto* f = new Frame(surface_);
    setColours(f, {{QPalette::Window, row.back}});
    f->setAutoFillBackground(true);
    place(f, row.name, row.place, Font{}, nullptr, false);
    placements_.back().hasFont = false;
    return f;
}

void Screen::timer(const char* name, int intervalMs, std::function<void()> onTimer)
{
    auto* t = new QTimer(this);
    t->setObjectName(QString::fromLatin1(name));
    t->setSingleShot(true);
    t->setTimerType(Qt::PreciseTimer);
    t->setInterval(intervalMs);
    // onTimer must hold a function: unlike button(), this does not test it, and calling an empty
    // one throws std::bad_function_call.
    connect(t, &QTimer::timeout, this, [handler = std::move(onTimer)] { handler(); });
    timers_.push_back(t);
    // Added after loading, the timer starts at once; before that it waits in timers_, not yet
    // started.
    if (loaded_)
        t->start();
}
