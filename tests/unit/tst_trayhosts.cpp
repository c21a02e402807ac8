// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "support/PrivateSessionBus.h"

#include "platform/linux/TrayHosts.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <QDBusConnection>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <xcb/xcb.h>

namespace {

// The StatusNotifierWatcher as a panel serves it, with its property saying whether a
// host has registered. It answers on a thread of its own, as another process would
// while the check waits for the answer.
class FakeWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
public:
    std::atomic<bool> host = false;
    bool hostRegistered() const { return host; }
};

xcb_atom_t atom(xcb_connection_t* connection, const QByteArray& name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, name.size(), name.constData()), nullptr),
        &std::free);
    return reply ? reply->atom : XCB_NONE;
}

// Waits until the server has handled every request sent so far on the connection.
void roundTrip(xcb_connection_t* connection)
{
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

}

// The trays' checks against real peers in the states a desktop goes through: a private
// session bus where a fake panel serves the watcher or not, and a private X server
// where another client owns a tray selection or not. Each check asks anew: the rows
// run in order on one connection, so an answer kept from an earlier row shows.
class TestTrayHosts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void statusNotifierHost_data();
    void statusNotifierHost();
    void xembedTray_data();
    void xembedTray();
    void noSessionBus();

private:
    std::unique_ptr<PrivateSessionBus> m_bus;
    QProcess m_xserver;
    QByteArray m_display;
    FakeWatcher m_watcher;
    QThread m_panelThread;
    xcb_connection_t* m_probe = nullptr;
    xcb_connection_t* m_owner = nullptr;
    xcb_window_t m_ownerWindow = XCB_NONE;
};

void TestTrayHosts::initTestCase()
{
    if (programMissing("dbus-daemon") || programMissing("Xvfb"))
        QSKIP("dbus-daemon or Xvfb is not installed");
    m_bus = std::make_unique<PrivateSessionBus>();
    QVERIFY(!m_bus->address().isEmpty());
    m_watcher.moveToThread(&m_panelThread);
    m_panelThread.start();

    m_xserver.start(QStringLiteral("Xvfb"),
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("64x64x24"),
            QStringLiteral("-screen"), QStringLiteral("1"), QStringLiteral("64x64x24") });
    QVERIFY(m_xserver.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_xserver.canReadLine(), 20000);
    m_display = ':' + m_xserver.readLine().trimmed();
    m_probe = xcb_connect(m_display.constData(), nullptr);
    QVERIFY(!xcb_connection_has_error(m_probe));
}

void TestTrayHosts::cleanupTestCase()
{
    m_panelThread.quit();
    m_panelThread.wait();
    if (m_owner)
        xcb_disconnect(m_owner);
    if (m_probe)
        xcb_disconnect(m_probe);
    m_bus.reset();
    m_xserver.terminate();
    m_xserver.waitForFinished();
}

void TestTrayHosts::statusNotifierHost_data()
{
    QTest::addColumn<bool>("watcherRuns");
    QTest::addColumn<bool>("hostRegistered");
    QTest::addColumn<bool>("expected");
    QTest::newRow("no panel") << false << false << false;
    QTest::newRow("a watcher, no host yet") << true << false << false;
    QTest::newRow("the panel's host registered") << true << true << true;
    QTest::newRow("the panel gone") << false << true << false;
    QTest::newRow("the panel back") << true << true << true;
}

void TestTrayHosts::statusNotifierHost()
{
    QFETCH(bool, watcherRuns);
    QFETCH(bool, hostRegistered);
    QFETCH(bool, expected);
    // The panel is a client of its own on the bus, as it would be another process.
    QDBusConnection panel = m_bus->connect(QStringLiteral("panel"));
    QDBusConnection probe = m_bus->connect(QStringLiteral("probe"));
    QVERIFY(panel.isConnected() && probe.isConnected());
    m_watcher.host = hostRegistered;
    const QString service = QLatin1String(TrayHosts::WatcherService);
    if (watcherRuns) {
        if (!panel.objectRegisteredAt(QStringLiteral("/StatusNotifierWatcher")))
            QVERIFY(panel.registerObject(
                QStringLiteral("/StatusNotifierWatcher"), &m_watcher, QDBusConnection::ExportAllProperties));
        QVERIFY(panel.registerService(service));
    } else {
        panel.unregisterService(service);
        panel.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    }
    QCOMPARE(TrayHosts::statusNotifierHostRegistered(probe), expected);
}

void TestTrayHosts::xembedTray_data()
{
    QTest::addColumn<int>("ownedScreen");
    QTest::addColumn<bool>("expected");
    QTest::newRow("no tray") << -1 << false;
    QTest::newRow("a tray on the screen") << 0 << true;
    QTest::newRow("the tray gone") << -1 << false;
    QTest::newRow("a tray on another screen") << 1 << false;
    QTest::newRow("a tray back on the screen") << 0 << true;
}

// The tray manager owns the selection through a window of its own, as trayer does; its
// end destroys the window, which gives the selection up.
void TestTrayHosts::xembedTray()
{
    QFETCH(int, ownedScreen);
    QFETCH(bool, expected);
    if (m_owner) {
        xcb_destroy_window(m_owner, m_ownerWindow);
        roundTrip(m_owner);
        xcb_disconnect(m_owner);
        m_owner = nullptr;
    }
    if (ownedScreen >= 0) {
        m_owner = xcb_connect(m_display.constData(), nullptr);
        QVERIFY(!xcb_connection_has_error(m_owner));
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_owner)).data;
        m_ownerWindow = xcb_generate_id(m_owner);
        xcb_create_window(m_owner, XCB_COPY_FROM_PARENT, m_ownerWindow, screen->root, 0, 0, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(m_owner, m_ownerWindow,
            atom(m_owner, "_NET_SYSTEM_TRAY_S" + QByteArray::number(ownedScreen)), XCB_CURRENT_TIME);
        roundTrip(m_owner);
    }
    QCOMPARE(TrayHosts::xembedTrayOwned(m_probe, 0), expected);
}

// Where Solvane has no session bus, the check says no host and returns at once.
void TestTrayHosts::noSessionBus()
{
    const QDBusConnection none
        = QDBusConnection::connectToBus(QStringLiteral("disabled:"), QStringLiteral("none"));
    QVERIFY(!none.isConnected());
    QVERIFY(!TrayHosts::statusNotifierHostRegistered(none));
    QVERIFY(!TrayHosts::xembedTrayOwned(nullptr, 0));
}

QTEST_GUILESS_MAIN(TestTrayHosts)
#include "tst_trayhosts.moc"
