// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

// How close to the wall-clock second the clock window's ticks land, and whether the
// shown time ever repeats or skips a second. Runs the real window and timer on the
// offscreen platform with its own temporary settings directory.
//   bench_tick [seconds]   (default 10)
#include "app/Unit1.h"
#include "platform/Application.h"
#include "platform/SecondTicker.h"
#include "platform/widgets/ImageControl.h"
#include "platform/widgets/LabelControl.h"
#include "settings/Schedule.h"

#include <algorithm>
#include <cstdio>
#include <QDateTime>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <vector>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    Application app(argc, argv);
    const int seconds = argc > 1 ? std::max(2, atoi(argv[1])) : 10;

    TForm1 form;
    // A start time that never comes, so the window keeps ticking.
    form.schedule().setStartTime(QStringLiteral("99"), QStringLiteral("00"));
    std::vector<int> lateness;
    int repeats = 0, skips = 0;
    QTime previous;
    QObject::connect(form.Timer1, &SecondTicker::timeout, [&] {
        const QTime now = QTime::currentTime();
        lateness.push_back(now.msec());
        const QTime shown
            = QTime::fromString(form.Time->text().replace(QRegularExpression("\\D"), ":"), "hh:mm:ss");
        if (previous.isValid()) {
            const int step = previous.secsTo(shown);
            repeats += step == 0;
            skips += step > 1;
        }
        previous = shown;
    });
    QTimer::singleShot(seconds * 1000, [] { QCoreApplication::exit(0); });
    app.exec();

    std::sort(lateness.begin(), lateness.end());
    if (lateness.empty())
        return 1;
    std::printf("ticks: %zu in %d s\n", lateness.size(), seconds);
    std::printf("ms after the second: min %d, median %d, max %d\n", lateness.front(),
        lateness[lateness.size() / 2], lateness.back());
    std::printf("repeated seconds: %d, skipped seconds: %d\n", repeats, skips);
    return 0;
}
