/*
 * Backs a single-selection list view with a string model, so that texts, count and selected
 * position are read from the models and no second copy has to be kept in step.
 */
#include "kit/ListBox.h"

#include <QStringListModel>

ListBox::ListBox(QWidget* parent)
    : QListView(parent)
    , model_(new QStringListModel(this))
{
    setModel(model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void ListBox::addItems(const QStringList& items)
{
    // setStringList() resets the whole model, which would drop a selection; on an empty list there
    // is none to lose.
    if (model_->rowCount() == 0) {
        model_->setStringList(items);
        return;
    }
    // With 3 items held and 2 added, first is 3 and the new texts go to rows 3 and 4; the rows
    // before them and the selection stay.
    const int first = model_->rowCount();
    model_->insertRows(first, int(items.size()));
    for (int i = 0; i < items.size(); ++i)
        model_->setData(model_->index(first + i), items[i]);
}

int ListBox::listCount() const
{
    return model_->rowCount();
}

QString ListBox::itemText(int position) const
{
    // An index outside the list is invalid and has no data, which gives an empty string; text()
    // relies on this for position -1.
    return model_->index(position).data().toString();
}

QStringList ListBox::items() const
{
    return model_->stringList();
}

int ListBox::listIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void ListBox::setListIndex(int position)
{
    const QModelIndex item = model_->index(position);
    if (!item.isValid()) {
        selectionModel()->clearSelection();
        return;
    }
    selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    scrollTo(item);
}

QString ListBox::text() const
{
    return itemText(listIndex());
}
