// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/linux/MountTable.h"

#include <QHash>
#include <QTest>

// Which paths can be looked at without meeting a file system that can hang, decided from
// the text of a mount table alone, with links given by the test.
class TestMountTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs the private slots in the order declared here. One whose name ends in _data is
    // not a test itself: it fills the table for the slot of the same name, which then runs once
    // for each row.
    void parsesLines_data();
    void parsesLines();
    void types_data();
    void types();
    void reach_data();
    void reach();
    void drives();
};

namespace {

// A machine's table: a local root with a share, a Windows share with a blank in its
// mount point, a local disk mounted inside the share, FUSE, bind mounts of a local and a
// shared folder, a share nested in a local disk, an unknown type, and mounts hidden by
// later ones (over the same point, and over a parent folder).
const char* const Table = R"(22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw
23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw
24 22 0:5 / /dev rw,nosuid shared:2 - devtmpfs udev rw,size=8k
25 22 0:26 / /tmp rw shared:5 - tmpfs tmpfs rw
30 22 0:50 / /mnt/nas rw,relatime shared:40 - nfs4 server:/export rw,vers=4.2
31 22 0:51 / /home/me/My\040Share rw,relatime - cifs //server/share rw
32 30 8:17 / /mnt/nas/usb rw - ext4 /dev/sdb1 rw
33 22 0:52 / /media/sshfs rw,nosuid,nodev - fuse.sshfs me@host:/ rw,user_id=1000
34 22 8:33 /sub /srv/bind rw - ext4 /dev/sdc1 rw
35 22 0:50 /export/sub /srv/nasbind rw - nfs4 server:/export rw
36 22 8:49 / /data rw - xfs /dev/sdd1 rw
37 36 0:61 / /data/deep rw - nfs server:/deep rw
38 22 0:62 / /weird rw - somefs none rw
40 22 8:65 / /over rw - ext4 /dev/sde1 rw
41 40 0:71 / /over/inner rw - nfs s:/x rw
42 40 0:72 / /over rw - tmpfs tmpfs rw
43 22 0:73 / /hid/b rw - nfs s:/y rw
44 22 0:74 / /hid rw - tmpfs tmpfs rw
50 22 8:81 / /run/media/me/USB\040STICK rw - vfat /dev/sdf1 rw
51 22 8:97 / /run/foo rw - ext4 /dev/sdg1 rw
)";

// Where the table's shares are seen (the ones under /over and /hid are hidden): no link
// below them may be read.
const QStringList SharesSeen { QStringLiteral("/mnt/nas"), QStringLiteral("/home/me/My Share"),
    QStringLiteral("/media/sshfs"), QStringLiteral("/srv/nasbind"), QStringLiteral("/data/deep"),
    QStringLiteral("/weird") };

// Compares whole path components: with the folder "/mnt/nas", "/mnt/nas" and "/mnt/nas/dir" are
// under it and "/mnt/nasty" is not. The folder must come without a trailing slash, as one would
// make the test look for "//".
bool under(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

}

// An id of -1 marks a line the parser has to leave out; the text columns of such a row are blank
// and are not compared.
void TestMountTable::parsesLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("mountPoint");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("source");

    // A bare literal streamed into a row is stored as QString, which suits the four text columns.
    // The line itself needs the explicit QByteArray, or its type would not match its column.
    QTest::newRow("no optional fields") << QByteArray("36 35 98:0 / /mnt rw - ext3 /dev/root rw") << 36 << "/"
                                        << "/mnt"
                                        << "ext3"
                                        << "/dev/root";
    // The number of fields before the lone "-" varies, none above and two here, so the type and
    // the source have to be counted from the separator and not from the start of the line.
    QTest::newRow("two optional fields")
        << QByteArray("36 35 98:0 /mnt1 /mnt/parent/mnt2 rw,noatime master:1 shared:7 - ext3 /dev/root rw")
        << 36 << "/mnt1"
        << "/mnt/parent/mnt2"
        << "ext3"
        << "/dev/root";
    // The doubled backslashes hand the parser the escapes as a mount table writes them, in octal:
    // 040 is 32, a blank; 011 is 9, a tab; 134 is 92, the backslash itself. The source is decoded
    // as well as the mount point.
    QTest::newRow("escaped blank, tab, backslash")
        << QByteArray("40 1 0:5 / /a\\040b\\011c\\134d rw - cifs //s/x\\040y rw") << 40 << "/"
        << "/a b\tc\\d"
        << "cifs"
        << "//s/x y";
    // The bytes c3 bc are one character in UTF-8, U+00FC, so the mount point has to be decoded as
    // UTF-8 and not byte by byte.
    QTest::newRow("UTF-8 mount point")
        << QByteArray("41 1 0:5 / /m\xc3\xbcnchen rw - tmpfs tmpfs rw") << 41 << "/"
        << "/m\u00fcnchen"
        << "tmpfs"
        << "tmpfs";
    QTest::newRow("no separator") << QByteArray("42 1 0:5 / /x rw shared:1 ext4 /dev/a rw") << -1 << ""
                                  << ""
                                  << ""
                                  << "";
    // The separator is there but only the type follows it; a line without a source is dropped
    // whole, not kept with an empty field.
    QTest::newRow("cut short") << QByteArray("43 1 0:5 / /x rw - ext4") << -1 << ""
                               << ""
                               << ""
                               << "";
    QTest::newRow("no number") << QByteArray("x 1 0:5 / /x rw - ext4 /dev/a rw") << -1 << ""
                               << ""
                               << ""
                               << "";
}

void TestMountTable::parsesLines()
{
    QFETCH(QByteArray, line);
    QFETCH(int, id);
    // Between two good lines: a line that cannot be read is left out, the others stay.
    const QByteArray text = "1 0 0:1 / / rw - ext4 /dev/a rw\n" + line + "\n2 1 0:2 / /z rw - tmpfs t rw";
    // The last line has no newline at its end and must count all the same: two mounts when the
    // middle line is dropped, three when it is read.
    const QList<MountTable::Mount> mounts = MountTable::parse(text);
    if (id < 0) {
        QCOMPARE(mounts.size(), 2);
        return;
    }
    // Has to come before the access below: QCOMPARE leaves the function when it fails, so
    // mounts[1] is not reached with too short a list. Index 1 is the tested line, as the mounts
    // keep the order of the text.
    QCOMPARE(mounts.size(), 3);
    const MountTable::Mount& mount = mounts[1];
    QCOMPARE(mount.id, id);
    // QTEST fetches the expected value from the named column of the current row, which is why only
    // the line and the id are fetched above.
    QTEST(mount.root, "root");
    QTEST(mount.mountPoint, "mountPoint");
    QTEST(mount.type, "type");
    QTEST(mount.source, "source");
}

void TestMountTable::types_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("cannotHang");
    for (const char* local : { "ext4", "xfs", "btrfs", "vfat", "exfat", "ntfs3", "iso9660", "squashfs",
             "tmpfs", "overlay", "proc", "sysfs", "devtmpfs" })
        QTest::newRow(local) << local << true;
    // Besides network and FUSE types, the list holds an empty name, "EXT4" and an unknown name:
    // whatever is not recognised exactly, letter case included, counts as able to hang.
    for (const char* remote : { "nfs", "nfs4", "cifs", "smb3", "9p", "ceph", "fuse", "fuseblk", "fuse.sshfs",
             "fuse.glusterfs", "fuse.hangfs", "autofs", "virtiofs", "davfs", "", "EXT4", "somefs" })
        QTest::newRow(remote) << remote << false;
}

void TestMountTable::types()
{
    QFETCH(QString, type);
    QTEST(MountTable::typeCannotHang(type), "cannotHang");
}

void TestMountTable::reach_data()
{
    QTest::addColumn<QString>("path");
    // Links of the test's file system: "link=target" each.
    QTest::addColumn<QStringList>("links");
    // The mount point of the file system that can hang, or empty when the path meets none.
    QTest::addColumn<QString>("hangingAt");
    // The path with its links replaced by their targets; what follows a link is kept, so
    // "/home/me/nas/file" becomes "/mnt/nas/stuff/file".
    QTest::addColumn<QString>("resolved");

    const QString local;
    auto row = [](const char* name, const char* path, const QStringList& links, const QString& hangingAt,
                   const char* resolved) {
        QTest::newRow(name) << QString::fromUtf8(path) << links << hangingAt << QString::fromUtf8(resolved);
    };
    row("root", "/", {}, local, "/");
    row("local disk", "/home/me/notes", {}, local, "/home/me/notes");
    row("tmpfs", "/tmp/x", {}, local, "/tmp/x");
    row("the kernel's", "/proc/self", {}, local, "/proc/self");
    row("the folder holding a share", "/mnt", {}, local, "/mnt");
    row("a name that starts as a share's", "/mnt/nasty", {}, local, "/mnt/nasty");
    row("a share's mount point", "/mnt/nas", {}, "/mnt/nas", "/mnt/nas");
    row("in a share", "/mnt/nas/dir/file", {}, "/mnt/nas", "/mnt/nas/dir/file");
    row("blank in the mount point", "/home/me/My Share/doc", {}, "/home/me/My Share",
        "/home/me/My Share/doc");
    row("beside a blank mount point", "/home/me/My", {}, local, "/home/me/My");
    // The disk at /mnt/nas/usb is ext4, but the way to it leads through /mnt/nas, so the outer
    // share is the one reported. The longest matching mount point alone would give the wrong
    // answer.
    row("a local disk reached through a share", "/mnt/nas/usb/x", {}, "/mnt/nas", "/mnt/nas/usb/x");
    row("FUSE", "/media/sshfs/x", {}, "/media/sshfs", "/media/sshfs/x");
    row("bind mount of a local folder", "/srv/bind/x", {}, local, "/srv/bind/x");
    row("bind mount of a share's folder", "/srv/nasbind/x", {}, "/srv/nasbind", "/srv/nasbind/x");
    row("nested: the longest mount point", "/data/deep/x", {}, "/data/deep", "/data/deep/x");
    row("nested: beside it", "/data/deeper", {}, local, "/data/deeper");
    row("unknown type", "/weird/x", {}, "/weird", "/weird/x");
    // The nfs mount at /over/inner comes before the tmpfs mounted on /over in the table, so the
    // later one covers it and the path lies in the tmpfs.
    row("a later mount over the point hides one below", "/over/inner/x", {}, local, "/over/inner/x");
    row("a later mount over a parent hides one below", "/hid/b/x", {}, local, "/hid/b/x");
    row("link from a local folder into a share", "/home/me/nas/file", { "/home/me/nas=/mnt/nas/stuff" },
        "/mnt/nas", "/mnt/nas/stuff/file");
    // A relative target starts from the folder that holds the link: two steps up from /home/me is
    // the root, then /mnt/nas, and the remaining "x" is appended.
    row("relative link into a share", "/home/me/up/x", { "/home/me/up=../../mnt/nas" }, "/mnt/nas",
        "/mnt/nas/x");
    row("link to a local disk", "/home/me/docs/x", { "/home/me/docs=/data/docs" }, local, "/data/docs/x");
    // /a leads to /b, whose target "tmp/c" is relative to the root, giving /tmp/c and with the
    // rest /tmp/c/f.
    row("chain of links", "/a/f", { "/a=/b", "/b=tmp/c" }, local, "/tmp/c/f");
    row("link with .. in its target", "/home/me/back/f", { "/home/me/back=../../data/../tmp" }, local,
        "/tmp/f");
    row("link at the end into a share", "/home/me/last", { "/home/me/last=/srv/nasbind" }, "/srv/nasbind",
        "/srv/nasbind");
    row("link inside a link's target", "/l1/x", { "/l1=/tmp/l2", "/tmp/l2=/mnt/nas/y" }, "/mnt/nas",
        "/mnt/nas/y/x");
    // The walk has to end although the links never do, and it reports no hanging file system.
    row("loop of links", "/loop/x", { "/loop=/loop2", "/loop2=/loop" }, local, "/loop/x");
}

void TestMountTable::reach()
{
    QFETCH(QString, path);
    QFETCH(QStringList, links);
    QFETCH(QString, hangingAt);

    const QList<MountTable::Mount> mounts = MountTable::parse(Table);
    QHash<QString, QString> targets;
    // Splits at the first "=" only; the second part runs to the end of the entry, so a target may
    // contain one itself.
    for (const QString& link : links)
        targets.insert(link.section(QLatin1Char('='), 0, 0), link.section(QLatin1Char('='), 1));
    QStringList read;
    const MountTable::Reach reach = MountTable::reach(mounts, path, [&](const QString& asked) {
        read.append(asked);
        // The explicit optional is needed, because a QString and nullopt have no common type for
        // the conditional. An empty answer says that the path is no link.
        return targets.contains(asked) ? std::optional<QString>(targets.value(asked)) : std::nullopt;
    });
    // Reading a link on a share could block by itself, so the right result is not enough: the
    // paths asked about are checked too, and the share's mount point counts as being on it.
    for (const QString& asked : std::as_const(read))
        for (const QString& share : SharesSeen)
            QVERIFY2(!under(asked, share), qPrintable(asked + " was looked at on a share"));
    if (hangingAt.isEmpty()) {
        QVERIFY2(reach.cannotHang(), qPrintable(reach.hanging ? reach.hanging->mountPoint : QString()));
    } else {
        // Stands before the comparison because that one dereferences hanging, which is set only
        // when something can hang.
        QVERIFY(!reach.cannotHang());
        QCOMPARE(reach.hanging->mountPoint, hangingAt);
    }
    // A loop has no final target to compare with. The tag is wrapped in a QByteArray so that its
    // text is compared and not two pointers.
    if (QByteArray(QTest::currentDataTag()) != "loop of links")
        QTEST(reach.path, "resolved");
}

void TestMountTable::drives()
{
    // The block devices seen at their mount points, not the hidden one under /over, the
    // shares, the kernel's or the system's own under /run; removable media under
    // /run/media stay, and a device mounted inside a share is one too.
    QStringList points;
    for (const MountTable::Mount& mount : MountTable::driveMounts(MountTable::parse(Table)))
        points.append(mount.mountPoint);
    // The points come in the order of the table, with the escaped blank decoded. The bind mount at
    // /srv/bind is listed although it shows only the folder /sub of its device.
    QCOMPARE(points, QStringList({ "/", "/mnt/nas/usb", "/srv/bind", "/data", "/run/media/me/USB STICK" }));
}

// No application object is created: the cases work on text and a callback and need no event loop.
QTEST_APPLESS_MAIN(TestMountTable)
#include "tst_mounttable.moc"
