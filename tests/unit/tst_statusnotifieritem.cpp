// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "support/PrivateSessionBus.h"

#include "platform/linux/StatusNotifierItem.h"

#include <memory>
#include <QAction>
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

// Puts a tray item and the two parties it deals with, a panel's watcher and a host, on one private
// session bus within a single thread. For each test init() starts the watcher, fills a menu and
// shows the item, and cleanup() takes them down with the item first. The tests speak to the item
// through call() and property(), which keep the event loop turning so that it can answer, and then
// compare replies, emitted signals or the watcher's list. HostEvent and its streaming operators
// serve one purpose: sending a list of events as the argument of EventGroup.
Q_DECLARE_METATYPE(QSystemTrayIcon::ActivationReason)

namespace {

// An event on a menu entry as a host sends it in EventGroup, (isvu).
struct HostEvent {
    // The members stand in the order of the signature, and the operators below stream them in that
    // order.
    int id = 0;
    QString eventId;
    // Holds a 0 rather than nothing, because an invalid QVariant inside a QDBusVariant cannot be
    // marshalled.
    QDBusVariant data { QVariant(0) };
    uint timestamp = 0;
};

}

// The macro specialises a Qt template and must stand at global scope, so the unnamed namespace is
// closed before it and opened again after it.
Q_DECLARE_METATYPE(HostEvent)

namespace {

// qDBusRegisterMetaType() picks this operator up by its argument types. The order of the fields
// decides the signature on the bus and has to match the reading operator.
QDBusArgument& operator<<(QDBusArgument& argument, const HostEvent& event)
{
    // The begin and end calls make the four fields one structure; without them the array sent to
    // EventGroup would not have elements of type (isvu).
    argument.beginStructure();
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}
// The tests only send events, but registering the type with QtDBus requires a reading operator
// too.
const QDBusArgument& operator>>(const QDBusArgument& argument, HostEvent& event)
{
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

// The panel's watcher: writes down each item that registers with it.
class FakeWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
public:
    // Kept in order of arrival with duplicates, so that an item registering twice shows up as two
    // elements.
    QStringList registered;
public Q_SLOTS:
    // Reached over the bus: ExportAllSlots in startWatcher() publishes it under the interface
    // named in the class info, so its name and its one string argument are part of the protocol.
    void RegisterStatusNotifierItem(const QString& service) { registered.append(service); }
};

}

// The item of Solvane's own against a private bus, asked as a host asks it: the calls go
// out without blocking, since the item answers from this thread's event loop.
class TestStatusNotifierItem : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void registersWithTheWatcher();
    void properties();
    void menuLayout();
    void menuEvents();
    void hostRequests_data();
    void hostRequests();
    void hideGivesTheNameUp();
    void registersAgainWithARestartedWatcher();

private:
    QDBusMessage call(const QString& path, const QString& interface, const QString& method,
        const QVariantList& arguments = {});
    // Takes the interface before the path, the other way round from call(). Both are strings, so
    // swapped arguments would still compile.
    QVariant property(const QString& interface, const QString& path, const QString& name);
    void startWatcher();
    void stopWatcher();

    // Made once in initTestCase() and shared by the tests. Declared first, it is destroyed after
    // the members that use its connections.
    std::unique_ptr<PrivateSessionBus> m_bus;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<StatusNotifierItem> m_item;
    // Replaced as a whole on a restart, so a new watcher begins with an empty list.
    std::unique_ptr<FakeWatcher> m_watcher;
};

void TestStatusNotifierItem::initTestCase()
{
    // A skip in initTestCase() skips the whole class, so no test runs without a bus.
    if (programMissing("dbus-daemon"))
        QSKIP("dbus-daemon is not installed");
    // Both types need registering: the list so that it can be an argument at all, the element so
    // that QtDBus can stream each entry of it.
    qDBusRegisterMetaType<HostEvent>();
    qDBusRegisterMetaType<QList<HostEvent>>();
    m_bus = std::make_unique<PrivateSessionBus>();
    QVERIFY(!m_bus->address().isEmpty());
}

void TestStatusNotifierItem::init()
{
    // The watcher is on the bus before the item is shown. A watcher that turns up later is the
    // case of registersAgainWithARestartedWatcher().
    startWatcher();
    m_menu = std::make_unique<QMenu>();
    // The entries get the ids 1 to 4 in the order they are added, the separator included.
    // menuLayout() and menuEvents() count on these ids, so an entry inserted here shifts them.
    m_menu->addAction(QStringLiteral("&Maximize"));
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("About"))->setEnabled(false);
    m_menu->addAction(QStringLiteral("Close_now"));
    // A 32-pixel icon in one colour, its top-left pixel transparent.
    QImage picture(32, 32, QImage::Format_ARGB32);
    // Every channel has a different value, so bytes in the wrong order show up in properties().
    picture.fill(qRgba(0x11, 0x22, 0x33, 0xff));
    picture.setPixel(0, 0, qRgba(0, 0, 0, 0));
    // The item is given a bare pointer to the menu, which therefore has to exist before it and
    // outlive it.
    m_item = std::make_unique<StatusNotifierItem>(m_bus->connect(QStringLiteral("solvane")),
        QIcon(QPixmap::fromImage(picture)), QStringLiteral("Solvane"), m_menu.get(), nullptr);
    m_item->show();
    QVERIFY(m_item->isVisible());
}

void TestStatusNotifierItem::cleanup()
{
    // The item goes first, while the menu it points to and the watcher it registered with are
    // still there.
    m_item.reset();
    m_menu.reset();
    stopWatcher();
}

void TestStatusNotifierItem::startWatcher()
{
    QDBusConnection panel = m_bus->connect(QStringLiteral("panel"));
    m_watcher = std::make_unique<FakeWatcher>();
    // The object is exported before the name is claimed: an item that reacts to the name appearing
    // can then call the object at once.
    QVERIFY(panel.registerObject(
        QStringLiteral("/StatusNotifierWatcher"), m_watcher.get(), QDBusConnection::ExportAllSlots));
    QVERIFY(panel.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
}

void TestStatusNotifierItem::stopWatcher()
{
    // Asks for the connection by the same name as startWatcher(), since a name and an object can
    // only be given up on the connection that holds them.
    QDBusConnection panel = m_bus->connect(QStringLiteral("panel"));
    panel.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    panel.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    m_watcher.reset();
}

// Sends the call from a connection of its own and runs the event loop until the reply is in. A
// blocking call would stop the very thread that has to answer it.
QDBusMessage TestStatusNotifierItem::call(
    const QString& path, const QString& interface, const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(m_item->service(), path, interface, method);
    message.setArguments(arguments);
    QDBusPendingCall pending = m_bus->connect(QStringLiteral("host")).asyncCall(message);
    // Gives up after 500 rounds of 10 ms, about five seconds. The message returned then is not a
    // ReplyMessage, which is why callers look at the type first.
    for (int i = 0; i < 500 && !pending.isFinished(); ++i)
        QTest::qWait(10);
    return pending.reply();
}

QVariant TestStatusNotifierItem::property(const QString& interface, const QString& path, const QString& name)
{
    const QDBusMessage reply = call(
        path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), { interface, name });
    // An error or a timeout becomes an invalid QVariant, which reads as an empty string in the
    // comparisons.
    if (reply.type() != QDBusMessage::ReplyMessage)
        return QVariant();
    // Get wraps the value in a D-Bus variant, so it is unwrapped once here and callers see the
    // plain value.
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
}

void TestStatusNotifierItem::registersWithTheWatcher()
{
    // Registration arrives over the bus, hence the retry. Comparing the whole list also pins the
    // name the item gave.
    QTRY_COMPARE(m_watcher->registered, QStringList { m_item->service() });
    // A host sends its calls to the registered name, so something must own that name on the bus.
    QVERIFY(m_bus->connect(QStringLiteral("host")).interface()->isServiceRegistered(m_item->service()));
}

void TestStatusNotifierItem::properties()
{
    const QString item = QStringLiteral("org.kde.StatusNotifierItem");
    const QString path = QStringLiteral("/StatusNotifierItem");
    QCOMPARE(property(item, path, QStringLiteral("Status")).toString(), QStringLiteral("Active"));
    QCOMPARE(property(item, path, QStringLiteral("ItemIsMenu")).toBool(), false);
    // The path that menuLayout() and menuEvents() send their calls to.
    QCOMPARE(qvariant_cast<QDBusObjectPath>(property(item, path, QStringLiteral("Menu"))).path(),
        QStringLiteral("/MenuBar"));

    // (sa(iiay)ss): the title is the tip.
    const QDBusArgument tip = qvariant_cast<QDBusArgument>(property(item, path, QStringLiteral("ToolTip")));
    QString iconName, title, text;
    tip.beginStructure();
    tip >> iconName;
    tip.beginArray();
    // Opening and closing an element steps over it with its fields unread; without that atEnd()
    // would never become true.
    while (!tip.atEnd()) {
        tip.beginStructure();
        tip.endStructure();
    }
    tip.endArray();
    tip >> title >> text;
    tip.endStructure();
    QCOMPARE(title, QStringLiteral("Solvane"));

    // a(iiay), each pixel ARGB in network order: the 32-pixel one is the picture.
    const QDBusArgument pixmaps
        = qvariant_cast<QDBusArgument>(property(item, path, QStringLiteral("IconPixmap")));
    QByteArray bytes32;
    pixmaps.beginArray();
    while (!pixmaps.atEnd()) {
        int width = 0, height = 0;
        QByteArray bytes;
        pixmaps.beginStructure();
        pixmaps >> width >> height >> bytes;
        pixmaps.endStructure();
        // Holds for every size offered, at four bytes a pixel: 32 by 32 gives 4096 bytes.
        QCOMPARE(bytes.size(), width * height * 4);
        if (width == 32 && height == 32)
            bytes32 = bytes;
    }
    pixmaps.endArray();
    // Also fails when no 32-pixel image was offered, as bytes32 is then still empty.
    QCOMPARE(bytes32.size(), 32 * 32 * 4);
    // The first byte is the alpha of the transparent corner pixel. The length is passed because a
    // literal starting with a zero byte would otherwise give an empty array.
    QCOMPARE(bytes32.mid(0, 1), QByteArray("\x00", 1));
    // The second pixel starts at byte 4: alpha ff, then 11, 22, 33. Little-endian words copied as
    // they are would read 33 22 11 ff.
    QCOMPARE(bytes32.mid(4, 4), QByteArray("\xff\x11\x22\x33"));
}

void TestStatusNotifierItem::menuLayout()
{
    // Parent 0 is the root, depth -1 sets no limit, and an empty list of names asks for all
    // properties.
    const QDBusMessage reply = call(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
        QStringLiteral("GetLayout"), { 0, -1, QStringList() });
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(reply.arguments().size(), 2);
    const QDBusArgument layout = qvariant_cast<QDBusArgument>(reply.arguments().at(1));
    // Starts at -1 so that an id that was not read cannot pass for the root's 0.
    int id = -1;
    QVariantMap root;
    layout.beginStructure();
    layout >> id >> root;
    QCOMPARE(id, 0);
    QCOMPARE(root.value(QStringLiteral("children-display")).toString(), QStringLiteral("submenu"));
    QStringList entries;
    layout.beginArray();
    while (!layout.atEnd()) {
        // Each child is a variant around a structure, so it is taken out in two steps. The child's
        // own list of children stays unread.
        QDBusVariant child;
        layout >> child;
        const QDBusArgument entry = qvariant_cast<QDBusArgument>(child.variant());
        int childId = 0;
        QVariantMap properties;
        entry.beginStructure();
        entry >> childId >> properties;
        entry.endStructure();
        QString text = QString::number(childId) + QLatin1Char(' ');
        // A missing "enabled" reads as false and would add "(off)", so the item has to send the
        // property for the entries that are on.
        if (properties.value(QStringLiteral("type")).toString() == QLatin1String("separator"))
            text += QLatin1Char('-');
        else
            text += properties.value(QStringLiteral("label")).toString()
                + (properties.value(QStringLiteral("enabled")).toBool() ? QString()
                                                                        : QStringLiteral(" (off)"));
        entries << text;
    }
    layout.endArray();
    layout.endStructure();
    // An access key as DBusMenu writes it, a plain underscore doubled.
    QCOMPARE(entries, QStringList({ "1 _Maximize", "2 -", "3 About (off)", "4 Close__now" }));
}

// A click on an entry triggers its action once the host has its answer; other events and
// unknown entries trigger nothing, and EventGroup names the unknown ones.
void TestStatusNotifierItem::menuEvents()
{
    // Positions 0 and 3 in this list are the ids 1 and 4 on the bus.
    const QList<QAction*> actions = m_menu->actions();
    QSignalSpy maximize(actions.at(0), &QAction::triggered);
    QSignalSpy close(actions.at(3), &QAction::triggered);
    const QString menu = QStringLiteral("com.canonical.dbusmenu");

    // Sent before the click, so a trigger caused by hovering would add to the count checked below.
    QDBusMessage reply = call(QStringLiteral("/MenuBar"), menu, QStringLiteral("Event"),
        { 1, QStringLiteral("hovered"), QVariant::fromValue(QDBusVariant(0)), 0u });
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    reply = call(QStringLiteral("/MenuBar"), menu, QStringLiteral("Event"),
        { 1, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u });
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QTRY_COMPARE(maximize.count(), 1);

    // Entry 4 is in the menu and entry 9 is not, so one call covers both outcomes.
    const QList<HostEvent> events { { 4, QStringLiteral("clicked"), QDBusVariant(0), 0 },
        { 9, QStringLiteral("clicked"), QDBusVariant(0), 0 } };
    reply = call(
        QStringLiteral("/MenuBar"), menu, QStringLiteral("EventGroup"), { QVariant::fromValue(events) });
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(qdbus_cast<QList<int>>(reply.arguments().constFirst()), QList<int> { 9 });
    QTRY_COMPARE(close.count(), 1);
    // Leaves time for a late trigger before the count of the first entry is checked once more.
    QTest::qWait(50);
    QCOMPARE(maximize.count(), 1);
}

void TestStatusNotifierItem::hostRequests_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::newRow("left click") << "Activate" << QSystemTrayIcon::Trigger;
    QTest::newRow("menu request") << "ContextMenu" << QSystemTrayIcon::Context;
    QTest::newRow("middle click") << "SecondaryActivate" << QSystemTrayIcon::MiddleClick;
}

void TestStatusNotifierItem::hostRequests()
{
    QFETCH(QString, method);
    QFETCH(QSystemTrayIcon::ActivationReason, reason);
    // The spy listens on the signal of the base class TrayItem. The 10 and 20 sent below are the
    // screen position that these methods take.
    QSignalSpy activated(m_item.get(), &TrayItem::activated);
    const QDBusMessage reply = call(QStringLiteral("/StatusNotifierItem"),
        QStringLiteral("org.kde.StatusNotifierItem"), method, { 10, 20 });
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QTRY_COMPARE(activated.count(), 1);
    QCOMPARE(activated.constFirst().constFirst().value<QSystemTrayIcon::ActivationReason>(), reason);
}

void TestStatusNotifierItem::hideGivesTheNameUp()
{
    // These questions go to the bus daemon, not to the item, so asking them from this thread
    // cannot lock it up.
    QDBusConnectionInterface* bus = m_bus->connect(QStringLiteral("host")).interface();
    QVERIFY(bus->isServiceRegistered(m_item->service()));
    m_item->hide();
    QVERIFY(!m_item->isVisible());
    QTRY_VERIFY(!bus->isServiceRegistered(m_item->service()));
    m_item->show();
    QTRY_VERIFY(bus->isServiceRegistered(m_item->service()));
}

// A panel's restart: its watcher knows no items; the shown item registers with it again,
// a hidden one does not.
void TestStatusNotifierItem::registersAgainWithARestartedWatcher()
{
    // The first registration has to be in before the watcher is replaced; otherwise it could reach
    // the new one and pass for a second.
    QTRY_COMPARE(m_watcher->registered.size(), 1);
    stopWatcher();
    startWatcher();
    QTRY_COMPARE(m_watcher->registered, QStringList { m_item->service() });

    m_item->hide();
    stopWatcher();
    startWatcher();
    // Nothing signals a registration that does not happen, so the test waits a fixed time and then
    // expects the list to be empty.
    QTest::qWait(200);
    QVERIFY(m_watcher->registered.isEmpty());
}

// Makes a QApplication, which QMenu needs.
QTEST_MAIN(TestStatusNotifierItem)
#include "tst_statusnotifieritem.moc"
