// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "app/Unit1.h"

#include "about/AboutBox.h"
#include "app/DragZone.h"
#include "app/LaunchWatchdog.h"
#include "app/MissedMinute.h"
#include "app/Tick.h"
#include "app/TrayNotification.h"
#include "appearance/Appearance.h"
#include "options/Unit4.h"
#include "platform/Application.h"
#include "platform/Errors.h"
#include "platform/image/BmpCheck.h"
#include "platform/LaunchFailure.h"
#include "platform/Platform.h"
#include "platform/SecondTicker.h"
#include "platform/text/TimeFormat.h"
#include "platform/TrayItem.h"
#include "platform/widgets/ControlAccessible.h"
#include "platform/widgets/FocusCues.h"
#include "platform/widgets/PaletteColor.h"
#include "platform/widgets/WidgetFont.h"
#include "settings/Schedule.h"
#include "settings/Settings.h"

#include <cstdio>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QWindow>

TForm1* Form1 = nullptr;
QString ClockText;
QString ClockHour;
QString ClockMinute;

using namespace SettingsTable;

namespace {

// The clock window is a main window: a frame to assistive technology.
QAccessibleInterface* clockWindowAccessible(const QString& className, QObject* object)
{
    return className == QLatin1String("TForm1") ? windowAccessible(object, QAccessible::Window) : nullptr;
}

}

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_schedule(new Schedule(this))
    , m_timeSeparator(systemTimeSeparator())
{
    static const bool accessible = (QAccessible::installFactory(clockWindowAccessible), true);
    Q_UNUSED(accessible);
    Form1 = this;
    // It owns what the shell shows for its launches.
    platform().setMainWindow(this);
    setupUi(this);
    // The built-in pictures, read as the bitmaps they are.
    // The icon of the clock window is the application's: every window of Solvane (the
    // About window, the error and message boxes) carries it.
    QApplication::setWindowIcon(QIcon(iconPicture(readOwnBitmap(QStringLiteral(":/images/icon.bmp")))));
    setWindowIcon(QApplication::windowIcon());
    Image5->setPicture(readOwnBitmap(QStringLiteral(":/images/Back.bmp")));
    Image1->setPicture(readOwnBitmap(QStringLiteral(":/images/header.bmp")));
    Image2->setPicture(readOwnBitmap(QStringLiteral(":/images/Min.bmp")));
    Image3->setPicture(readOwnBitmap(QStringLiteral(":/images/Close.bmp")));
    setFixedSize(174, 144);
    // The stored caption is never drawn; the taskbar entry shows the application's title.
    setWindowTitle(QString::fromLatin1(ApplicationTitle));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(Maximize1);
    PopupMenu1->addAction(N1);
    PopupMenu1->addAction(About1);
    PopupMenu1->addAction(Close1);
    connectChrome();
    connect(m_schedule, &Schedule::startTimeChanged, this,
        [this] { Start->setText(m_schedule->startCaption()); });
    connect(
        m_schedule, &Schedule::programChanged, this, [this] { Prog->setText(m_schedule->programLine()); });
    // An open prepared for the start minute was the old start time's or program's.
    connect(m_schedule, &Schedule::startTimeChanged, this, [] { platform().cancelPreparedOpen(); });
    connect(m_schedule, &Schedule::programChanged, this, [] { platform().cancelPreparedOpen(); });

    m_missedMinute
        = std::make_unique<MissedMinute>(*m_schedule, [this] { runReported([this] { startProgram(); }); });
    Timer1 = platform().createSecondTicker(this);
    connect(Timer1, &SecondTicker::timeout, this, &TForm1::handleTick);
    Timer1->start();
    m_watchdogStore = std::make_unique<TRegIniFile>(StoreName);
    m_watchdog = std::make_unique<LaunchWatchdog>(
        this, *m_schedule, [this] { return launchProgram(*m_watchdogStore); },
        [this] {
            removeTrayIcon();
            close();
        });
    connect(Start, &LabelControl::clicked, this, &TForm1::StartClick);
    connect(Prog, &LabelControl::clicked, this, &TForm1::ProgClick);
    // What acts on a click is reached from the keyboard too: the window's focus starts on
    // the start time; Tab goes on to the program line, then the hide and close pictures.
    // The headings stand centred over their fields, whatever their language makes of them.
    Label1->setCentredOver(Time);
    Label2->setCentredOver(Start);
    Label4->setCentredOver(Prog);
    Start->setActivatable(true);
    Prog->setActivatable(true);
    Image2->setActivatable(true);
    Image3->setActivatable(true);
    setTabOrder(Start, Prog);
    setTabOrder(Prog, Image2);
    setTabOrder(Image2, Image3);
    Start->setFocus();
    // The window paints its own controls: their focus frame shows once the keyboard is used.
    new FocusCues(this);

    FormCreate();
    m_created = true;
}

TForm1::~TForm1()
{
    m_watchdog.reset();
    runReported([this] { FormDestroy(); });
    if (Form1 == this)
        Form1 = nullptr;
}

AppearanceTargets TForm1::appearanceTargets() const
{
    return { Start, Time, Prog, Image1, Image2, Image3, Image5 };
}

OptionsTargets TForm1::optionsTargets()
{
    return { appearanceTargets(), m_schedule, SettingsReader(Reader::Dialog, &m_startUpReports) };
}

QColor TForm1::color() const
{
    return palette().color(QPalette::Window);
}

void TForm1::setColor(const QColor& color)
{
    setPaletteColor(this, QPalette::Window, color);
    setAutoFillBackground(true);
}

void TForm1::setFontPixelSize(int pixels)
{
    ::setFontPixelSize(this, pixels);
}

// Each step's error goes to the error report and the later steps still run, so the
// start time is always padded and shown. A text is
// reported once for the whole start-up, the Options dialog's load included.
void TForm1::FormCreate()
{
    const SettingsReader read(Reader::ClockWindow, &m_startUpReports);
    read.run([] { Settings = new TRegIniFile(StoreName); });
    // A file that is there but is not read would give the defaults in silence.
    read.run([] { Settings->checkReadable(); });
    read.run([this, &read] {
        // With nothing stored the line shows the hint of Prog, in the user's language: the
        // same text as Prog's tooltip, so it shares that translation. Only shown, never stored.
        const QString file = readText(File, QCoreApplication::translate("TForm1", File.clockWindow.text()));
        const QString params = read.text(Params);
        m_schedule->setProgram(file, params);
    });
    // A text that cannot be read stays as it was. Padded here already: padding changes no
    // text's number, so the tick compares as it would with the texts as stored.
    QString hour = m_schedule->hour().text();
    QString minute = m_schedule->minute().text();
    read.run([&] {
        hour = read.text(Hour);
        minute = read.text(Min);
    });
    m_schedule->setStartTime(hour, minute);
    read.run([this, &read] {
        move(x(), read.integer(MainFormTop));
        move(read.integer(MainFormLeft), y());
    });
    read.run([this, &read] {
        ApplyAppearance(
            appearanceTargets(), [&read] { return read.text(TextColor); },
            [&read] { return read.text(BackColor); });
    });
}

// Qt decides at the first icon made whether it speaks to a StatusNotifierItem host or to
// an XEmbed tray, and keeps to that for the process's life. Made at the first hide that
// finds a tray, the icon is of the kind there, also when the panel came up after Solvane.
// Qt keeps to its first kind of icon in the later ones too: where the first hide found an
// XEmbed tray and only a StatusNotifierItem host is there now, the platform's own item
// shows instead.
const char* TForm1::showTrayIcon()
{
    const SystemTrays trays = platform().systemTrays();
    if (!trays.any())
        return "no system tray is available";
    if (!TrayIconData)
        createTrayIcon();
    if (m_trayIconIsItem ? trays.statusNotifierHost : trays.xembedTray) {
        TrayIconData->show();
        return nullptr;
    }
    if (!m_trayIconIsItem && trays.statusNotifierHost) {
        if (!m_ownTrayItem) {
            m_ownTrayItem = platform().createTrayItem(
                windowIcon(), QString::fromLatin1(ApplicationTitle), PopupMenu1, this);
            if (m_ownTrayItem)
                connect(
                    m_ownTrayItem, &TrayItem::activated, this, &TForm1::trayActivated, Qt::QueuedConnection);
        }
        if (m_ownTrayItem) {
            m_ownTrayItem->show();
            if (m_ownTrayItem->isVisible())
                return nullptr;
        }
    }
    return "the system tray there now takes no icon of the kind made for the one there before, "
           "until Solvane is started again";
}

void TForm1::createTrayIcon()
{
    TrayIconData = new QSystemTrayIcon(windowIcon(), this);
    TrayIconData->setToolTip(QString::fromLatin1(ApplicationTitle));
    // Hosts that draw the menu themselves show only an exported one; the others leave
    // it to FormMouseMove.
    m_trayIconIsItem = exportTrayMenu(TrayIconData, PopupMenu1);
    // Queued: the menu's handlers may remove the icon, and with it the XEmbed tray's
    // widget whose press handler reports the activation. A host's D-Bus request is
    // answered at once too, before the menu runs its loop.
    connect(TrayIconData, &QSystemTrayIcon::activated, this, &TForm1::trayActivated, Qt::QueuedConnection);
}

void TForm1::trayActivated(QSystemTrayIcon::ActivationReason reason)
{
    runReported([this, reason] { FormMouseMove(Qt::NoModifier, trayNotificationCode(reason), 0); });
}

void TForm1::FormDestroy()
{
    delete Settings;
    Settings = nullptr;
}

void TForm1::FormClose() { }

void TForm1::Timer1Timer()
{
    const QTime time = platform().currentTime();
    ClockText = formatClockText(time, m_timeSeparator);
    Time->setText(ClockText);
    ClockHour = ClockText.mid(0, 2);
    ClockMinute = ClockText.mid(3, 2);
    m_missedMinute->tick(platform().currentDateTime());

    if (!startTimeReached(time, m_schedule->hour(), m_schedule->minute())) {
        if (time.second() == 59)
            prepareLaunch(time);
        return;
    }
    startProgram();
}

// The tick of the second before the start minute tells the launch to the platform, which
// can then do the path work at once and the open itself at the minute's first instant, as
// the minute's first tick would. That tick then takes the prepared open; a change of the
// start time or the program line, or the window's close, drops it.
void TForm1::prepareLaunch(const QTime& time)
{
    const std::optional<int> start = m_schedule->minuteOfDay();
    if (!start || (time.hour() * 60 + time.minute() + 1) % (24 * 60) != *start)
        return;
    QDateTime at = platform().currentDateTime().addSecs(1);
    at.setTime(QTime(at.time().hour(), at.time().minute()));
    // A minute that the day's change of time skips has no instant.
    if (at.time() != QTime(*start / 60, *start % 60))
        return;
    // A store that cannot be read now is the minute's own error to report.
    try {
        const SettingsReader launch(Reader::Launch);
        const auto read = [&](const TextKey& key) {
            return Settings->ReadString(
                QLatin1String(key.section), QLatin1String(key.key), launch.defaultText(key));
        };
        const QString dir = read(Dir);
        const QString params = read(Params);
        const QString file = read(File);
        platform().prepareShellExecute(file, quotedParameters(params), dir, at);
    } catch (...) {
    }
}

void TForm1::startProgram()
{
    if (!launchProgram(*Settings))
        return;
    removeTrayIcon();
    close();
}

bool TForm1::launchProgram(const TRegIniFile& store)
{
    const SettingsReader launch(Reader::Launch);
    const auto read = [&](const TextKey& key) {
        return store.ReadString(QLatin1String(key.section), QLatin1String(key.key), launch.defaultText(key));
    };
    const QString dir = read(Dir);
    const QString params = read(Params);
    const QString file = read(File);
    if (!m_watchdog->claimLaunch())
        return false;
    LaunchFile(file, quotedParameters(params), dir, SW_SHOW);
    return true;
}

namespace {

void showOptions()
{
    if (!Form4)
        return;
    Form4->setWindowState(Form4->windowState() & ~Qt::WindowMinimized);
    Form4->show();
    Form4->raise();
    Form4->activateWindow();
}

}

void TForm1::StartClick()
{
    showOptions();
}

void TForm1::ProgClick()
{
    showOptions();
}

void TForm1::handleTick()
{
    // The ticker fires every second on its own, and the error report is left to the event
    // loop: nothing here waits on a modal loop, so the next tick comes on time under an
    // error box, a menu or a dialog.
    m_watchdog->guiTicked();
    try {
        Timer1Timer();
    } catch (...) {
        if (m_created)
            queueTickErrorReport(currentExceptionText());
    }
}

void TForm1::queueTickErrorReport(const QString& text)
{
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            if (!m_closed)
                reportError(text, &m_reportedTickErrors);
        },
        Qt::QueuedConnection);
}

// Every close ends the application, also while other windows of it are shown.
void TForm1::closeEvent(QCloseEvent* event)
{
    FormClose();
    m_closed = true;
    Timer1->stop();
    platform().cancelPreparedOpen();
    m_watchdog->stop();
    event->accept();
    QCoreApplication::exit(0);
}

void TForm1::connectChrome()
{
    // Each handler's error goes to the error report and ends only that handler.
    const auto reported = [this](void (TForm1::*handler)()) {
        return [this, handler] { runReported([this, handler] { (this->*handler)(); }); };
    };
    connect(Image2, &ImageControl::clicked, this, reported(&TForm1::Image2Click));
    connect(Image3, &ImageControl::clicked, this, reported(&TForm1::Image3Click));
    connect(Image5, &ImageControl::doubleClicked, this, reported(&TForm1::Image5DblClick));
    connect(Maximize1, &QAction::triggered, this, reported(&TForm1::Maximize1Click));
    connect(About1, &QAction::triggered, this, reported(&TForm1::About1Click));
    connect(Close1, &QAction::triggered, this, reported(&TForm1::Close1Click));
    setMouseTracking(true);
}

bool TForm1::WMNCHitTest(const QPoint& screenPoint) const
{
    return inDragZone(screenPoint.x() - x(), screenPoint.y() - y());
}

void TForm1::FormMouseMove(Qt::KeyboardModifiers Shift, int X, int Y)
{
    Q_UNUSED(Shift);
    Q_UNUSED(Y);
    if (X != Tray::RightButtonDown)
        return;
    // The menu runs its own loop until it is dismissed; the tick goes on meanwhile.
    PopupMenu1->exec(QCursor::pos());
}

void TForm1::Image2Click()
{
    if (const char* why = showTrayIcon()) {
        // Nothing would bring a hidden window back.
        std::fprintf(stderr, "%s: %s, so the window stays shown\n",
            qPrintable(QCoreApplication::applicationName()), why);
        std::fflush(stderr);
        return;
    }
    hide();
}

void TForm1::Image3Click()
{
    write(MainFormLeft, x());
    write(MainFormTop, y());
    close();
}

void TForm1::Maximize1Click()
{
    show();
    raise();
    activateWindow();
    removeTrayIcon();
}

// The About command; from the tray menu the clock window stays hidden and the icon stays.
void TForm1::About1Click()
{
    showAboutBox();
}

void TForm1::Close1Click()
{
    removeTrayIcon();
    close();
}

void TForm1::Image5DblClick()
{
    showAboutBox();
}

void TForm1::removeTrayIcon()
{
    if (TrayIconData)
        TrayIconData->hide();
    if (m_ownTrayItem)
        m_ownTrayItem->hide();
}

void TForm1::showEvent(QShowEvent* event)
{
    // The window's own events come before the controls': a press in the drag strip must
    // not reach the picture under it.
    if (QWindow* window = windowHandle())
        window->installEventFilter(this);
    QWidget::showEvent(event);
}

void TForm1::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    FormMouseMove(event->modifiers(), point.x(), point.y());
    QWidget::mouseMoveEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            return handleWindowMouse(static_cast<QMouseEvent*>(event));
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TForm1::handleWindowMouse(QMouseEvent* event)
{
    const QPoint pointer = event->globalPosition().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (event->button() != Qt::LeftButton || !WMNCHitTest(pointer))
            return false;
        // The window manager then owns the pointer until the release.
        if (windowHandle()->startSystemMove())
            return true;
        m_manualDrag = true;
        m_dragPointerStart = pointer;
        m_dragWindowStart = pos();
        return true;
    case QEvent::MouseMove:
        if (!m_manualDrag)
            return false;
        move(m_dragWindowStart + pointer - m_dragPointerStart);
        return true;
    case QEvent::MouseButtonRelease:
        if (!m_manualDrag)
            return false;
        if (event->button() == Qt::LeftButton)
            m_manualDrag = false;
        return true;
    default:
        return false;
    }
}

void LaunchFile(const QString& file, const QString& parameters, const QString& directory, int showCommand)
{
    const QString failure = platform().shellExecute(file, parameters, directory, showCommand);
    if (!failure.isEmpty())
        platform().notify(launchFailureNotification(file, parameters, failure));
}
