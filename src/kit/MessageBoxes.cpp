#include "kit/MessageBoxes.h"

#include "kit/MessageBoxScale.h"

#include <QMessageBox>
#include <QShowEvent>
#include <QStyle>

namespace {

// A message box that stands centred over its screen. Qt places a dialog before its show event,
// in which a message box only takes its final size, so it would stand off the centre by half the
// difference; it is placed again there, before its window is mapped.
class CentredMessageBox : public QMessageBox {
public:
    CentredMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                      QMessageBox::StandardButtons buttons, QWidget* parent)
        : QMessageBox(icon, title, text, buttons, parent)
    {
        // On the display of its screen from the start: a message box takes its width from the
        // display it stands on when it is shown, and would take it again once placed over its
        // screen, then no longer centred.
        if (parent)
            move(parent->window()->geometry().topLeft());
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        if (const QWidget* owner = parentWidget()) {
            // move() places the frame; the box itself is centred.
            const QRect centred = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                                      owner->window()->geometry());
            move(centred.topLeft() - (geometry().topLeft() - pos()));
        }
    }
};

// A count and not a flag: when a nested box returns, the outer one still counts as open.
int openBoxes = 0;

struct OpenBox {
    OpenBox() { ++openBoxes; }
    ~OpenBox() { --openBoxes; }
};

} // namespace

bool isMessageBoxOpen()
{
    return openBoxes > 0;
}

bool askYesNo(QWidget* parent, const QString& text, const QString& title)
{
    const OpenBox open;
    CentredMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("askYesNo"));
    setScreensScale(box, parent);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void tell(QWidget* parent, const QString& text, const QString& title)
{
    const OpenBox open;
    CentredMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("tell"));
    setScreensScale(box, parent);
    box.exec();
}
