#pragma once

class QMessageBox;
class QWidget;

// A message box speaks to a child who reads the screen behind it from across a table: its text
// and buttons are set at the scale of that screen (a text of 12 pixels over a screen scaled 1.94
// is one of 23), its margins grow with them, and it stays the toolkit's box with the system's
// buttons. Never smaller than the toolkit's own size; over no screen it is left as it is.
void setScreensScale(QMessageBox& box, const QWidget* over);
