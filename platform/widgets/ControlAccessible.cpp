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

void installControlAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(controlAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}
