// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "appearance/Appearance.h"
#include "platform/Application.h"

// Hidden from moc, which needs nothing of it: moc reads the form's header only when uic has
// written it by then, which in a parallel build varies, and what moc writes would vary with it.
#ifndef Q_MOC_RUN
#include "ui_Unit1.h"
#endif

#include <memory>
#include <QColor>
#include <QPoint>
#include <QSet>
#include <QSystemTrayIcon>
#include <QWidget>

class LaunchWatchdog;
class MissedMinute;
struct OptionsTargets;
class QMenu;
class Schedule;
class SecondTicker;
class TRegIniFile;
class TrayItem;

// The clock window: the application's main window. It shows the current time, the
// start time and the program line, and at the first tick of the start minute opens
// the configured program and closes, which ends the application. The controls of its
// stored layout (Time, Start, Prog, Image1 ...) are the members of its Ui base, by their
// designer names; the form owns them.
class TForm1 : public QWidget, public Ui::TForm1 {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(int fontPixelSize READ fontPixelSize WRITE setFontPixelSize)
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The components the layout does not hold; the form owns them.
    // Ticks at every turn of the wall-clock second, from the creation on.
    SecondTicker* Timer1 = nullptr;
    // The tray menu with the layout's Maximize1, N1, About1 and Close1.
    QMenu* PopupMenu1 = nullptr;
    // Made at the first hide that finds a tray; none before.
    QSystemTrayIcon* TrayIconData = nullptr;

    // The controls that ApplyAppearance paints.
    AppearanceTargets appearanceTargets() const;
    // What the Options dialog's close sets here; its load reports no text that the
    // start-up has reported.
    OptionsTargets optionsTargets();
    // The start time and program line this window works from, loaded by FormCreate; the
    // captions Start and Prog show it.
    Schedule& schedule() { return *m_schedule; }

    QColor color() const;
    void setColor(const QColor& color);
    int fontPixelSize() const { return font().pixelSize(); }
    void setFontPixelSize(int pixels);

    // True once the window has been closed, which ends the application. It can happen
    // while the window is still being created: a tick handled under an error box of
    // FormCreate may launch the program.
    bool isClosed() const { return m_closed; }

    void FormCreate();
    void FormDestroy();
    void FormClose();
    void Timer1Timer();
    // What the start minute does: opens the stored program line and closes the window.
    void startProgram();
    // Show the Options dialog, not modal, or bring it to the front when it is open.
    void StartClick();
    void ProgClick();

    // What the timer runs: the tick, and a report of its error. An error of the tick recurs
    // at every tick (a bad start time, an unreadable program line), so each distinct text
    // is reported once; ticks before the creation has finished report nothing, since the
    // start time may not be read yet. The report is shown from the event loop after the
    // tick has returned, never inside it.
    void handleTick();

    // The window's chrome: drag strip, hide to tray, tray menu, close picture.
    // True when a screen point lies in the drag strip, which acts as the window's caption.
    bool WMNCHitTest(const QPoint& screenPoint) const;
    // Mouse moves over the window, and the tray icon's notifications with the code of the
    // mouse event on the icon as X: a right-button press opens the menu at the pointer.
    void FormMouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    void Image2Click();
    void Image3Click();
    void Maximize1Click();
    void About1Click();
    void Close1Click();
    void Image5DblClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectChrome();
    void removeTrayIcon();
    // Shows the tray icon, made when there is none yet and a tray is there; returns why no
    // tray there now shows it, or nothing when one does.
    const char* showTrayIcon();
    void createTrayIcon();
    void trayActivated(QSystemTrayIcon::ActivationReason reason);
    // Steps 5 to 7 of the tick: reads the program line from the store and launches it, once
    // for the whole run (the tick or the launch watch); false when the other one has.
    bool launchProgram(const TRegIniFile& store);
    void prepareLaunch(const QTime& time);
    // Presses in the drag strip, seen before the controls under them.
    bool handleWindowMouse(QMouseEvent* event);

    // The window follows the pointer from a press in the drag strip until the release,
    // where no window manager takes the move.
    bool m_manualDrag = false;
    QPoint m_dragPointerStart;
    QPoint m_dragWindowStart;
    void queueTickErrorReport(const QString& text);

    Schedule* m_schedule;
    std::unique_ptr<MissedMinute> m_missedMinute;
    // The store as the launch watch reads it on its own thread, and the watch.
    std::unique_ptr<TRegIniFile> m_watchdogStore;
    std::unique_ptr<LaunchWatchdog> m_watchdog;

    ReportedTexts m_reportedTickErrors;
    ReportedTexts m_startUpReports;
    bool m_closed = false;
    bool m_created = false;
    // Whether TrayIconData is a StatusNotifierItem (it exports the menu), which only such
    // a host shows; otherwise only an XEmbed tray shows it.
    bool m_trayIconIsItem = false;
    // The platform's own icon for a StatusNotifierItem host, where TrayIconData, made for
    // an XEmbed tray, cannot show; made when first needed.
    TrayItem* m_ownTrayItem = nullptr;
    // The locale's time separator, read once: it does not change while the program runs.
    QChar m_timeSeparator;
};

// The clock window, assigned as soon as the instance exists.
extern TForm1* Form1;

extern QString ClockText;
extern QString ClockHour;
extern QString ClockMinute;

// Opens the file through the shell with the parameter text, in the working directory.
void LaunchFile(const QString& file, const QString& parameters, const QString& directory, int showCommand);
