// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/linux/StatusNotifierItem.h"

#include "platform/linux/TrayHosts.h"

#include <QAction>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QImage>
#include <QMenu>
#include <QtEndian>

namespace {

// Puts a tray icon and its menu on the session bus, so that a panel can draw both and send clicks
// back. The structs and their stream operators give the D-Bus layout of what is exchanged, and
// must be registered with QtDBus before either object is exported. StatusNotifierItem owns one
// object for the icon and one for the menu; show() exports both, claims a bus name and announces
// it to the watcher, and hide() takes them back. Host calls arrive in the two objects' slots, and
// what they cause is queued, so the reply leaves before any application code runs.
const QString ItemPath = QStringLiteral("/StatusNotifierItem");
const QString MenuPath = QStringLiteral("/MenuBar");

// An icon in one size, as StatusNotifierItem sends it: (iiay), ARGB32 in network order.
struct IconPixmap {
    // The pixel size of the image in bytes, which holds exactly width * height * 4 bytes, row
    // after row without padding.
    int width = 0;
    int height = 0;
    QByteArray bytes;
};
using IconPixmaps = QList<IconPixmap>;

// (sa(iiay)ss): icon name, icon, title, text.
struct ItemToolTip {
    QString iconName;
    IconPixmaps icon;
    QString title;
    QString text;
};

// A DBusMenu entry with its children, (ia{sv}av).
struct MenuLayout {
    int id = 0;
    QVariantMap properties;
    QList<MenuLayout> children;
};

// (ia{sv}) and (ias).
struct MenuItem {
    int id = 0;
    QVariantMap properties;
};
using MenuItems = QList<MenuItem>;
struct MenuItemKeys {
    int id = 0;
    QStringList keys;
};
using MenuItemKeysList = QList<MenuItemKeys>;

// (isvu): an event on an entry, as EventGroup sends them.
struct MenuEvent {
    int id = 0;
    // Only "clicked" has an effect; handleEvent() accepts other kinds for a known entry and does
    // nothing.
    QString eventId;
    // Never empty: QtDBus finds the type's signature by writing a default one, and an
    // empty variant cannot be written.
    QDBusVariant data { QVariant(0) };
    uint timestamp = 0;
};
using MenuEvents = QList<MenuEvent>;

}

// The macro specialises a Qt template, which cannot be done inside the unnamed namespace, so that
// is closed here and opened again below. The declarations must come before the first
// QVariant::fromValue() or registration of these types.
Q_DECLARE_METATYPE(IconPixmap)
Q_DECLARE_METATYPE(ItemToolTip)
Q_DECLARE_METATYPE(MenuLayout)
Q_DECLARE_METATYPE(MenuItem)
Q_DECLARE_METATYPE(MenuItemKeys)
Q_DECLARE_METATYPE(MenuEvent)

namespace {

// The order of the fields written is the wire format, (iiay); operator>> has to read them in the
// same order.
QDBusArgument& operator<<(QDBusArgument& argument, const IconPixmap& pixmap)
{
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.bytes;
    argument.endStructure();
    return argument;
}
// The item only sends icons, but qDBusRegisterMetaType() needs both operators of a type.
const QDBusArgument& operator>>(const QDBusArgument& argument, IconPixmap& pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.bytes;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const ItemToolTip& tip)
{
    argument.beginStructure();
    argument << tip.iconName << tip.icon << tip.title << tip.text;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, ItemToolTip& tip)
{
    argument.beginStructure();
    argument >> tip.iconName >> tip.icon >> tip.title >> tip.text;
    argument.endStructure();
    return argument;
}

// Writes an entry with its whole subtree: each child goes through this operator again, wrapped in
// a variant.
QDBusArgument& operator<<(QDBusArgument& argument, const MenuLayout& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    // A D-Bus signature cannot contain itself, so the children are an array of variants (av) and
    // not of entries. The element type is named here because an entry without children still needs
    // it for its empty array.
    argument.beginArray(qMetaTypeId<QDBusVariant>());
    for (const MenuLayout& child : item.children)
        argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, MenuLayout& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.beginArray();
    // The target may hold children already; without this the ones read would be added to them.
    item.children.clear();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        // The variant holds a nested structure still in its D-Bus form; qdbus_cast() runs this
        // operator on it, which reads the next level down.
        item.children.append(qdbus_cast<MenuLayout>(child.variant()));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const MenuItem& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, MenuItem& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const MenuItemKeys& item)
{
    argument.beginStructure();
    argument << item.id << item.keys;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, MenuItemKeys& item)
{
    argument.beginStructure();
    argument >> item.id >> item.keys;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const MenuEvent& event)
{
    argument.beginStructure();
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, MenuEvent& event)
{
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

// Called from each StatusNotifierItem's constructor, before anything is exported, since QtDBus
// cannot marshal these types until it knows their operators. Registering them again for a further
// item changes nothing.
void registerTypes()
{
    qDBusRegisterMetaType<IconPixmap>();
    qDBusRegisterMetaType<IconPixmaps>();
    qDBusRegisterMetaType<ItemToolTip>();
    qDBusRegisterMetaType<MenuLayout>();
    qDBusRegisterMetaType<MenuItem>();
    qDBusRegisterMetaType<MenuItems>();
    qDBusRegisterMetaType<MenuItemKeys>();
    qDBusRegisterMetaType<MenuItemKeysList>();
    qDBusRegisterMetaType<MenuEvent>();
    qDBusRegisterMetaType<MenuEvents>();
    // QtDBus finds a slot's input types by the name the slot spells them with.
    qRegisterMetaType<MenuEvents>("MenuEvents");
}

// Renders the icon in several sizes so that the host can choose one near its panel's height. An
// icon without any image gives an empty list.
IconPixmaps iconPixmaps(const QIcon& icon)
{
    IconPixmaps pixmaps;
    for (int size : { 16, 22, 32, 48 }) {
        const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull())
            continue;
        // The image's own size is sent and not the one asked for, as QIcon may return a smaller
        // pixmap when it has none that large.
        IconPixmap pixmap { image.width(), image.height(), QByteArray() };
        // Four bytes a pixel: a 22 x 22 image takes 1936.
        pixmap.bytes.resize(image.width() * image.height() * 4);
        // Format_ARGB32 keeps a pixel as a number in the machine's byte order, 0xAARRGGBB, and the
        // protocol wants the bytes A, R, G, B. Half-transparent red, 0x80FF0000, so goes out as 80
        // FF 00 00 on either kind of machine.
        auto* out = reinterpret_cast<quint32*>(pixmap.bytes.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                *out++ = qToBigEndian(line[x]);
        }
        pixmaps.append(pixmap);
    }
    return pixmaps;
}

// DBusMenu writes an access key as "_", and a plain underscore doubled.
QString menuLabel(QString text)
{
    // Done before the loop, or the underscores that the loop writes for access keys would be
    // doubled too. "&Save_as && quit" becomes "&Save__as && quit" here and "_Save__as & quit" at
    // the end.
    text.replace(QLatin1Char('_'), QLatin1String("__"));
    QString label;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&'))
                label += text.at(++i);
            else
                label += QLatin1Char('_');
        } else {
            label += text.at(i);
        }
    }
    return label;
}

}

// org.kde.StatusNotifierItem at ItemPath.
class StatusNotifierItemObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ emptyName)
    Q_PROPERTY(IconPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ emptyName)
    Q_PROPERTY(IconPixmaps OverlayIconPixmap READ noPixmap)
    Q_PROPERTY(QString AttentionIconName READ emptyName)
    Q_PROPERTY(IconPixmaps AttentionIconPixmap READ noPixmap)
    Q_PROPERTY(QString AttentionMovieName READ emptyName)
    Q_PROPERTY(ItemToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
public:
    // The icon is rendered once, here, and both it and the tooltip stay the same for the object's
    // life; hence the object has no change signals, and show() exports none for it.
    StatusNotifierItemObject(StatusNotifierItem* item, const QIcon& icon, const QString& toolTip)
        : QObject(item)
        , m_item(item)
        , m_pixmaps(iconPixmaps(icon))
        , m_toolTip(toolTip)
    {
    }

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return QCoreApplication::applicationName(); }
    QString title() const { return m_toolTip; }
    QString status() const { return QStringLiteral("Active"); }
    // Zero tells the host that no window belongs to the item.
    int windowId() const { return 0; }
    // Shared by the icon name properties: with an empty name the host falls back to the pixmap
    // property.
    QString emptyName() const { return QString(); }
    IconPixmaps iconPixmap() const { return m_pixmaps; }
    IconPixmaps noPixmap() const { return {}; }
    ItemToolTip toolTip() const { return { QString(), {}, m_toolTip, QString() }; }
    // False lets the host call Activate on a primary click and not just open the menu.
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const { return QDBusObjectPath(MenuPath); }

public Q_SLOTS:
    // QtDBus exports each slot under its own name and argument types, so renaming one or dropping
    // the unused coordinates would change the D-Bus method that hosts call.
    void Activate(int x, int y)
    {
        Q_UNUSED(x);
        Q_UNUSED(y);
        m_item->hostActivated(QSystemTrayIcon::Trigger);
    }
    void SecondaryActivate(int x, int y)
    {
        Q_UNUSED(x);
        Q_UNUSED(y);
        m_item->hostActivated(QSystemTrayIcon::MiddleClick);
    }
    // For hosts that leave the menu to the application; others read the Menu property and draw the
    // entries themselves.
    void ContextMenu(int x, int y)
    {
        Q_UNUSED(x);
        Q_UNUSED(y);
        m_item->hostActivated(QSystemTrayIcon::Context);
    }
    // Ignored, but present so that a host that sends it gets a normal reply and not an
    // unknown-method error.
    void Scroll(int delta, const QString& orientation)
    {
        Q_UNUSED(delta);
        Q_UNUSED(orientation);
    }

private:
    // Also this object's parent, so it is there for as long as this object can be called.
    StatusNotifierItem* m_item;
    IconPixmaps m_pixmaps;
    QString m_toolTip;
};

// com.canonical.dbusmenu at MenuPath: the menu's entries, id 1 on in their order, under
// the root, id 0. A click on one triggers its action.
class DBusMenuObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)
public:
    // The menu must not be null and should have its entries by now: only the actions it holds at
    // this point are watched for changes.
    DBusMenuObject(QObject* parent, QMenu* menu)
        : QObject(parent)
        , m_menu(menu)
    {
        // The parent 0 in the signal names the root, so the host reads the whole layout again. The
        // counter goes up before it is sent: the first change announces revision 2.
        for (QAction* action : menu->actions())
            connect(action, &QAction::changed, this, [this] { Q_EMIT LayoutUpdated(++m_revision, 0); });
    }

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public Q_SLOTS:
    // D-Bus sees two results: the returned revision, then the layout, because QtDBus takes a
    // non-const reference after the inputs as an output. An id without an entry gets an empty
    // property map and no children.
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames, MenuLayout& layout)
    {
        layout = { parentId, properties(parentId, propertyNames), {} };
        // The menu is served as one flat level, so a depth of 1 and an unlimited one (-1) give the
        // same; only 0 leaves the children out. With three actions, the root gets the children 1,
        // 2 and 3.
        if (parentId == 0 && recursionDepth != 0) {
            const QList<QAction*> actions = m_menu ? m_menu->actions() : QList<QAction*>();
            for (int id = 1; id <= actions.size(); ++id)
                layout.children.append({ id, properties(id, propertyNames), {} });
        }
        return m_revision;
    }
    // An id without an entry stays in the answer with an empty map, so there is one item for each
    // id asked.
    MenuItems GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames)
    {
        MenuItems items;
        for (int id : ids)
            items.append({ id, properties(id, propertyNames) });
        return items;
    }
    QDBusVariant GetProperty(int id, const QString& name)
    {
        return QDBusVariant(properties(id, {}).value(name));
    }
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp)
    {
        Q_UNUSED(data);
        Q_UNUSED(timestamp);
        handleEvent(id, eventId);
    }
    // Returns the ids that have no entry; the other events still take effect. In a menu of two,
    // clicks on 1 and 9 trigger the first action and return 9.
    QList<int> EventGroup(const MenuEvents& events)
    {
        QList<int> unknown;
        for (const MenuEvent& event : events)
            if (!handleEvent(event.id, event.eventId))
                unknown.append(event.id);
        return unknown;
    }
    bool AboutToShow(int id)
    {
        Q_UNUSED(id);
        // False means that the host's copy of the layout needs no refresh before it is shown;
        // changes are announced through LayoutUpdated.
        return false;
    }
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors)
    {
        Q_UNUSED(ids);
        idErrors.clear();
        return {};
    }

Q_SIGNALS:
    void LayoutUpdated(uint revision, int parent);

private:
    QAction* action(int id) const
    {
        // Ids are positions counted from 1, so 3 is at(2). The root, negative ids, ids left over
        // from a longer menu and a menu already destroyed all give null.
        if (!m_menu || id < 1 || id > m_menu->actions().size())
            return nullptr;
        return m_menu->actions().at(id - 1);
    }

    // The map is empty for an id that is neither the root nor an entry.
    QVariantMap properties(int id, const QStringList& names) const
    {
        QVariantMap all;
        if (id == 0) {
            all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
        } else if (QAction* entry = action(id)) {
            if (entry->isSeparator()) {
                all.insert(QStringLiteral("type"), QStringLiteral("separator"));
            } else {
                all.insert(QStringLiteral("label"), menuLabel(entry->text()));
                all.insert(QStringLiteral("enabled"), entry->isEnabled());
            }
            all.insert(QStringLiteral("visible"), entry->isVisible());
        }
        // In DBusMenu an empty list of names asks for every property. Names that the entry does
        // not have are left out of the answer without an error.
        if (names.isEmpty())
            return all;
        QVariantMap wanted;
        for (const QString& name : names)
            if (all.contains(name))
                wanted.insert(name, all.value(name));
        return wanted;
    }

    // Triggered from the event loop, after the host has had its answer: the command may
    // take the item off the bus.
    bool handleEvent(int id, const QString& eventId)
    {
        // The id is resolved now, not when the queued call runs, so a menu changed in between
        // cannot send the click to another entry. An action destroyed before then takes its
        // pending call with it.
        QAction* entry = action(id);
        if (!entry)
            return false;
        if (eventId == QLatin1String("clicked") && !entry->isSeparator())
            QMetaObject::invokeMethod(entry, &QAction::trigger, Qt::QueuedConnection);
        return true;
    }

    // The menu is not owned here; the pointer turns null when it is destroyed, and the host then
    // sees a root without entries.
    QPointer<QMenu> m_menu;
    uint m_revision = 1;
};

// Nothing reaches the bus until show(). The bus name carries the process id, as
// "org.kde.StatusNotifierItem-1234-1" for process 1234; its last number is fixed, so the name
// tells processes apart, not items.
StatusNotifierItem::StatusNotifierItem(
    const QDBusConnection& bus, const QIcon& icon, const QString& toolTip, QMenu* menu, QObject* parent)
    : TrayItem(parent)
    , m_bus(bus)
    , m_service(QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid()))
{
    registerTypes();
    m_item = new StatusNotifierItemObject(this, icon, toolTip);
    m_menu = new DBusMenuObject(this, menu);
    // A watcher that starts anew (the panel restarted) knows no items: register again.
    m_watcher = new QDBusServiceWatcher(
        QLatin1String(TrayHosts::WatcherService), m_bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        // A hidden item has given up its bus name, so there is nothing to announce until show().
        if (m_visible)
            registerWithWatcher();
    });
}

StatusNotifierItem::~StatusNotifierItem()
{
    // The exported objects are children of this one and are deleted only after this body, so they
    // still exist while they are taken off the bus.
    hide();
}

void StatusNotifierItem::show()
{
    if (m_visible)
        return;
    // The objects come before the name: whoever sees the name appear can already read the
    // properties and the menu. The first step that fails skips the rest.
    if (!m_bus.registerObject(
            ItemPath, m_item, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)
        || !m_bus.registerObject(MenuPath, m_menu,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties
                | QDBusConnection::ExportAllSignals)
        || !m_bus.registerService(m_service)) {
        // Undoes whichever steps succeeded. m_visible stays false, so a later show() tries again.
        m_bus.unregisterObject(ItemPath);
        m_bus.unregisterObject(MenuPath);
        return;
    }
    m_visible = true;
    registerWithWatcher();
}

void StatusNotifierItem::hide()
{
    if (!m_visible)
        return;
    m_visible = false;
    // The name goes first, the reverse of show(). The watcher has no call for removing an item; it
    // notices that the name has left the bus.
    m_bus.unregisterService(m_service);
    m_bus.unregisterObject(ItemPath);
    m_bus.unregisterObject(MenuPath);
}

void StatusNotifierItem::registerWithWatcher()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(TrayHosts::WatcherService),
        QStringLiteral("/StatusNotifierWatcher"), QLatin1String(TrayHosts::WatcherService),
        QStringLiteral("RegisterStatusNotifierItem"));
    // Only the bus name is passed; hosts then look for the item at the path /StatusNotifierItem,
    // which is why ItemPath cannot be chosen freely.
    call << m_service;
    // Without a watcher on the bus the message must not start one; if one appears later, m_watcher
    // has the item registered then.
    call.setAutoStartService(false);
    // Not waited for: the watcher shows the item in its own time.
    m_bus.send(call);
}

// A receiver of activated() may hide or delete this item, as no host call is still running in its
// objects by then. If the item is deleted first, the queued call is dropped with it.
void StatusNotifierItem::hostActivated(QSystemTrayIcon::ActivationReason reason)
{
    // Queued: the host's request is answered first.
    QMetaObject::invokeMethod(
        this, [this, reason] { Q_EMIT activated(reason); }, Qt::QueuedConnection);
}

#include "StatusNotifierItem.moc"
