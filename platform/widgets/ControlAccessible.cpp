// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/widgets/ControlAccessible.h"

#include "platform/widgets/ImageControl.h"
#include "platform/widgets/LabelControl.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace {

// A control of our own that may act on a click (activatable): then a button with the
// press action, else of its plain role.
template <typename Control> class ActingControlAccessible : public QAccessibleWidget {
public:
    ActingControlAccessible(Control* control, QAccessible::Role plainRole)
        : QAccessibleWidget(control)
        , m_plainRole(plainRole)
    {
    }

    QAccessible::Role role() const override
    {
        return control()->activatable() ? QAccessible::Button : m_plainRole;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (control()->activatable())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& name) override
    {
        if (name == pressAction() && control()->activatable())
            control()->activate();
        else
            QAccessibleWidget::doAction(name);
    }

protected:
    Control* control() const { return static_cast<Control*>(widget()); }

private:
    QAccessible::Role m_plainRole;
};

// A label: named by its accessible name where it has one (the clock fields' captions are
// data that change every second), its caption then its description.
class LabelControlAccessible : public ActingControlAccessible<LabelControl> {
public:
    explicit LabelControlAccessible(LabelControl* label)
        : ActingControlAccessible(label, QAccessible::StaticText)
    {
    }

    QAccessible::Role role() const override
    {
        const LabelControl* label = control();
        return label->activatable() && label->isLink() ? QAccessible::Link : ActingControlAccessible::role();
    }

    QString text(QAccessible::Text t) const override
    {
        const LabelControl* label = control();
        const bool named = !label->accessibleName().isEmpty();
        if (t == QAccessible::Name)
            return named ? label->accessibleName() : label->text();
        if (t == QAccessible::Description && named && label->accessibleDescription().isEmpty())
            return label->text();
        return QAccessibleWidget::text(t);
    }
};

// A combo box: named by its accessible name (by its text while it has none), its text
// as its value. Qt's own interface names a combo box by its current text on Linux
// ("Lime"), leaving the name to a label's relation, which our layouts do not make.
class NamedComboBoxAccessible : public QAccessibleWidget {
public:
    explicit NamedComboBoxAccessible(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        const auto* box = static_cast<const QComboBox*>(widget());
        if (t == QAccessible::Name)
            return box->accessibleName().isEmpty() ? box->currentText() : box->accessibleName();
        if (t == QAccessible::Value)
            return box->currentText();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        return QStringList { showMenuAction() } + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name == showMenuAction() || name == pressAction())
            static_cast<QComboBox*>(widget())->showPopup();
        else
            QAccessibleWidget::doAction(name);
    }
};

class WindowAccessible : public QAccessibleWidget {
public:
    WindowAccessible(QWidget* window, QAccessible::Role role)
        : QAccessibleWidget(window, role)
    {
    }

    int childCount() const override { return int(children().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QAccessibleInterface*> shown = children();
        return index >= 0 && index < shown.size() ? shown.at(index) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return int(children().indexOf(const_cast<QAccessibleInterface*>(child)));
    }

private:
    static bool decoration(const QWidget* widget)
    {
        const auto* picture = qobject_cast<const ImageControl*>(widget);
        return picture && !picture->activatable() && picture->accessibleName().isEmpty();
    }

    QList<QAccessibleInterface*> children() const
    {
        QList<QAccessibleInterface*> shown;
        if (!widget()->isVisible())
            return shown;
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface* child = QAccessibleWidget::child(i);
            if (child
                && !(child->object() && child->object()->isWidgetType()
                    && decoration(static_cast<QWidget*>(child->object()))))
                shown.append(child);
        }
        return shown;
    }
};

QAccessibleInterface* controlAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("LabelControl"))
        return new LabelControlAccessible(static_cast<LabelControl*>(object));
    // A picture is a graphic unless it acts.
    if (className == QLatin1String("ImageControl"))
        return new ActingControlAccessible<ImageControl>(
            static_cast<ImageControl*>(object), QAccessible::Graphic);
    // Asked while the box is being built, before its name is set; the interface lasts.
    if (className == QLatin1String("QComboBox"))
        return new NamedComboBoxAccessible(static_cast<QComboBox*>(object));
    return nullptr;
}

}

QAccessibleInterface* windowAccessible(QObject* window, QAccessible::Role role)
{
    return window && window->isWidgetType() ? new WindowAccessible(static_cast<QWidget*>(window), role)
                                            : nullptr;
}

void installControlAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(controlAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}
