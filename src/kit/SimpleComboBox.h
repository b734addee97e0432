#pragma once

#include <QWidget>

class ListBox;
class QLineEdit;

// A simple combo box: a one-line edit field with its list always open below it. The list
// keeps its items in the order they were added.
//
// - clicked() comes when the child chooses an item of the list: by pressing the mouse on it
//   (also on the item already chosen), or with Up, Down, Page Up and Page Down in the edit
//   field. The item's text replaces the edit text without a changed().
// - changed() comes when the edit text changes by typing (Escape empties it), and whenever
//   setText() is called: the handler runs inside setText(), before it returns.
// - Typing scrolls the first item that begins with the typed text (letter case ignored) to the
//   top of the list, as far as the list scrolls, without choosing it; the first arrow or page
//   key then chooses it.
//
// The focus is always in the edit field; the list never takes it.
class SimpleComboBox : public QWidget {
    Q_OBJECT
public:
    explicit SimpleComboBox(QWidget* parent);

    void addItems(const QStringList& items);
    int listCount() const;
    QString itemText(int position) const;

    // The chosen item's position, -1 when none is chosen.
    int listIndex() const;
    // The position of the item at the top of the list's visible part.
    int topIndex() const;

    QString text() const;
    void setText(const QString& text);

    QLineEdit* editField() const { return edit_; }
    ListBox* list() const { return list_; }

signals:
    void clicked();
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class ItemList;

    void choose(int position);
    void moveChoice(int key);
    void typed();
    int rowsPerPage() const;

    QLineEdit* edit_;
    ListBox* list_;
    // The first item that begins with the typed text, -1 when none does.
    int firstMatch_ = -1;
};
