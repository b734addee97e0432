#pragma once

#include "kit/Look.h"
#include "pictures/StretchedPicture.h"

#include <QBasicTimer>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// The controls that the screens' layouts are made of. Each is a real Qt widget; the screen
// places and scales it from its layout in twips (see Screen).

// A label: its caption on an opaque background of its own colour.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent);

    // A single black line around the label.
    void setBorder(bool border);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool border_ = false;
};

// A picture control: its picture stretched to fill the whole control, its aspect not kept,
// transparent parts showing what lies behind. It takes clicks anywhere in its rectangle, on
// transparent parts too, and never the keyboard focus.
//
// The picture is read once, when it is set; the image for the control's size and the screen's
// pixel density is made when the size is known (and again only when size or density change),
// so a paint only draws an image that is ready.
class Picture : public QWidget {
    Q_OBJECT
public:
    explicit Picture(QWidget* parent);
    ~Picture() override;

    // Reads the picture file, or a picture held in the program (":/beeld/..."): GIF, JPEG, ICO
    // or Windows metafile. A missing or unreadable file leaves the control empty.
    bool loadFile(const QString& path);
    void setPicture(pictures::StretchedPicture picture);
    const pictures::StretchedPicture& picture() const { return picture_; }
    bool hasPicture() const { return !picture_.isNull(); }

    // What the control shows now: the picture at the control's size and density.
    const QImage& shownImage() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void show(pictures::StretchedPicture picture, const pictures::StretchedPicture* shared);

    pictures::StretchedPicture picture_;
    // A picture held in the program is drawn from the program's one copy of it.
    const pictures::StretchedPicture* shared_ = nullptr;
    // Made when it is first drawn at a size: a screen is laid out at its design size before the
    // window manager gives it its final one, and stretching the pictures there would be wasted.
    mutable QImage shown_;
    bool pressed_ = false;
};

// A one-line text box.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent);
};

// A multi-line text box. It keeps its text exactly as given, line ends (CR LF) included, and
// shows it with the line ends as line breaks.
class TextArea : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextArea(QWidget* parent);

    QString text() const;
    void setText(const QString& text);

    // Locked: the text can be scrolled, selected and copied, but not changed.
    void setLocked(bool locked);

private:
    QString text_;
};

// A command button. In the graphical style its face takes the button's back colour. The
// caption wraps at blanks when it is wider than the button; "&" marks the access key.
//
// Its access key clicks it at once: the pressed look is shown for a moment after the click
// rather than before it, so that the key's screen comes without a wait and a second key pressed
// meanwhile acts too (a plain QPushButton holds the click back for 100 ms and drops such a key).
class Button : public QPushButton {
    Q_OBJECT
public:
    explicit Button(QWidget* parent);

    void setFaceColour(Colour colour);

    // The caption as the button shows it: broken into lines at blanks only (never inside a
    // word such as "AAN/UIT"), each line as wide as the face allows.
    QString wrappedCaption() const;


protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void clickByAccessKey();

    static constexpr int kPressedLookMs = 100;
    QBasicTimer pressedLook_;
};

// A frame: a border around controls that are placed inside it.
class Frame : public QFrame {
    Q_OBJECT
public:
    explicit Frame(QWidget* parent);
};
