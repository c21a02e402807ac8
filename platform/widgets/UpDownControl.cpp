// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/widgets/UpDownControl.h"

#include <algorithm>
#include <optional>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Plain decimal, blanks around it allowed: what a user types as a number.
std::optional<qint64> decimalValue(const QString& text)
{
    bool ok = false;
    // Blank text, stray characters and numbers beyond 64 bits all leave ok false. Parsing wider
    // than int lets 3000000000 still count as a number, so stepBy() can clamp it to the maximum.
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

QToolButton* arrowButton(Qt::ArrowType arrow, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(arrow == Qt::UpArrow ? QStringLiteral("up") : QStringLiteral("down"));
    button->setArrowType(arrow);
    // While the arrow is held down, clicked() repeats, and each repeat runs one more stepBy().
    button->setAutoRepeat(true);
    // The keyboard focus stays in the edit, where the up and down keys work.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}

UpDownControl::UpDownControl(QWidget* parent)
    : QWidget(parent)
    , m_up(arrowButton(Qt::UpArrow, this))
    , m_down(arrowButton(Qt::DownArrow, this))
{
    setFocusPolicy(Qt::NoFocus);
    connect(m_up, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { stepBy(-1); });
}

void UpDownControl::setMinimum(int value)
{
    m_minimum = value;
    // The other bound gives way, so the range never inverts, which std::clamp in bounded() relies
    // on. With 0 to 100, a minimum of 150 gives 150 to 150 and moves the position to 150; the
    // edit's text stays as it is.
    m_maximum = std::max(m_maximum, value);
    m_position = bounded(m_position);
}

void UpDownControl::setMaximum(int value)
{
    m_maximum = value;
    m_minimum = std::min(m_minimum, value);
    m_position = bounded(m_position);
}

void UpDownControl::setPosition(int value)
{
    m_position = bounded(value);
}

void UpDownControl::setAssociate(QLineEdit* edit)
{
    // Without this the former edit would go on moving the position and having its arrow keys
    // taken.
    if (m_associate) {
        m_associate->removeEventFilter(this);
        disconnect(m_associate, nullptr, this, nullptr);
    }
    m_associate = edit;
    if (!edit)
        return;
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, &UpDownControl::followText);
    // The arrows are named after the number they step ("Start hour up").
    m_up->setAccessibleName(
        QCoreApplication::translate("UpDownControl", "%1 up").arg(edit->accessibleName()));
    m_down->setAccessibleName(
        QCoreApplication::translate("UpDownControl", "%1 down").arg(edit->accessibleName()));
    // textChanged reports only later edits, so the number already in the edit is taken up here.
    followText(edit->text());
}

void UpDownControl::stepBy(int steps)
{
    qint64 base = m_position;
    // The text is read again because followText() ignores numbers out of range. With a maximum of
    // 100 and "250" in the edit, the base is 100, and a step down writes 99.
    if (m_associate)
        base = bounded(decimalValue(m_associate->text()).value_or(m_position));
    m_position = bounded(base + steps);
    // A changed text comes back through followText(), which sets the same position again, so
    // nothing loops.
    if (m_associate)
        m_associate->setText(QString::number(m_position));
}

bool UpDownControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_associate && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            stepBy(key->key() == Qt::Key_Up ? 1 : -1);
            // The key ends here, even when the number is already at its limit.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UpDownControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // At an odd height the lower arrow gets the spare pixel: 21 splits into 10 and 11.
    const int upper = height() / 2;
    m_up->setGeometry(0, 0, width(), upper);
    m_down->setGeometry(0, upper, width(), height() - upper);
}

int UpDownControl::bounded(qint64 value) const
{
    // Clamping comes before the narrowing, so the cast cannot lose digits.
    return static_cast<int>(std::clamp<qint64>(value, m_minimum, m_maximum));
}

// The position follows every number in range that the edit holds.
void UpDownControl::followText(const QString& text)
{
    const std::optional<qint64> value = decimalValue(text);
    // Typing 150 with a maximum of 100 passes through 1 and 15, and the position stays at 15.
    if (value && *value >= m_minimum && *value <= m_maximum)
        m_position = static_cast<int>(*value);
}
