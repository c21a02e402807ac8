// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QGroupBox>

// A group box as the stored layouts draw it, in every platform style: an etched frame
// (a line of the button-shadow colour over one of the button-highlight colour) whose top
// runs through the middle of the caption, and the caption near the left end of that line
// on the window's colour. The controls inside keep the places the layout gives them,
// measured from the box's top-left corner.
class GroupBoxControl : public QGroupBox {
    Q_OBJECT
public:
    explicit GroupBoxControl(QWidget* parent = nullptr);

    // The y of the frame's top line: half the caption's height below the box's top.
    int frameTop() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
