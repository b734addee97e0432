#pragma once

#include <QString>

class Picture;
class QLabel;
class QWidget;

// What a screen reader, a switch or any other assistive technology finds on the screens.
//
// Every control is read by a name: a button by its caption without the access key's "&", a
// text box by the label that asks for it or the heading above it, a list by what it holds, a
// picture by what it shows. The hidden text boxes in which the screens keep their flags are
// no part of what a child meets and are not shown to assistive technology at all.
namespace Accessibility {

// Installs the accessible interfaces of the kit's own controls (pictures, the screens' design
// area, the simple combo box). Every screen calls it; the first call counts.
void install();

// A caption as it is read: without the access key's "&" ("&&" stays one "&"), blanks simplified.
QString plainCaption(const QString& caption);

// `control` is read by the caption of `label`: the label that asks for it, or its heading.
void nameAfter(QWidget* control, QLabel* label);

// Keeps `control` away from assistive technology: it is left out of its parent's children.
void conceal(QWidget* control);
bool isConcealed(const QWidget* control);

// A picture that a click plays: assistive technology reads it as a button and may press it,
// which clicks it. The picture still never takes the keyboard focus.
void offerPress(Picture* picture);
bool offersPress(const Picture* picture);

} // namespace Accessibility
