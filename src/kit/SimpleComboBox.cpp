#include "kit/SimpleComboBox.h"

#include "kit/ListBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

// The list part: a press of the mouse on an item chooses it, and so does moving over the
// items with the button held; the focus stays in the edit field.
class SimpleComboBox::ItemList : public ListBox {
public:
    explicit ItemList(SimpleComboBox* owner)
        : ListBox(owner)
        , owner_(owner)
    {
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        owner_->edit_->setFocus(Qt::MouseFocusReason);
        const int position = indexAt(event->position().toPoint()).row();
        if (position >= 0)
            owner_->choose(position);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton))
            return;
        const int position = indexAt(event->position().toPoint()).row();
        if (position >= 0 && position != listIndex())
            owner_->choose(position);
    }
    void mouseReleaseEvent(QMouseEvent*) override {}

private:
    SimpleComboBox* owner_;
};

SimpleComboBox::SimpleComboBox(QWidget* parent)
    : QWidget(parent)
    , edit_(new QLineEdit(this))
    , list_(new ItemList(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit_);
    layout->addWidget(list_, 1);

    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(edit_);
    edit_->installEventFilter(this);
    connect(edit_, &QLineEdit::textEdited, this, [this] { typed(); });
}

void SimpleComboBox::addItems(const QStringList& items)
{
    list_->addItems(items);
}

int SimpleComboBox::listCount() const
{
    return list_->listCount();
}

QString SimpleComboBox::itemText(int position) const
{
    return list_->itemText(position);
}

int SimpleComboBox::listIndex() const
{
    return list_->listIndex();
}

int SimpleComboBox::topIndex() const
{
    return list_->indexAt(QPoint(0, 0)).row();
}

QString SimpleComboBox::text() const
{
    return edit_->text();
}

void SimpleComboBox::setText(const QString& text)
{
    edit_->setText(text);
    list_->setListIndex(-1);
    firstMatch_ = -1;
    emit changed();
}

void SimpleComboBox::choose(int position)
{
    list_->setListIndex(position);
    edit_->setText(list_->itemText(position));
    edit_->selectAll();
    emit clicked();
}

void SimpleComboBox::moveChoice(int key)
{
    const int count = listCount();
    if (count == 0)
        return;
    const int current = listIndex();
    int next = 0;
    if (current < 0) {
        // Nothing chosen yet: the first key chooses the first match of the typed letters, or
        // else the item at the top.
        next = firstMatch_ >= 0 ? firstMatch_ : std::max(0, topIndex());
    } else {
        const int page = rowsPerPage();
        const int step = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : key == Qt::Key_PageUp ? -page : page;
        next = std::clamp(current + step, 0, count - 1);
        if (next == current)
            return;
    }
    choose(next);
}

int SimpleComboBox::rowsPerPage() const
{
    const int rowHeight = std::max(1, list_->sizeHintForRow(0));
    return std::max(1, list_->viewport()->height() / rowHeight - 1);
}

void SimpleComboBox::typed()
{
    list_->setListIndex(-1);
    const QString typedText = edit_->text();
    const QStringList items = list_->items();
    const auto match = std::find_if(items.cbegin(), items.cend(), [&typedText](const QString& item) {
        return item.startsWith(typedText, Qt::CaseInsensitive);
    });
    firstMatch_ = match != items.cend() && !typedText.isEmpty() ? int(match - items.cbegin()) : -1;
    if (firstMatch_ >= 0)
        list_->scrollTo(list_->model()->index(firstMatch_, 0), QAbstractItemView::PositionAtTop);
    emit changed();
}

bool SimpleComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (modifiers == Qt::NoModifier) {
                moveChoice(key->key());
                return true;
            }
            break;
        case Qt::Key_Escape:
            // Escape empties the edit field, like typing would.
            if (modifiers == Qt::NoModifier && !edit_->text().isEmpty()) {
                edit_->clear();
                typed();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
