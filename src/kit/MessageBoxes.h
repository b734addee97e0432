#pragma once

#include <QString>

class QWidget;

// The program's two kinds of modal message box, with the system's standard buttons in the
// system's language and no icon.

// Yes and No, Yes the default button (Enter answers Yes). True on Yes.
bool askYesNo(QWidget* parent, const QString& text, const QString& title);

// OK only.
void tell(QWidget* parent, const QString& text, const QString& title);

// True from the moment a message box is asked until the call that asked it returns, the answer
// included: clicks still on their way to a screen then have no screen to act on.
bool isMessageBoxOpen();
