#pragma once

#include <QListView>

class QStringListModel;

// A list box: a list of texts in the order they were added, never sorted, with at most one
// selected item. The selected position is -1 when nothing is selected.
class ListBox : public QListView {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent);

    void addItems(const QStringList& items);
    int listCount() const;
    QString itemText(int position) const;
    QStringList items() const;

    int listIndex() const;
    // Selects the item at `position` and brings it into sight; -1, or a position outside
    // the list, selects nothing.
    void setListIndex(int position);

    // The selected item's text; empty when nothing is selected.
    QString text() const;

private:
    QStringListModel* model_;
};
