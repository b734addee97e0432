#pragma once

#include "kit/Controls.h"
#include "kit/Look.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <type_traits>
#include <vector>

class ListBox;
class Screen;
class SimpleComboBox;

// The class of a screen, taken from the `this` that the screen's constructor hands on to the
// kit's (`frmStart() : Screen(this, Look::GreenScreen, GreenCaption)`): a screen is registered,
// found and named by its own class, and by no other.
class ScreenClass {
public:
    template <typename Self>
    ScreenClass(Self*) // implicit: the constructor passes `this`
        : metaObject_(Self::staticMetaObject)
    {
        static_assert(std::is_base_of_v<Screen, Self>);
        static_assert(QtPrivate::HasQ_OBJECT_Macro<Self>::Value, "a screen's class needs Q_OBJECT: it is known by it");
    }
    const QMetaObject& metaObject() const { return metaObject_; }

private:
    const QMetaObject& metaObject_;
};

// A screen of the program: a top-level window built from its layout in twips.
//
// Every screen exists at most once at a time; a screen that is closed is gone with all it
// held and is built anew when it is opened again. Full-screen screens are shown maximised,
// with their caption in the title bar and no window buttons. The whole layout, fonts included,
// is scaled by one factor so that the design area fills the client area.
class Screen : public QWidget {
    Q_OBJECT
public:
    ~Screen() override;

    // The one existing screen of class T, or nullptr.
    template <typename T>
    static T* find()
    {
        return static_cast<T*>(find(T::staticMetaObject));
    }
    static Screen* find(const QMetaObject& screenClass);
    // The same by the name of its class, which is also its object name ("frmStart").
    static Screen* find(const QString& name);
    // The names of the screens that exist, sorted.
    static QStringList existingScreens();

    // The navigation idioms.
    void showScreen();          // show: load it first if needed, then visible and active
    void loadWithoutShowing();  // create and run the load step, invisible
    void hideScreen();
    void closeScreen();         // unload: the window and everything it holds go

    bool isLoaded() const { return loaded_; }

    // How much the layout is scaled now (1.0 at a 96 dpi design size).
    double scale() const { return scale_; }

    // Ends every screen without any closing step of its own (the end of the program).
    static void closeAllScreens();

protected:
    Screen(ScreenClass self, Look look, const QString& caption);

    // The screen's load step, run once before it first becomes visible.
    virtual void loadStep() {}

    // The screen that this one opens next ("Verder") is made and laid out while this one is
    // shown, once it has been painted, so that the click only has to show it. Until
    // nextScreen() hands it over it is no screen of the program: find() and existingScreens()
    // do not see it, and it goes with this one. nextScreen() makes one when none is ready (a
    // click that came first).
    using MakeScreen = Screen* (*)();
    void makesNext(MakeScreen make) { makeNext_ = make; }
    Screen* nextScreen();

    // The size in twips that the layout is scaled from.
    virtual QSize designSizeTwips() const { return {DesignWidthTwips, DesignHeightTwips}; }

    // The layout: each control made by one call from its row of the screen's control table,
    // in the order of the table. Colours read "back / fore", as the tables write them.
    struct LabelRow {
        const char* name;
        QString caption;
        TwipsRect place;
        Colour back = LightGreen;
        Colour fore = Blue;
        Font font = Arial(9.75);
        Qt::Alignment alignment = Qt::AlignLeft;
        bool sizesToCaption = false;
        bool border = false;
        bool visible = true;
        QWidget* inside = nullptr;
    };
    Label* label(const LabelRow& row);

    // `picture` names a picture held in the program (":/beeld/..."), or is empty for a control
    // that its screen fills later.
    struct PictureRow {
        const char* name;
        TwipsRect place;
        const char* picture = nullptr;
        QWidget* inside = nullptr;
        QString shows;  // what the picture shows, as a screen reader reads it
    };
    Picture* picture(const PictureRow& row);

    struct TextBoxRow {
        const char* name;
        QString text;
        TwipsRect place;
        Colour back = LightYellow;
        Colour fore = Red;
        Font font = Arial(14.25);
        int maxLength = 0;
        Qt::Alignment alignment = Qt::AlignLeft;
        bool border = true;
        bool locked = false;
        bool tabStop = true;
        int tabIndex = -1;
        bool visible = true;
    };
    TextBox* textBox(const TextBoxRow& row);
    // A text box that is never seen: a value that the screens share.
    TextBox* hiddenTextBox(const char* name);

    enum class ScrollBars { None, Vertical };
    struct TextAreaRow {
        const char* name;
        QString text;
        TwipsRect place;
        Colour back = LightYellow;
        Colour fore = Red;
        Font font = Arial(14.25);
        bool border = true;
        ScrollBars scrollBars = ScrollBars::None;
        bool locked = true;
        bool tabStop = false;
        int tabIndex = -1;
        bool visible = true;
        bool standardForeground = false;
    };
    TextArea* textArea(const TextAreaRow& row);

    enum class ButtonStyle { Standard, Graphical };
    struct ButtonRow {
        const char* name;
        QString caption;
        TwipsRect place;
        ButtonStyle style = ButtonStyle::Standard;
        Colour face = LightBlue;
        Font font = ArialRegular(15.75);
        bool tabStop = true;
        int tabIndex = -1;
        bool visible = true;
        bool enabled = true;
    };
    Button* button(const ButtonRow& row, std::function<void()> onClick);

    // A simple combo box: an edit field over a list that is always open.
    struct ComboBoxRow {
        const char* name;
        TwipsRect place;
        Colour back = LightYellow;
        Colour fore = Red;
        Font font = Arial(14.25);
        int tabIndex = -1;
        QString holds;  // what its list holds, as a screen reader reads it
    };
    SimpleComboBox* comboBox(const ComboBoxRow& row);

    struct ListBoxRow {
        const char* name;
        TwipsRect place;
        Colour back = LightGrey;
        Font font = Arial(9.75);
        bool tabStop = true;
        int tabIndex = -1;
        bool visible = true;
        QString holds;  // what the list holds, as a screen reader reads it
    };
    ListBox* listBox(const ListBoxRow& row);

    struct FrameRow {
        const char* name;
        TwipsRect place;
        Colour back = LightGrey;
    };
    Frame* frame(const FrameRow& row);

    // A one-shot timer of the screen: it starts when the screen is loaded and runs its
    // handler once, after the interval.
    void timer(const char* name, int intervalMs, std::function<void()> onTimer);

    // For controls made elsewhere: places `widget` (a child of designArea()) from its layout in
    // twips, scaled like every other control; window controls lie in front of pictures and labels.
    void place(QWidget* widget, const char* name, TwipsRect where, const Font& font, QWidget* inside,
               bool isWindowControl);
    // Gives a control its place in the tab order (a negative index: after all the others).
    void addToTabOrder(QWidget* widget, int tabIndex);
    QWidget* designArea() const { return surface_; }

    // Stacks the given pictures and labels from front to back; window controls stay in front.
    void arrangeFrontToBack(std::initializer_list<QWidget*> frontToBack);

    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // A close request from the window system; the default refuses it.
    virtual void closeRequested() {}

    // Lets go of what the screen holds beyond its controls, when it is closed.
    virtual void releaseResources() {}

private:
    // Set while a screen makes the one it opens next.
    static inline bool makingAhead = false;
    // The room the last full screen was given (ScreenWindow.cpp).
    static QSize& filledRoom();

    void enterRegistry();
    void leaveRegistry();
    void makeNextNow();
    Screen* takeNext();
    MakeScreen makeNext_ = nullptr;
    QPointer<Screen> next_; // made ahead, not yet handed over
    bool makeNextAfterPaint_ = false;

    void windowManagerChangedTheState();
    bool fillTheScreen(); // false when the screen fills the room already
    bool fillWhenFramed_ = false; // the window manager refused to maximise before it framed the window
    bool fillWhenResized_ = false; // it un-maximised the screen, whose new size is still to come

    struct Placement {
        QPointer<QWidget> widget;
        TwipsRect place;
        Font font;
        bool sizesToCaption = false;
        bool hasFont = true;
    };
    QWidget* container(QWidget* inside);
    template <typename Row>
    void placeWindowControl(QWidget* control, const Row& row);
    void applyScale();
    void applyScale(Placement& placement) const;
    void makeReady();
    void setTabOrder();
    void giveFirstFocus();

    const QMetaObject& class_;
    Look look_;
    QWidget* surface_;
    double scale_ = 1.0;
    QSize scaledFor_; // the size the controls were last laid out for
    bool loaded_ = false;
    bool ready_ = false;
    bool closing_ = false;
    std::vector<Placement> placements_;
    std::vector<QWidget*> windowControls_;
    struct TabEntry {
        QPointer<QWidget> widget;
        int index;
    };
    std::vector<TabEntry> tabOrder_;
    std::vector<QTimer*> timers_;
};
