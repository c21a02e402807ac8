// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "support/RecordingPlatform.h"
#include "support/StderrCapture.h"
#include "support/TempConfig.h"

#include "app/DragZone.h"
#include "app/TrayNotification.h"
#include "app/Unit1.h"
#include "platform/Application.h"
#include "platform/image/BmpCheck.h"
#include "platform/widgets/ImageControl.h"
#include "platform/widgets/LabelControl.h"
#include "settings/Settings.h"

#include <functional>
#include <memory>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QWindow>

Q_DECLARE_METATYPE(QSystemTrayIcon::ActivationReason)

namespace {

// Counts the mouse presses a control receives.
class PressCounter : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }
};

}

// The clock window's chrome on the offscreen platform: no window manager takes a move
// there, so the drag strip moves the window itself; the tray is the recording platform's.
class TestChrome : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void dragZone_data();
    void dragZone();
    void dragStrip_data();
    void dragStrip();

    void hideToTray();
    void hideWithoutTray();
    void hideWhereTheTrayTakesOtherIcons_data();
    void hideWhereTheTrayTakesOtherIcons();
    void trayActivations_data();
    void trayActivations();
    void menuAtThePointerWhileTheTickGoesOn();
    void maximizeBringsTheWindowBack();
    void closeFromTheMenu();
    void closePictureStoresThePosition_data();
    void closePictureStoresThePosition();
    void failedPositionWriteKeepsTheWindowOpen();
    void launchWhileHiddenRemovesTheIcon();

private:
    std::unique_ptr<TForm1> createShownWindow(const QPoint& position);
    void hideToTray(TForm1& form);
    // Runs while the popup menu is open (its own loop), then dismisses it.
    void whileMenuIsOpen(std::function<void(QMenu*)> step);
    static int runApplication();

    std::unique_ptr<TempConfig> m_config;
    std::unique_ptr<ScopedRecordingPlatform> m_platform;
    std::unique_ptr<QTimer> m_menuPoll;
    bool m_menuSeen = false;
};

void TestChrome::init()
{
    m_config = std::make_unique<TempConfig>();
    QVERIFY(m_config->isValid());
    m_platform = std::make_unique<ScopedRecordingPlatform>();
    (*m_platform)->now = QDateTime(QDate(2026, 12, 18), QTime(12, 0, 0));
    m_menuSeen = false;
}

void TestChrome::cleanup()
{
    m_menuPoll.reset();
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    m_platform.reset();
    m_config.reset();
}

std::unique_ptr<TForm1> TestChrome::createShownWindow(const QPoint& position)
{
    auto form = std::make_unique<TForm1>();
    form->move(position);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    return form;
}

void TestChrome::hideToTray(TForm1& form)
{
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, QPoint(147, 9));
    QVERIFY(!form.isVisible());
    QVERIFY(form.TrayIconData->isVisible());
}

void TestChrome::whileMenuIsOpen(std::function<void(QMenu*)> step)
{
    // Polls, as the menu opens only once the activation has been handled.
    m_menuPoll = std::make_unique<QTimer>();
    m_menuPoll->setInterval(10);
    connect(m_menuPoll.get(), &QTimer::timeout, this, [this, step] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        m_menuPoll->stop();
        m_menuSeen = true;
        step(menu);
        if (menu->isVisible())
            menu->close();
    });
    m_menuPoll->start();
}

int TestChrome::runApplication()
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    return QCoreApplication::exec();
}

void TestChrome::dragZone_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<bool>("drags");
    QTest::newRow("top-left corner of the strip") << 2 << 2 << true;
    QTest::newRow("bottom-right corner of the strip") << 134 << 11 << true;
    QTest::newRow("inside") << 5 << 5 << true;
    QTest::newRow("left of it") << 1 << 5 << false;
    QTest::newRow("right of it") << 135 << 5 << false;
    QTest::newRow("below it") << 5 << 12 << false;
    QTest::newRow("above it") << 5 << 1 << false;
    QTest::newRow("on the hide picture") << 147 << 9 << false;
    QTest::newRow("left of the window") << -3 << 5 << false;
}

void TestChrome::dragZone()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(bool, drags);
    QCOMPARE(inDragZone(dx, dy), drags);
}

void TestChrome::dragStrip_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<bool>("drags");
    QTest::newRow("(5, 5) drags") << QPoint(5, 5) << true;
    QTest::newRow("(134, 11) drags") << QPoint(134, 11) << true;
    QTest::newRow("(1, 5) does not") << QPoint(1, 5) << false;
    QTest::newRow("(135, 5) does not") << QPoint(135, 5) << false;
    QTest::newRow("(5, 12) does not") << QPoint(5, 12) << false;
}

void TestChrome::dragStrip()
{
    QFETCH(QPoint, press);
    QFETCH(bool, drags);
    auto form = createShownWindow(QPoint(100, 120));
    QVERIFY(form);
    PressCounter header;
    form->Image1->installEventFilter(&header);
    QWindow* window = form->windowHandle();

    // The pointer goes 30 across and 40 down on the screen, and is released there.
    const QPoint pointer = window->mapToGlobal(press) + QPoint(30, 40);
    QTest::mousePress(window, Qt::LeftButton, {}, press);
    QTest::mouseMove(window, window->mapFromGlobal(pointer));
    QTest::mouseRelease(window, Qt::LeftButton, {}, window->mapFromGlobal(pointer));

    QCOMPARE(form->pos(), drags ? QPoint(130, 160) : QPoint(100, 120));
    // A press in the strip is the window's, not the header picture's.
    QCOMPARE(header.presses, drags ? 0 : 1);
    // After the release the window no longer follows the pointer.
    QTest::mouseMove(window, QPoint(60, 60));
    QCOMPARE(form->pos(), drags ? QPoint(130, 160) : QPoint(100, 120));
    QVERIFY(m_config->readStore().isEmpty());
}

void TestChrome::hideToTray()
{
    auto form = createShownWindow(QPoint(10, 20));
    QVERIFY(form);
    QVERIFY(!form->TrayIconData);
    hideToTray(*form);
    QCOMPARE(form->TrayIconData->toolTip(), QStringLiteral("Solvane"));
    // The menu is handed to the tray only where the tray exports it, as a platform menu
    // (a StatusNotifierItem); a tray that makes none (an XEmbed one, or the one here)
    // would pop it up itself besides FormMouseMove.
    QCOMPARE(
        form->TrayIconData->contextMenu(), form->PopupMenu1->platformMenu() ? form->PopupMenu1 : nullptr);
    QCOMPARE(form->TrayIconData->icon().pixmap(32).toImage(), form->windowIcon().pixmap(32).toImage());
    // The icon is the built-in bitmap with its background, the corner colour, transparent.
    const QImage bitmap
        = readOwnBitmap(QStringLiteral(":/images/icon.bmp")).convertToFormat(QImage::Format_RGB32);
    const QImage icon
        = form->TrayIconData->icon().pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(icon.size(), QSize(32, 32));
    int transparent = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool background = bitmap.pixel(x, y) == bitmap.pixel(0, 0);
            QCOMPARE(qAlpha(icon.pixel(x, y)), background ? 0 : 255);
            if (background)
                ++transparent;
            else
                QCOMPARE(icon.pixel(x, y), bitmap.pixel(x, y));
        }
    }
    QVERIFY(transparent > 0 && transparent < 32 * 32 / 2);
    QVERIFY(!form->isClosed());
    QVERIFY((*m_platform)->errors.isEmpty());
}

// No icon is made while there is no tray, so that the one made later is of the kind of
// the tray that came up: the hide after it works.
void TestChrome::hideWithoutTray()
{
    (*m_platform)->trays = {};
    auto form = createShownWindow(QPoint(10, 20));
    QVERIFY(form);
    {
        StderrCapture stderrText;
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, QPoint(147, 9));
        QVERIFY(stderrText.text().contains("no system tray is available, so the window stays shown"));
    }
    QVERIFY(form->isVisible());
    QVERIFY(!form->TrayIconData);

    (*m_platform)->trays = { true, true };
    hideToTray(*form);
    QVERIFY((*m_platform)->errors.isEmpty());
}

// The offscreen platform's icon is an XEmbed one, and Qt makes every later icon of the
// same kind: a StatusNotifierItem host alone, come up after it, shows the platform's own
// item instead; the window stays shown where the platform has none.
void TestChrome::hideWhereTheTrayTakesOtherIcons_data()
{
    QTest::addColumn<bool>("ownItems");
    QTest::newRow("the platform's own item") << true;
    QTest::newRow("no own item") << false;
}

void TestChrome::hideWhereTheTrayTakesOtherIcons()
{
    QFETCH(bool, ownItems);
    (*m_platform)->ownTrayItems = ownItems;
    auto form = createShownWindow(QPoint(10, 20));
    QVERIFY(form);
    hideToTray(*form);
    QVERIFY(!form->PopupMenu1->platformMenu());
    QVERIFY(!(*m_platform)->trayItem);
    form->Maximize1->trigger();
    QVERIFY(form->isVisible());

    (*m_platform)->trays = { true, false };
    {
        StderrCapture stderrText;
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, QPoint(147, 9));
        QCOMPARE(
            stderrText.text().contains("takes no icon of the kind made for the one there before"), !ownItems);
    }
    QCOMPARE(form->isVisible(), !ownItems);
    QVERIFY(!form->TrayIconData->isVisible());
    QCOMPARE((*m_platform)->trayItem && (*m_platform)->trayItem->isVisible(), ownItems);
    if (ownItems) {
        // The item's activations reach the window as the icon's do: its menu on a right click.
        Q_EMIT(*m_platform)->trayItem->activated(QSystemTrayIcon::Context);
        whileMenuIsOpen([](QMenu* menu) { QVERIFY(menu->isVisible()); });
        QTRY_VERIFY(m_menuSeen);
        form->Maximize1->trigger();
        QVERIFY(form->isVisible());
        QVERIFY(!(*m_platform)->trayItem->isVisible());
    }

    // Back to an XEmbed tray: Qt's icon again.
    (*m_platform)->trays = { false, true };
    hideToTray(*form);
    QVERIFY(!(*m_platform)->trayItem || !(*m_platform)->trayItem->isVisible());
    QVERIFY((*m_platform)->errors.isEmpty());
}

void TestChrome::trayActivations_data()
{
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("opensMenu");
    QTest::newRow("right-button press") << QSystemTrayIcon::Context << 516 << true;
    QTest::newRow("left press") << QSystemTrayIcon::Trigger << 513 << false;
    QTest::newRow("double click") << QSystemTrayIcon::DoubleClick << 515 << false;
    QTest::newRow("middle press") << QSystemTrayIcon::MiddleClick << 519 << false;
    QTest::newRow("unknown") << QSystemTrayIcon::Unknown << 512 << false;
}

void TestChrome::trayActivations()
{
    QFETCH(QSystemTrayIcon::ActivationReason, reason);
    QFETCH(int, code);
    QFETCH(bool, opensMenu);
    QCOMPARE(trayNotificationCode(reason), code);

    auto form = createShownWindow(QPoint(10, 20));
    QVERIFY(form);
    hideToTray(*form);
    whileMenuIsOpen([](QMenu*) {});
    Q_EMIT form->TrayIconData->activated(reason);
    // The activation is handled after the tray's own handler has returned: the menu's
    // commands may remove the icon, and with it the tray's widget that reports it.
    QVERIFY(!m_menuSeen);
    QTest::qWait(100);
    QCOMPARE(m_menuSeen, opensMenu);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    // Dismissing the menu changes nothing.
    QVERIFY(!form->isVisible());
    QVERIFY(form->TrayIconData->isVisible());
    QVERIFY(!form->isClosed());
}

void TestChrome::menuAtThePointerWhileTheTickGoesOn()
{
    auto form = createShownWindow(QPoint(10, 20));
    QVERIFY(form);
    hideToTray(*form);
    QCursor::setPos(300, 200);
    QPoint menuPosition;
    QString shownTime;
    whileMenuIsOpen([&](QMenu* menu) {
        menuPosition = menu->pos();
        // A second turns while the menu is open: its loop delivers the tick.
        QTimer::singleShot(0, [this] { (*m_platform)->ticker->tick(); });
        QTRY_VERIFY_WITH_TIMEOUT(!form->Time->text().isEmpty(), 3000);
        shownTime = form->Time->text();
    });
    form->FormMouseMove(Qt::NoModifier, 516, 0);
    // The menu ran its own loop: it is gone when the handler returns.
    QVERIFY(m_menuSeen);
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(menuPosition, QPoint(300, 200));
    QCOMPARE(shownTime, QStringLiteral("12:00:00"));
}

void TestChrome::maximizeBringsTheWindowBack()
{
    auto form = createShownWindow(QPoint(210, 130));
    QVERIFY(form);
    hideToTray(*form);
    whileMenuIsOpen([&](QMenu* menu) {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(form->Maximize1).center());
    });
    Q_EMIT form->TrayIconData->activated(QSystemTrayIcon::Context);
    QTRY_VERIFY(m_menuSeen);
    QTRY_VERIFY(form->isVisible());
    QCOMPARE(form->pos(), QPoint(210, 130));
    QCOMPARE(form->size(), QSize(174, 144));
    QVERIFY(!form->TrayIconData->isVisible());
    QVERIFY(!form->isClosed());
    QVERIFY(m_config->readStore().isEmpty());
}

void TestChrome::closeFromTheMenu()
{
    m_config->writeStore("[MainForm]\ntop=\"130\"\nleft=\"210\"\n");
    const QByteArray before = m_config->readStore();
    auto form = createShownWindow(QPoint(50, 60));
    QVERIFY(form);
    hideToTray(*form);
    QTimer::singleShot(0, form.get(), [&] {
        whileMenuIsOpen([&](QMenu* menu) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(form->Close1).center());
        });
        Q_EMIT form->TrayIconData->activated(QSystemTrayIcon::Context);
    });
    QCOMPARE(runApplication(), 0);
    QVERIFY(m_menuSeen);
    QVERIFY(form->isClosed());
    QVERIFY(!form->TrayIconData->isVisible());
    QCOMPARE(m_config->readStore(), before);
}

void TestChrome::closePictureStoresThePosition_data()
{
    QTest::addColumn<QByteArray>("store");
    QTest::addColumn<QByteArray>("after");
    // Left first, then Top, in the close picture's spelling.
    QTest::newRow("nothing stored") << QByteArray() << QByteArray("[Mainform]\nLeft=\"40\"\nTop=\"60\"\n");
    // The store keeps the spelling of the names start-up reads.
    QTest::newRow("a stored position") << QByteArray("[MainForm]\ntop=\"130\"\nleft=\"210\"\n")
                                       << QByteArray("[MainForm]\ntop=\"60\"\nleft=\"40\"\n");
}

void TestChrome::closePictureStoresThePosition()
{
    QFETCH(QByteArray, store);
    QFETCH(QByteArray, after);
    m_config->writeStore(store);
    auto form = createShownWindow(QPoint(40, 60));
    QVERIFY(form);
    QTimer::singleShot(
        0, form.get(), [&] { QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, QPoint(163, 9)); });
    QCOMPARE(runApplication(), 0);
    QVERIFY(form->isClosed());
    QCOMPARE(m_config->readStore(), after);
    QVERIFY((*m_platform)->errors.isEmpty());
    // The next start opens there.
    form.reset();
    TForm1 next;
    QCOMPARE(next.pos(), QPoint(40, 60));
}

void TestChrome::failedPositionWriteKeepsTheWindowOpen()
{
    auto form = createShownWindow(QPoint(40, 60));
    QVERIFY(form);
    // A directory where the store file should be: no write can replace it.
    QFile::remove(m_config->storePath());
    QVERIFY(QDir().mkpath(m_config->storePath()));
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, QPoint(163, 9));
    // The first write fails, and nothing after it runs.
    QCOMPARE((*m_platform)->errors, QStringList { "Failed to set data for 'Left'" });
    QVERIFY(!form->isClosed());
    QVERIFY(form->isVisible());
    QVERIFY(form->Timer1->isActive());
}

void TestChrome::launchWhileHiddenRemovesTheIcon()
{
    m_config->writeStore("[MainForm]\ntop=\"130\"\nleft=\"210\"\n[Options]\nhour=\"12\"\nmin=\"0\"\n");
    const QByteArray before = m_config->readStore();
    auto form = createShownWindow(QPoint(50, 60));
    QVERIFY(form);
    hideToTray(*form);
    form->handleTick();
    QCOMPARE((*m_platform)->launches.size(), 1);
    QVERIFY(form->isClosed());
    QVERIFY(!form->TrayIconData->isVisible());
    QCOMPARE(m_config->readStore(), before);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    initApplication();
    TestChrome test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_chrome.moc"
