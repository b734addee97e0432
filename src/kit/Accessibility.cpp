#include "kit/Accessibility.h"

#include "kit/Controls.h"
#include "kit/SimpleComboBox.h"

#include <QAccessibleWidget>
#include <QLabel>

namespace Accessibility {

namespace {

constexpr const char* ConcealedProperty = "rozuvururi.concealed";
constexpr const char* PressProperty = "rozuvururi.press";
// The name that every screen gives the widget that holds its controls.
constexpr QLatin1StringView DesignAreaName("designArea");

// A picture: read as a graphic by what it shows; one that a click plays is a button whose
// press action clicks it. No action moves the keyboard focus to it.
class PictureInterface : public QAccessibleWidget {
public:
    explicit PictureInterface(Picture* picture)
        : QAccessibleWidget(picture, QAccessible::Graphic)
    {
    }

    QAccessible::Role role() const override { return pressable() ? QAccessible::PushButton : QAccessible::Graphic; }

    QStringList actionNames() const override
    {
        return pressable() ? QStringList{QAccessibleActionInterface::pressAction()} : QStringList{};
    }

    void doAction(const QString& action) override
    {
        if (action == QAccessibleActionInterface::pressAction() && pressable() && widget()->isEnabled())
            emit picture()->clicked();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    Picture* picture() const { return static_cast<Picture*>(widget()); }
    bool pressable() const { return offersPress(picture()); }
};

// The area of a screen that holds its controls: its children are the controls, without the
// concealed ones.
class DesignAreaInterface : public QAccessibleWidget {
public:
    explicit DesignAreaInterface(QWidget* area)
        : QAccessibleWidget(area, QAccessible::Client)
    {
    }

    int childCount() const override { return static_cast<int>(controls().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> shown = controls();
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown[index]) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return static_cast<int>(controls().indexOf(static_cast<QWidget*>(child->object())));
    }

private:
    QList<QWidget*> controls() const
    {
        QList<QWidget*> shown;
        for (QObject* object : widget()->children()) {
            auto* control = qobject_cast<QWidget*>(object);
            if (control && !control->isWindow() && !isConcealed(control))
                shown << control;
        }
        return shown;
    }
};

// The simple combo box: an edit field over a list that is always open. Its value is the text
// in the edit field.
class ComboBoxInterface : public QAccessibleWidget {
public:
    explicit ComboBoxInterface(SimpleComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return static_cast<SimpleComboBox*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* interfaceOf(const QString& className, QObject* object)
{
    // A screen is a window of its own, read by its caption.
    if (className == QLatin1String("Screen"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    if (className == QLatin1String("Picture"))
        return new PictureInterface(static_cast<Picture*>(object));
    if (className == QLatin1String("SimpleComboBox"))
        return new ComboBoxInterface(static_cast<SimpleComboBox*>(object));
    if (className == QLatin1String("QWidget") && object->objectName() == DesignAreaName)
        return new DesignAreaInterface(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(interfaceOf);
        return true;
    }();
    Q_UNUSED(installed);
}

QString plainCaption(const QString& caption)
{
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        plain += caption[i];
    }
    return plain.simplified();
}

void nameAfter(QWidget* control, QLabel* label)
{
    // A label shows its caption as it stands: no "&" in it marks an access key.
    control->setAccessibleName(label->text().simplified());
    // Assistive technology also learns which label it is (labelled-by).
    label->setBuddy(control);
}

void conceal(QWidget* control)
{
    control->setProperty(ConcealedProperty, true);
}

bool isConcealed(const QWidget* control)
{
    return control->property(ConcealedProperty).toBool();
}

void offerPress(Picture* picture)
{
    picture->setProperty(PressProperty, true);
}

bool offersPress(const Picture* picture)
{
    return picture->property(PressProperty).toBool();
}

} // namespace Accessibility
