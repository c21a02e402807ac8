// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// An up-down spinner bound to an edit (its associate). Its arrows, and the up and down
// keys while the edit has the focus, step the number in the edit by one within
// [minimum, maximum], stopping at either end, and write it back in plain decimal.
// The edit accepts any text: a text that is no number steps from the spinner's
// position, the last number in range the edit held or the spinner wrote.
class UpDownControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int position READ position WRITE setPosition)
public:
    explicit UpDownControl(QWidget* parent = nullptr);

    int minimum() const { return m_minimum; }
    void setMinimum(int value);
    int maximum() const { return m_maximum; }
    void setMaximum(int value);
    int position() const { return m_position; }
    void setPosition(int value);

    QLineEdit* associate() const { return m_associate; }
    // Binds the edit, and names the arrows after its accessible name.
    void setAssociate(QLineEdit* edit);

    // One step per unit of steps, up for positive; writes the result into the associate.
    void stepBy(int steps);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int bounded(qint64 value) const;
    void followText(const QString& text);

    QToolButton* m_up;
    QToolButton* m_down;
    QLineEdit* m_associate = nullptr;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_position = 0;
};
