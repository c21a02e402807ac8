// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/linux/MountTable.h"

#include <QFile>
#include <QSet>
#include <QStringList>

namespace MountTable {

namespace {

// The kernel writes a blank, a tab, a line feed and a backslash in a path as "\ooo".
QString unescaped(QByteArrayView field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3'
            && field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            bytes.append(char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
            i += 3;
            continue;
        }
        bytes.append(c);
    }
    return QFile::decodeName(bytes);
}

bool holds(const QString& mountPoint, const QString& path)
{
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == mountPoint
        || (path.startsWith(mountPoint) && path.at(mountPoint.size()) == QLatin1Char('/'));
}

// The mount with the longest mount point that holds the path, the later of two at the
// same point: for a table whose mounts do not lead back to a root.
const Mount* longestHolder(const QList<Mount>& mounts, const QString& path)
{
    const Mount* best = nullptr;
    for (const Mount& mount : mounts)
        if (holds(mount.mountPoint, path) && (!best || mount.mountPoint.size() >= best->mountPoint.size()))
            best = &mount;
    return best;
}

QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString joined(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// As the kernel's limit on links followed in one path walk.
constexpr int MaxLinks = 40;

}

QList<Mount> parse(QByteArrayView mountinfo)
{
    QList<Mount> mounts;
    qsizetype start = 0;
    while (start < mountinfo.size()) {
        qsizetype end = mountinfo.indexOf('\n', start);
        if (end < 0)
            end = mountinfo.size();
        const QByteArrayView line = mountinfo.sliced(start, end - start);
        start = end + 1;

        QList<QByteArrayView> fields;
        qsizetype from = 0;
        while (from < line.size()) {
            qsizetype blank = line.indexOf(' ', from);
            if (blank < 0)
                blank = line.size();
            if (blank > from)
                fields.append(line.sliced(from, blank - from));
            from = blank + 1;
        }
        // ID, parent ID, device, root, mount point, options, optional fields ending in
        // "-", then type, source and the file system's options.
        qsizetype separator = -1;
        for (qsizetype i = 6; i < fields.size(); ++i)
            if (fields[i] == "-") {
                separator = i;
                break;
            }
        if (separator < 0 || separator + 2 >= fields.size())
            continue;
        bool idRead = false;
        bool parentRead = false;
        Mount mount;
        mount.id = fields[0].toInt(&idRead);
        mount.parentId = fields[1].toInt(&parentRead);
        if (!idRead || !parentRead)
            continue;
        mount.root = unescaped(fields[3]);
        mount.mountPoint = unescaped(fields[4]);
        mount.type = unescaped(fields[separator + 1]);
        mount.source = unescaped(fields[separator + 2]);
        if (!mount.mountPoint.startsWith(QLatin1Char('/')))
            continue;
        mounts.append(mount);
    }
    return mounts;
}

bool typeCannotHang(QStringView type)
{
    // Disk file systems of the kernel, on the machine's own block devices; a disk that
    // stops answering is a fault of the machine, not a server gone away.
    // In memory: tmpfs, ramfs and the kernel's own file systems. overlay joins folders
    // of other mounts: the roots of containers and live systems, on local disks in
    // practice (its layers are often named in another mount namespace, so they cannot
    // be looked up here).
    // Not here, so they count as able to hang: nfs, nfs4, cifs, smb3, 9p, ceph, afs,
    // virtiofs and the other shares of a server or a host; fuse, fuseblk and every
    // fuse.* (sshfs, glusterfs, davfs2, ntfs-3g ...), answered by a process that may
    // stop; autofs, whose folders mount a share when looked at; and every type not named.
    static const QSet<QString> local { // Disks.
        QStringLiteral("ext2"), QStringLiteral("ext3"), QStringLiteral("ext4"), QStringLiteral("xfs"),
        QStringLiteral("btrfs"), QStringLiteral("f2fs"), QStringLiteral("jfs"), QStringLiteral("reiserfs"),
        QStringLiteral("nilfs2"), QStringLiteral("bcachefs"), QStringLiteral("zfs"), QStringLiteral("vfat"),
        QStringLiteral("msdos"), QStringLiteral("exfat"), QStringLiteral("ntfs"), QStringLiteral("ntfs3"),
        QStringLiteral("hfs"), QStringLiteral("hfsplus"), QStringLiteral("udf"), QStringLiteral("iso9660"),
        QStringLiteral("squashfs"), QStringLiteral("erofs"), QStringLiteral("cramfs"),
        QStringLiteral("romfs"), QStringLiteral("minix"), QStringLiteral("ufs"),
        // Memory and unions of local folders.
        QStringLiteral("tmpfs"), QStringLiteral("ramfs"), QStringLiteral("rootfs"), QStringLiteral("overlay"),
        // The kernel's own.
        QStringLiteral("proc"), QStringLiteral("sysfs"), QStringLiteral("devtmpfs"), QStringLiteral("devpts"),
        QStringLiteral("cgroup"), QStringLiteral("cgroup2"), QStringLiteral("securityfs"),
        QStringLiteral("debugfs"), QStringLiteral("tracefs"), QStringLiteral("configfs"),
        QStringLiteral("mqueue"), QStringLiteral("hugetlbfs"), QStringLiteral("bpf"),
        QStringLiteral("pstore"), QStringLiteral("efivarfs"), QStringLiteral("binfmt_misc"),
        QStringLiteral("fusectl"), QStringLiteral("nsfs"), QStringLiteral("selinuxfs"),
        QStringLiteral("rpc_pipefs")
    };
    return local.contains(type.toString());
}

const Mount* holderOf(const QList<Mount>& mounts, const QString& path)
{
    QSet<int> ids;
    for (const Mount& mount : mounts)
        ids.insert(mount.id);
    // The root mount: at "/", on a mount outside this table (or on itself).
    const Mount* current = nullptr;
    for (const Mount& mount : mounts)
        if (mount.mountPoint == QLatin1String("/")
            && (!ids.contains(mount.parentId) || mount.parentId == mount.id))
            current = &mount;
    if (!current)
        return longestHolder(mounts, path);
    // Down the mounts on the current one that hold the path: of two on it, the one
    // nearer the root was mounted later and hides the other; a mount over the same
    // point has the one below as its parent.
    for (qsizetype steps = 0; steps <= mounts.size(); ++steps) {
        const Mount* next = nullptr;
        for (const Mount& mount : mounts) {
            if (mount.parentId != current->id || mount.id == current->id || !holds(mount.mountPoint, path))
                continue;
            if (!next || mount.mountPoint.size() <= next->mountPoint.size())
                next = &mount;
        }
        if (!next)
            return current;
        current = next;
    }
    return current;
}

Reach reach(const QList<Mount>& mounts, const QString& path, const LinkReader& readLink)
{
    QStringList pending = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    auto hangingAt = [&pending](const QString& at, const Mount* holder) {
        QString rest = at;
        for (const QString& part : std::as_const(pending))
            rest = joined(rest, part);
        return Reach { rest, holder ? *holder : Mount() };
    };
    QString resolved = QStringLiteral("/");
    const Mount* rootHolder = holderOf(mounts, resolved);
    if (!rootHolder || !typeCannotHang(rootHolder->type))
        return hangingAt(resolved, rootHolder);
    int links = 0;
    while (!pending.isEmpty()) {
        const QString part = pending.takeFirst();
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // Nothing on the way so far is a link, so the parent is the one written.
            resolved = parentOf(resolved);
            continue;
        }
        const QString candidate = joined(resolved, part);
        const Mount* holder = holderOf(mounts, candidate);
        if (!holder || !typeCannotHang(holder->type))
            return hangingAt(candidate, holder);
        // Beyond the limit the kernel gives up the walk too, without looking further.
        const std::optional<QString> target = links < MaxLinks ? readLink(candidate) : std::nullopt;
        if (!target || target->isEmpty()) {
            resolved = candidate;
            continue;
        }
        ++links;
        if (target->startsWith(QLatin1Char('/')))
            resolved = QStringLiteral("/");
        pending = target->split(QLatin1Char('/'), Qt::SkipEmptyParts) + pending;
    }
    return { resolved, std::nullopt };
}

QList<Mount> driveMounts(const QList<Mount>& mounts)
{
    auto underSystemMount = [](const QString& root) {
        // Removable media mounted by the desktop live under /run/media.
        if (root.startsWith(QLatin1String("/run/media/")))
            return false;
        for (const char* system : { "/proc", "/sys", "/dev", "/run" })
            if (holds(QLatin1String(system), root))
                return true;
        return false;
    };
    QList<Mount> drives;
    QSet<QString> seen;
    for (const Mount& mount : mounts) {
        if (!mount.source.startsWith(QLatin1String("/dev/")) || underSystemMount(mount.mountPoint))
            continue;
        // The one seen at the mount point: the last mounted there.
        if (holderOf(mounts, mount.mountPoint) != &mount || seen.contains(mount.mountPoint))
            continue;
        seen.insert(mount.mountPoint);
        drives.append(mount);
    }
    return drives;
}

}
