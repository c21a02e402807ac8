// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <functional>
#include <optional>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

// The mounted file systems as the kernel lists them in /proc/self/mountinfo, read
// without touching any of them, and which of them can hold whoever looks at a path: a
// network share or a FUSE file system waits for a server or a process that may never
// answer, and a thread waiting there cannot be ended. Pure functions of the table's
// text, so that a table test covers them.
namespace MountTable {

struct Mount {
    int id = 0;
    int parentId = 0;
    // The folder of the mounted file system that is shown at the mount point (not "/" for
    // a bind mount of a sub-folder).
    QString root;
    QString mountPoint;
    // "ext4", "nfs4", "fuse.sshfs" ...
    QString type;
    // The device or the share: "/dev/sda1", "server:/export", "//server/share".
    QString source;
};

// The lines of a mountinfo text, the escapes of its paths ("\040" for a blank) undone;
// a line that cannot be read is left out.
QList<Mount> parse(QByteArrayView mountinfo);

// Whether a file system of this type answers from the kernel and the machine's own
// disks and memory alone: local disk file systems, file systems in memory, the kernel's
// own. Network file systems, FUSE, the automounter and unknown types can hang.
bool typeCannotHang(QStringView type);

// The mount that holds an absolute path without links or "..": followed from the root
// mount through the mounts on it, as the kernel walks the path (the longest mount point
// on the path, except that a later mount over a parent hides the mounts below it), or
// nullptr when the table has no root.
const Mount* holderOf(const QList<Mount>& mounts, const QString& path);

// The target of a symbolic link, or nothing for a path that is no link (or does not exist).
using LinkReader = std::function<std::optional<QString>(const QString& path)>;

// How far a path can be looked at without meeting a file system that can hang.
struct Reach {
    // The path with its links followed, up to the first component on a mount that can
    // hang when there is one (the rest of the path appended as written).
    QString path;
    // The mount that can hang on which the path goes on; nullopt when every component
    // lies on mounts that cannot hang.
    std::optional<Mount> hanging;
    bool cannotHang() const { return !hanging.has_value(); }
};

// Follows an absolute, clean path component by component, reading a component's link
// (with readLink) only when its mount cannot hang; stops at the first component whose
// mount can. A path on a local disk may be a link into a share: then the share decides.
Reach reach(const QList<Mount>& mounts, const QString& path, const LinkReader& readLink);

// The mounts a user would recognise as drives, as the drive box lists them: "/" and the
// mounted block devices ("/dev/..."), without the system's own mounts under /proc, /sys,
// /dev and /run (removable media under /run/media stay), each mount point once. Shares
// have no block device, so they are not among them.
QList<Mount> driveMounts(const QList<Mount>& mounts);

}
