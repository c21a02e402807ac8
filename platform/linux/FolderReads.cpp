// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/linux/FolderReads.h"

#include "platform/linux/MountTable.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSet>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using MountTable::Mount;

// ---- The mounts ------------------------------------------------------------------------

struct Mounts {
    QList<Mount> table;
    // False when the table could not be read: then every path counts as able to hang.
    bool known = false;
};

Mounts currentMounts()
{
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return { MountTable::parse(file.readAll()), true };
}

std::optional<QString> linkTarget(const QString& path)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
    if (length <= 0)
        return std::nullopt;
    return QFile::decodeName(QByteArray(target, length));
}

MountTable::Reach reachOf(const Mounts& mounts, const QString& path)
{
    if (!mounts.known)
        return { path, Mount() };
    return MountTable::reach(mounts.table, path, linkTarget);
}

int mountId(const MountTable::Reach& reach)
{
    return reach.hanging ? reach.hanging->id : 0;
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

// ---- Children left behind --------------------------------------------------------------

struct LeftBehind {
    pid_t pid = 0;
    // The mounts it may be waiting on.
    QList<int> mounts;
};

std::mutex& leftBehindLock()
{
    static std::mutex lock;
    return lock;
}

QList<LeftBehind>& leftBehind()
{
    static QList<LeftBehind> children;
    return children;
}

void leaveBehind(pid_t pid, const QList<int>& mounts)
{
    const std::lock_guard<std::mutex> locked(leftBehindLock());
    leftBehind().append({ pid, mounts });
}

// Whether a child left behind still waits on the mount (one that has ended is reaped).
bool notAnswering(int mount)
{
    const std::lock_guard<std::mutex> locked(leftBehindLock());
    leftBehind().removeIf(
        [](const LeftBehind& child) { return ::waitpid(child.pid, nullptr, WNOHANG) != 0; });
    if (mount <= 0)
        return false;
    return std::any_of(leftBehind().cbegin(), leftBehind().cend(),
        [mount](const LeftBehind& child) { return child.mounts.contains(mount); });
}

// ---- What a child writes -----------------------------------------------------------------
// Written by the child of a threaded process: system calls only, no memory taken.

void writeAll(int fd, const void* data, size_t size)
{
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, at, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            ::_exit(1);
        }
        at += written;
        size -= size_t(written);
    }
}

// Buffered writes to the pipe.
class PipeSink {
public:
    explicit PipeSink(int fd)
        : m_fd(fd)
    {
    }
    ~PipeSink() { flush(); }
    void put(const void* data, size_t size)
    {
        if (m_used + size > sizeof m_buffer)
            flush();
        if (size > sizeof m_buffer) {
            writeAll(m_fd, data, size);
            return;
        }
        std::memcpy(m_buffer + m_used, data, size);
        m_used += size;
    }
    void flush()
    {
        writeAll(m_fd, m_buffer, m_used);
        m_used = 0;
    }

private:
    int m_fd;
    size_t m_used = 0;
    char m_buffer[16384];
};

// The same records kept in place.
class ArraySink {
public:
    explicit ArraySink(QByteArray& bytes)
        : m_bytes(bytes)
    {
    }
    void put(const void* data, size_t size)
    {
        m_bytes.append(static_cast<const char*>(data), qsizetype(size));
    }

private:
    QByteArray& m_bytes;
};

char kindOf(const struct stat& info)
{
    return S_ISDIR(info.st_mode) ? 'd' : S_ISREG(info.st_mode) ? 'f' : 'o';
}

// Calls visit with each entry of the open folder dir but "." and "..", read with getdents64:
// no allocation, so the child of a threaded process may call it too.
template <typename Visit> void forEachEntry(int dir, Visit visit)
{
    alignas(struct dirent64) char buffer[32768];
    for (;;) {
        const ssize_t length = ::getdents64(dir, buffer, sizeof buffer);
        if (length <= 0)
            return;
        for (ssize_t at = 0; at < length;) {
            const auto* found = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += found->d_reclen;
            if (std::strcmp(found->d_name, ".") != 0 && std::strcmp(found->d_name, "..") != 0)
                visit(found);
        }
    }
}

// A listing: the error of opening the folder (0 when it opened), then per entry its kind
// ('d', 'f' or 'o'), links followed, and its name ending in a zero byte. With names
// (zero-ended, one after the other), those entries only.
void writeListing(PipeSink& out, const char* folder, const char* names, size_t namesSize)
{
    const int dir = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int32_t error = dir < 0 ? errno : 0;
    out.put(&error, sizeof error);
    if (dir < 0)
        return;
    auto entry = [&out, dir](const char* name) {
        struct stat info { };
        const char kind = ::fstatat(dir, name, &info, 0) == 0 ? kindOf(info) : 'o';
        out.put(&kind, 1);
        out.put(name, std::strlen(name) + 1);
    };
    if (names) {
        for (size_t at = 0; at < namesSize; at += std::strlen(names + at) + 1)
            entry(names + at);
        return;
    }
    forEachEntry(dir, [&entry](const struct dirent64* found) { entry(found->d_name); });
}

// Files: per file the error that ends the list (0 for one that is read) and its size,
// then, for one that is read, the bytes of its ranges in pieces (a length, then the
// bytes), ending with a piece of length 0. File i has the ranges[at[i]] to ranges[at[i + 1]].
struct FileHeader {
    int32_t error;
    int64_t size;
};

template <typename Sink>
void writeFiles(Sink& out, const char* const* paths, size_t count, const FileRange* ranges, const size_t* at)
{
    for (size_t i = 0; i < count; ++i) {
        // Without waiting at a FIFO; a regular file ignores O_NONBLOCK.
        const int fd = ::open(paths[i], O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        struct stat info { };
        FileHeader header { 0, 0 };
        if (fd < 0 || ::fstat(fd, &info) != 0)
            header.error = errno;
        else if (!S_ISREG(info.st_mode))
            header.error = EINVAL;
        else
            header.size = info.st_size;
        out.put(&header, sizeof header);
        if (header.error != 0) {
            if (fd >= 0)
                ::close(fd);
            return;
        }
        char buffer[65536];
        for (size_t r = at[i]; r < at[i + 1]; ++r) {
            off_t offset = off_t(ranges[r].offset);
            qint64 left = ranges[r].length;
            while (left > 0) {
                const ssize_t length
                    = ::pread(fd, buffer, size_t(std::min<qint64>(left, sizeof buffer)), offset);
                if (length < 0 && errno == EINTR)
                    continue;
                if (length <= 0)
                    break;
                const int32_t piece = int32_t(length);
                out.put(&piece, sizeof piece);
                out.put(buffer, size_t(length));
                left -= length;
                offset += length;
            }
        }
        const int32_t end = 0;
        out.put(&end, sizeof end);
        ::close(fd);
    }
}

// ---- Reading back ----------------------------------------------------------------------

class Reader {
public:
    explicit Reader(const QByteArray& bytes)
        : m_bytes(bytes)
    {
    }
    template <typename T> bool take(T* value)
    {
        if (m_at + qsizetype(sizeof(T)) > m_bytes.size())
            return false;
        std::memcpy(value, m_bytes.constData() + m_at, sizeof(T));
        m_at += qsizetype(sizeof(T));
        return true;
    }
    bool take(qsizetype length, QByteArray* value)
    {
        if (length < 0 || m_at + length > m_bytes.size())
            return false;
        value->append(m_bytes.constData() + m_at, length);
        m_at += length;
        return true;
    }
    bool takeName(QString* name)
    {
        const qsizetype end = m_bytes.indexOf('\0', m_at);
        if (end < 0)
            return false;
        *name = QFile::decodeName(m_bytes.mid(m_at, end - m_at));
        m_at = end + 1;
        return true;
    }
    bool atEnd() const { return m_at >= m_bytes.size(); }

private:
    const QByteArray& m_bytes;
    qsizetype m_at = 0;
};

FolderEntry::Kind kindFromCode(char code)
{
    return code == 'd' ? FolderEntry::Kind::Directory
        : code == 'f'  ? FolderEntry::Kind::File
                       : FolderEntry::Kind::Other;
}

FolderEntry entryNamed(const QString& name, FolderEntry::Kind kind)
{
    return { name, kind, name.startsWith(QLatin1Char('.')) };
}

// The entries of a listing's records; false when they are cut short.
bool readListing(const QByteArray& bytes, FolderListing* listing)
{
    Reader reader(bytes);
    int32_t error = 0;
    if (!reader.take(&error))
        return false;
    if (error != 0) {
        listing->outcome = FolderListing::Outcome::Failed;
        listing->error = error;
        return true;
    }
    while (!reader.atEnd()) {
        char kind = 0;
        QString name;
        if (!reader.take(&kind) || !reader.takeName(&name))
            return false;
        listing->entries.append(entryNamed(name, kindFromCode(kind)));
    }
    return true;
}

std::optional<QList<FileContents>> readFiles(const QByteArray& bytes, qsizetype count)
{
    Reader reader(bytes);
    QList<FileContents> files;
    while (files.size() < count) {
        FileHeader header {};
        if (!reader.take(&header))
            return std::nullopt;
        if (header.error != 0)
            break;
        FileContents file;
        file.size = header.size;
        for (;;) {
            int32_t piece = 0;
            if (!reader.take(&piece) || !reader.take(piece, &file.bytes))
                return std::nullopt;
            if (piece == 0)
                break;
        }
        files.append(file);
    }
    return files;
}

// ---- The child ---------------------------------------------------------------------------

long long monotonicMsecs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// Reads what the child writes to fd until it has ended (the end of the pipe), at most
// msecs; false when it has not ended by then or wrote more than maxOutput bytes.
bool awaitOutput(int fd, QByteArray* bytes, qint64 maxOutput, int msecs)
{
    bool ended = false;
    bool tooMuch = false;
    auto drain = [&] {
        char buffer[65536];
        while (!ended && !tooMuch) {
            const ssize_t length = ::read(fd, buffer, sizeof buffer);
            if (length > 0) {
                bytes->append(buffer, length);
                tooMuch = bytes->size() > maxOutput;
            } else if (length == 0 || errno != EINTR) {
                ended = length == 0 || errno != EAGAIN;
                return;
            }
        }
    };
    drain();
    QCoreApplication* application = QCoreApplication::instance();
    if (!ended && !tooMuch && application && QThread::currentThread() == application->thread()) {
        // The event loop goes on, without user input: the clock ticks, windows are drawn,
        // and the start minute may come and end the application meanwhile (then exec
        // returns, at once if it is ending already).
        QEventLoop loop;
        QSocketNotifier readable(fd, QSocketNotifier::Read);
        QObject::connect(&readable, &QSocketNotifier::activated, &loop, [&] {
            drain();
            if (ended || tooMuch)
                loop.quit();
        });
        QTimer limit;
        limit.setSingleShot(true);
        limit.setTimerType(Qt::PreciseTimer);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(msecs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    } else {
        const long long deadline = monotonicMsecs() + msecs;
        while (!ended && !tooMuch) {
            const long long left = deadline - monotonicMsecs();
            if (left <= 0)
                break;
            pollfd readable { fd, POLLIN, 0 };
            const int ready = ::poll(&readable, 1, int(left));
            if (ready < 0 && errno != EINTR)
                break;
            if (ready > 0)
                drain();
        }
    }
    drain();
    return ended && !tooMuch;
}

// Runs work(fd) in a child process that writes what it finds to fd and ends; gives what
// it wrote, or nothing when it has not ended within msecs. One that has not is killed and
// left behind, noted as waiting on the mounts given.
template <typename Work>
std::optional<QByteArray> fromChild(const Work& work, qint64 maxOutput, int msecs, const QList<int>& mounts)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        // The pipe becomes its only open file, not even standard output kept: a child
        // left waiting must not hold Solvane's locks, its display or a reader of its output.
        if (fds[1] != 0)
            ::dup2(fds[1], 0);
        ::close_range(1, ~0U, 0);
        work(0);
        ::_exit(0);
    }
    ::close(fds[1]);
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    QByteArray bytes;
    const bool answered = awaitOutput(fds[0], &bytes, maxOutput, msecs);
    ::close(fds[0]);
    if (answered) {
        // It has closed the pipe by ending.
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) { }
        return bytes;
    }
    ::kill(child, SIGKILL);
    leaveBehind(child, mounts);
    return std::nullopt;
}

// The most a listing may take: some million names.
constexpr qint64 MaxListingBytes = 64 * 1024 * 1024;

FolderListing noAnswer()
{
    FolderListing listing;
    listing.outcome = FolderListing::Outcome::NoAnswer;
    return listing;
}

// Lists the folder (or only the entries named) in a child.
FolderListing listInChild(
    const QString& folder, const QStringList& names, int msecs, const QList<int>& mounts)
{
    const QByteArray nativeFolder = QFile::encodeName(folder);
    QByteArray nativeNames;
    for (const QString& name : names)
        nativeNames += QFile::encodeName(name) + '\0';
    const char* namesData = names.isEmpty() ? nullptr : nativeNames.constData();
    const size_t namesSize = size_t(nativeNames.size());
    const auto work = [&](int fd) {
        PipeSink out(fd);
        writeListing(out, nativeFolder.constData(), namesData, namesSize);
    };
    const std::optional<QByteArray> bytes = fromChild(work, MaxListingBytes, msecs, mounts);
    FolderListing listing;
    if (!bytes || !readListing(*bytes, &listing))
        return noAnswer();
    return listing;
}

// Lists a folder whose path, links followed, lies on mounts that cannot hang. Its
// entries are taken as the folder tells them, without a look at a mount point of a
// file system that can hang (a folder, as it is seen from here) or at a link that leads
// onto one (asked of a child, and left out when that does not answer).
FolderListing listInPlace(const QString& folder, const Mounts& mounts, int msecs)
{
    FolderListing listing;
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        listing.outcome = FolderListing::Outcome::Failed;
        listing.error = errno;
        return listing;
    }
    QSet<QString> mountedHere;
    for (const Mount& mount : mounts.table)
        if (mount.mountPoint != folder && parentOf(mount.mountPoint) == folder)
            mountedHere.insert(mount.mountPoint.mid(mount.mountPoint.lastIndexOf(QLatin1Char('/')) + 1));

    auto followed = [dir](const char* name) {
        struct stat info { };
        return ::fstatat(dir, name, &info, 0) == 0 ? kindFromCode(kindOf(info)) : FolderEntry::Kind::Other;
    };
    QStringList asked;
    QList<int> askedMounts;
    forEachEntry(dir, [&](const struct dirent64* found) {
        const QString name = QFile::decodeName(found->d_name);
        const QString path = joined(folder, name);
        if (mountedHere.contains(name)) {
            const Mount* holder = MountTable::holderOf(mounts.table, path);
            if (holder && holder->mountPoint == path) {
                listing.entries.append(entryNamed(name,
                    MountTable::typeCannotHang(holder->type) ? followed(found->d_name)
                                                             : FolderEntry::Kind::Directory));
                return;
            }
        }
        unsigned char type = found->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info { };
            if (::fstatat(dir, found->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISLNK(info.st_mode) ? DT_LNK
                    : S_ISDIR(info.st_mode)  ? DT_DIR
                    : S_ISREG(info.st_mode)  ? DT_REG
                                             : DT_FIFO;
        }
        if (type == DT_DIR) {
            listing.entries.append(entryNamed(name, FolderEntry::Kind::Directory));
        } else if (type == DT_REG) {
            listing.entries.append(entryNamed(name, FolderEntry::Kind::File));
        } else if (type != DT_LNK) {
            listing.entries.append(entryNamed(name, FolderEntry::Kind::Other));
        } else {
            const MountTable::Reach reach = reachOf(mounts, path);
            if (reach.cannotHang()) {
                listing.entries.append(entryNamed(name, followed(found->d_name)));
            } else if (!notAnswering(mountId(reach))) {
                asked.append(name);
                askedMounts.append(mountId(reach));
            }
        }
    });
    ::close(dir);
    if (!asked.isEmpty()) {
        const FolderListing answered = listInChild(folder, asked, msecs, askedMounts);
        if (answered.outcome == FolderListing::Outcome::Read)
            listing.entries += answered.entries;
    }
    return listing;
}

// How many bytes the files may take: each one's header and end, and each range's bytes
// in pieces of at most 64 KiB.
qint64 maxFilesOutput(qsizetype count, const std::vector<FileRange>& ranges)
{
    qint64 most = count * qint64(sizeof(FileHeader) + sizeof(int32_t));
    for (const FileRange& range : ranges)
        most += range.length + (range.length / 65536 + 1) * qint64(sizeof(int32_t));
    return most;
}

}

bool pathCannotHang(const QString& path)
{
    return reachOf(currentMounts(), path).cannotHang();
}

FolderListing listFolder(const QString& directory, int msecs, ReadPlace place)
{
    const Mounts mounts = currentMounts();
    const MountTable::Reach reach = reachOf(mounts, directory);
    if (place == ReadPlace::Safest) {
        if (reach.cannotHang())
            return listInPlace(reach.path, mounts, msecs);
        if (notAnswering(mountId(reach)))
            return noAnswer();
    }
    return listInChild(directory, {}, msecs, { mountId(reach) });
}

std::optional<QList<FileContents>> readRegularFiles(
    const QStringList& paths, qint64 maxBytes, int msecs, ReadPlace place)
{
    return readFileRanges(paths, QList<QList<FileRange>>(paths.size(), { { 0, maxBytes } }), msecs, place);
}

std::optional<QList<FileContents>> readFileRanges(
    const QStringList& paths, const QList<QList<FileRange>>& ranges, int msecs, ReadPlace place)
{
    const Mounts mounts = currentMounts();
    bool inPlace = place == ReadPlace::Safest;
    QList<int> hanging;
    for (const QString& path : paths) {
        // A relative path is taken from the current directory, which has no links in it;
        // ".." after a link is followed as the kernel does, so the path is not cleaned.
        const QString absolute = path.startsWith(QLatin1Char('/')) ? path : joined(QDir::currentPath(), path);
        const MountTable::Reach reach = reachOf(mounts, absolute);
        if (!reach.cannotHang()) {
            inPlace = false;
            hanging.append(mountId(reach));
        }
    }
    if (place == ReadPlace::Safest
        && std::any_of(hanging.cbegin(), hanging.cend(), [](int mount) { return notAnswering(mount); }))
        return std::nullopt;

    QList<QByteArray> encoded;
    for (const QString& path : paths)
        encoded.append(QFile::encodeName(path));
    std::vector<const char*> names;
    for (const QByteArray& name : std::as_const(encoded))
        names.push_back(name.constData());
    // Flat, for the child: the ranges one after the other, and where each file's begin.
    std::vector<FileRange> flat;
    std::vector<size_t> at { 0 };
    for (qsizetype i = 0; i < paths.size(); ++i) {
        for (const FileRange& range : ranges.value(i))
            if (range.offset >= 0 && range.length > 0)
                flat.push_back(range);
        at.push_back(flat.size());
    }
    if (inPlace) {
        QByteArray bytes;
        ArraySink out(bytes);
        writeFiles(out, names.data(), names.size(), flat.data(), at.data());
        return readFiles(bytes, paths.size());
    }
    const auto work = [&](int fd) {
        PipeSink out(fd);
        writeFiles(out, names.data(), names.size(), flat.data(), at.data());
    };
    const std::optional<QByteArray> bytes
        = fromChild(work, maxFilesOutput(paths.size(), flat), msecs, hanging);
    if (!bytes)
        return std::nullopt;
    return readFiles(*bytes, paths.size());
}
