// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/widgets/ControlAccessible.h"

#include "platform/widgets/ImageControl.h"
#include "platform/widgets/LabelControl.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace {

// A label of our own: named by its accessible name where it has one (the clock fields'
// captions are data that change every second), its caption then its description; a
// label that acts on a click is a button with the press action.
class LabelControlAccessible : public QAccessibleWidget {
public:
    explicit LabelControlAccessible(LabelControl* label)
        : QAccessibleWidget(label)
    {
    }

    QAccessible::Role role() const override
    {
        return static_cast<const LabelControl*>(widget())->activatable() ? QAccessible::Button
                                                                         : QAccessible::StaticText;
    }

    QString text(QAccessible::Text t) const override
    {
        const auto* label = static_cast<const LabelControl*>(widget());
        const bool named = !label->accessibleName().isEmpty();
        if (t == QAccessible::Name)
            return named ? label->accessibleName() : label->text();
        if (t == QAccessible::Description && named && label->accessibleDescription().isEmpty())
            return label->text();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (static_cast<const LabelControl*>(widget())->activatable())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& name) override
    {
        auto* label = static_cast<LabelControl*>(widget());
        if (name == pressAction() && label->activatable())
            label->activate();
        else
            QAccessibleWidget::doAction(name);
    }
};

// A picture of our own: a button with the press action where it acts on a click, else a
// graphic.
class ImageControlAccessible : public QAccessibleWidget {
public:
    explicit ImageControlAccessible(ImageControl* image)
        : QAccessibleWidget(image)
    {
    }

    QAccessible::Role role() const override
    {
        return static_cast<const ImageControl*>(widget())->activatable() ? QAccessible::Button
                                                                         : QAccessible::Graphic;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (static_cast<const ImageControl*>(widget())->activatable())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& name) override
    {
        auto* image = static_cast<ImageControl*>(widget());
        if (name == pressAction() && image->activatable())
            image->activate();
        else
            QAccessibleWidget::doAction(name);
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
    if (className == QLatin1String("ImageControl"))
        return new ImageControlAccessible(static_cast<ImageControl*>(object));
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
