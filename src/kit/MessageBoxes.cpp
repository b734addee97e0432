/*
 * Runs modal message boxes and counts those in progress, so that code run by events inside exec()
 * can ask whether one is open.
 */
#include "kit/MessageBoxes.h"

#include "kit/Look.h"

#include <QMessageBox>

namespace {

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
    // Declared before the box and so destroyed after it: the count drops only once the box is
    // gone.
    const OpenBox open;
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("askYesNo"));
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void tell(QWidget* parent, const QString& text)
{
    const OpenBox open;
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("tell"));
    box.exec();
}
