#pragma once

#include "ui_Unit1.h"

#include <QColor>
#include <QSet>
#include <QWidget>

class QMenu;
class QSystemTrayIcon;
class QTimer;

// The clock window: the application's main window. It shows the current time, the
// start time and the program line, and at the first tick of the start minute opens
// the configured program and closes, which ends the application.
class TForm1 : public QWidget, public Ui::TForm1 {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(int fontPixelSize READ fontPixelSize WRITE setFontPixelSize)
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    QTimer* Timer1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QSystemTrayIcon* TrayIconData = nullptr;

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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void armTimer();

    // Start-time texts already reported as no whole number: each is shown once, not at every tick.
    QSet<QString> m_reportedStartTimeErrors;
    bool m_closed = false;
    // Ticks handled under an error box of FormCreate may come before the start time is read.
    bool m_created = false;
    // The locale's time separator, read once: it does not change while the program runs.
    QChar m_timeSeparator;
};

// The clock window, assigned as soon as the instance exists.
extern TForm1* Form1;

extern QString AlarmHour;
extern QString AlarmMinute;
extern QString ClockText;
extern QString ClockHour;
extern QString ClockMinute;

// Opens the file through the shell with the parameter text, in the working directory.
void LaunchFile(const QString& file, const QString& parameters, const QString& directory, int showCommand);
