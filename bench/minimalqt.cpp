// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

// The smallest Qt 6 widget program of its kind: one label in a window, for comparing
// Solvane's footprint with what Qt itself costs. With --tick a 65 x 20 label in a window
// of Solvane's size shows the time of day, set once a second: what a Qt clock costs at
// the least.
#include <QApplication>
#include <QLabel>
#include <QTime>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (!app.arguments().contains(QStringLiteral("--tick"))) {
        QLabel label(QStringLiteral("12:00:00"));
        label.setWindowTitle(QStringLiteral("minimalqt"));
        label.resize(174, 144);
        label.show();
        return app.exec();
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("minimalqt"));
    window.setFixedSize(174, 144);
    QLabel label(&window);
    label.setGeometry(56, 40, 65, 20);
    label.setFixedSize(65, 20);
    label.setAutoFillBackground(true);
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout,
        [&] { label.setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))); });
    timer.start(1000);
    window.show();
    return app.exec();
}
