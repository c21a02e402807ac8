// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/store/RegIniFile.h"

#include "platform/Errors.h"
#include "platform/linux/StoreFileFaults.h"
#include "platform/store/IniText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <initializer_list>
#include <memory>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The store as a file: $XDG_CONFIG_HOME/<name> (~/.config/<name> when the variable is
// unset), the lines of IniText. Every read sees the file as it is now, yet the file is
// parsed again only when its stat shows a change; every write replaces the file whole
// under a lock, and is on disk when the call returns.

namespace {

StoreFileFaults::Hook faultHook = nullptr;
StoreFileFaults::Replace replaceHook = nullptr;
StoreFileFaults::Clock clockHook = nullptr;
quint64 parseCount = 0;

enum class Fault { None, Fail, Skip };

// What the test seam makes of this operation; errno is set when it fails it.
Fault faultOf(const char* operation)
{
    if (!faultHook)
        return Fault::None;
    const int answer = faultHook(operation);
    if (answer == StoreFileFaults::Skip)
        return Fault::Skip;
    if (answer <= 0)
        return Fault::None;
    errno = answer;
    return Fault::Fail;
}

// True, with errno set, when the test seam fails this operation.
bool faulted(const char* operation)
{
    return faultOf(operation) == Fault::Fail;
}

// A settings file is a few hundred bytes; anything far larger is not one we wrote and
// is not read into memory (the README names the limit).
constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

// A temporary file this old belongs to no writer still at work, whoever its owner is.
constexpr time_t StaleTemporarySeconds = 10 * 60;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    // Closes and reports whether the close succeeded (it may report a late write error).
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        if (faulted("temporary close")) {
            ::close(fd);
            return false;
        }
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// `what` names the operation for the test seam.
int openRetrying(const char* what, const QByteArray& path, int flags, mode_t mode = 0)
{
    if (faulted(what))
        return -1;
    int fd;
    do
        fd = ::open(path.constData(), flags | O_CLOEXEC | O_NOCTTY, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// $HOME, or the user database's home directory when HOME is unset or empty (a service or
// a stripped environment); empty when neither knows one.
QString homeDirectory()
{
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(home);
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(suggested > 0 ? suggested : 16384));
    passwd entry {};
    passwd* found = nullptr;
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE
        && buffer.size() < 1024 * 1024)
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_dir || !QDir::isAbsolutePath(QFile::decodeName(found->pw_dir)))
        return QString();
    return QDir::cleanPath(QFile::decodeName(found->pw_dir));
}

// Empty when there is no home directory to put it in.
QString configDirectory()
{
    // Relative or empty values are ignored, as the base directory convention requires.
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return QDir::cleanPath(configured);
    const QString home = homeDirectory();
    return home.isEmpty() ? QString() : home + QLatin1String("/.config");
}

// Creates the directory and its missing parents, private to the user.
bool makeDirectories(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (faulted("directory stat"))
        return false;
    if (::stat(native.constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const QString parent = QFileInfo(path).path();
    if (parent != path && !makeDirectories(parent))
        return false;
    if (faulted("directory mkdir"))
        return false;
    return ::mkdir(native.constData(), 0700) == 0 || errno == EEXIST;
}

enum class ReadResult { Ok, Same, Missing, Failed };

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Reads up to `size` bytes at the descriptor's offset into `into`; the count read, -1 on an error.
qsizetype readSome(int fd, char* into, qsizetype size)
{
    for (;;) {
        const ssize_t n = faulted("read") ? -1 : ::read(fd, into, size_t(size));
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// Whether the rest of the file, from the descriptor's offset, is `expected`; reads it in
// small pieces, so that checking a large file against the kept text needs no second copy.
// -1 on a read error.
int restIs(int fd, QByteArrayView expected)
{
    char buffer[64 * 1024];
    qsizetype done = 0;
    for (;;) {
        const qsizetype n = readSome(fd, buffer, sizeof buffer);
        if (n < 0)
            return -1;
        if (n == 0)
            return done == expected.size();
        if (n > expected.size() - done || std::memcmp(buffer, expected.data() + done, size_t(n)) != 0)
            return 0;
        done += n;
    }
}

// Reads the file whole; `st` receives its fstat, taken before the read. Same, with
// nothing read into `bytes`, when the file holds `expected`. `why` says why it is Failed.
ReadResult readFile(
    const QByteArray& path, QByteArray& bytes, struct stat& st, const QByteArray* expected, QString& why)
{
    bytes.clear();
    // Non-blocking, so that a FIFO put in the file's place cannot hang the reader.
    const FileDescriptor fd(openRetrying("read open", path, O_RDONLY | O_NONBLOCK));
    if (!fd.isValid()) {
        if (errno == ENOENT || errno == ENOTDIR)
            return ReadResult::Missing;
        why = errorText(errno);
        return ReadResult::Failed;
    }
    if (faulted("read fstat") || ::fstat(fd.get(), &st) != 0) {
        why = errorText(errno);
        return ReadResult::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        why = QStringLiteral("it is not a regular file");
        return ReadResult::Failed;
    }
    const QString tooLarge = QStringLiteral("it is larger than %1 MiB").arg(MaxFileSize / (1024 * 1024));
    if (st.st_size > MaxFileSize) {
        why = tooLarge;
        return ReadResult::Failed;
    }

    if (expected && st.st_size == expected->size()) {
        switch (restIs(fd.get(), *expected)) {
        case 1:
            return ReadResult::Same;
        case 0:
            break;
        default:
            why = errorText(errno);
            return ReadResult::Failed;
        }
        if (faulted("read lseek") || ::lseek(fd.get(), 0, SEEK_SET) != 0) {
            why = errorText(errno);
            return ReadResult::Failed;
        }
    }

    bytes.resize(qsizetype(st.st_size) + 1);
    qsizetype size = 0;
    for (;;) {
        if (size == bytes.size()) {
            if (size > MaxFileSize) {
                why = tooLarge;
                return ReadResult::Failed;
            }
            bytes.resize(qMin<qsizetype>(size * 2, MaxFileSize + 1));
        }
        const qsizetype n = readSome(fd.get(), bytes.data() + size, bytes.size() - size);
        if (n < 0) {
            why = errorText(errno);
            return ReadResult::Failed;
        }
        if (n == 0)
            break;
        size += n;
    }
    if (size > MaxFileSize) {
        why = tooLarge;
        return ReadResult::Failed;
    }
    bytes.truncate(size);
    return ReadResult::Ok;
}

bool writeAll(int fd, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n
            = faulted("temporary write") ? -1 : ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

QByteArray temporaryPrefix(const QByteArray& baseName)
{
    return '.' + baseName + '.';
}

constexpr QByteArrayView TemporarySuffix = ".tmp";

// Removes temporary files that writers killed between creating and renaming them left
// behind: those whose owner process is gone, and any that is old. Called with the lock
// held, so no well-behaved writer is using one.
void removeStaleTemporaries(const QByteArray& directory, const QByteArray& baseName)
{
    DIR* dir = faulted("cleanup opendir") ? nullptr : ::opendir(directory.constData());
    if (!dir)
        return;
    const QByteArray prefix = temporaryPrefix(baseName);
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (!name.startsWith(prefix) || !name.endsWith(TemporarySuffix))
            continue;
        const QByteArrayView middle
            = name.sliced(prefix.size(), name.size() - prefix.size() - TemporarySuffix.size());
        const qsizetype dot = middle.indexOf('.');
        bool isNumber = false;
        const qlonglong pid = dot > 0 ? middle.first(dot).toLongLong(&isNumber) : 0;
        if (!isNumber || pid <= 0)
            continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        const bool ownerGone = pid > INT_MAX || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH);
        const bool old = now - st.st_mtime > StaleTemporarySeconds;
        if (ownerGone || old)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// Gives the file the owner and group of `like`, where that differs from this process's
// and the process may (root writing a user's store); the group alone where only it may.
void takeOwner(int fd, const struct stat& like, const char* what)
{
    if ((like.st_uid == ::geteuid() && like.st_gid == ::getegid()) || faulted(what))
        return;
    if (::fchown(fd, like.st_uid, like.st_gid) != 0 && like.st_uid != ::geteuid())
        (void)!::fchown(fd, uid_t(-1), like.st_gid);
}

// Writes the bytes to a fresh temporary file beside the target, makes them durable and
// renames the file over the target, so the target holds either its old or its new bytes.
// The new file gets the owner, group and mode of `old`, the stat of the file it replaces;
// it is created with that mode, so it never lets anyone read more than the old one did.
// Without `old` (there was no file), it gets the default permissions. The new content is
// the pieces one after the other.
bool replaceFile(const QString& target, std::initializer_list<QByteArrayView> pieces, const struct stat* old)
{
    if (replaceHook) {
        QByteArray bytes;
        for (const QByteArrayView piece : pieces)
            bytes += piece;
        return replaceHook(target, bytes);
    }
    const QFileInfo info(target);
    const QByteArray directory = QFile::encodeName(info.path());
    const QByteArray baseName = QFile::encodeName(info.fileName());
    removeStaleTemporaries(directory, baseName);

    QByteArray temporary;
    int created = -1;
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = directory + '/' + temporaryPrefix(baseName) + QByteArray::number(::getpid()) + '.'
            + QByteArray::number(QRandomGenerator::global()->generate(), 16) + TemporarySuffix.toByteArray();
        created = openRetrying(
            "temporary open", temporary, O_WRONLY | O_CREAT | O_EXCL, old ? old->st_mode & 0777 : 0666);
        if (created >= 0 || errno != EEXIST)
            break;
    }
    FileDescriptor fd(created);
    if (!fd.isValid())
        return false;

    if (old) {
        takeOwner(fd.get(), *old, "temporary fchown");
        // The mode exactly, past the umask; a change of owner may have cleared set-id bits.
        if (!faulted("temporary fchmod"))
            ::fchmod(fd.get(), old->st_mode & 07777);
    }
    bool ok = true;
    for (const QByteArrayView piece : pieces)
        ok = ok && writeAll(fd.get(), piece);
    ok = ok && !faulted("temporary fsync") && ::fsync(fd.get()) == 0;
    ok = fd.close() && ok;
    ok = ok && !faulted("temporary rename")
        && ::rename(temporary.constData(), QFile::encodeName(target).constData()) == 0;
    if (!ok) {
        if (!faulted("temporary unlink"))
            ::unlink(temporary.constData());
        return false;
    }

    // Make the rename itself durable. Some file systems cannot sync a directory (EINVAL).
    const FileDescriptor dirFd(openRetrying("directory open", directory, O_RDONLY | O_DIRECTORY));
    if (!dirFd.isValid())
        return false;
    return (!faulted("directory fsync") && ::fsync(dirFd.get()) == 0) || errno == EINVAL;
}

// The file a stat describes, as far as a change to it shows: every change of its content
// moves its change time and usually its modification time, a replacement gives another inode.
struct FileIdentity {
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    timespec changed;

    explicit FileIdentity(const struct stat& st)
        : device(st.st_dev)
        , inode(st.st_ino)
        , size(st.st_size)
        , modified(st.st_mtim)
        , changed(st.st_ctim)
    {
    }
    bool operator==(const FileIdentity& o) const
    {
        auto same = [](const timespec& a, const timespec& b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return device == o.device && inode == o.inode && size == o.size && same(modified, o.modified)
            && same(changed, o.changed);
    }
};

// File times are kept at a coarse granularity (a clock tick, a second, two on FAT), so a
// change made in the same tick as an earlier read leaves the same times behind. An
// unchanged stat vouches for the file only once its last change is older than this.
constexpr time_t SettleSeconds = 2;

timespec wallClock()
{
    if (clockHook)
        return clockHook();
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

bool hasSettled(const struct stat& st)
{
    const timespec now = wallClock();
    const timespec& changed = st.st_ctim;
    return changed.tv_sec + SettleSeconds < now.tv_sec
        || (changed.tv_sec + SettleSeconds == now.tv_sec && changed.tv_nsec < now.tv_nsec);
}

// The file that writes replace: the store file, or the target of a link in its place. A
// store file that is a symbolic link (kept elsewhere by the user) stays one.
QString targetFileName(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.isSymLink())
        return fileName;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

enum class ReadStatus { Ok, Missing, Failed };

struct Loaded {
    ReadStatus result = ReadStatus::Ok;
    std::shared_ptr<IniText::Parsed> parse; // when Ok
    struct stat st { }; // when Ok: the file's stat
    QString why; // when Failed: why the file is not read
};

}

// The last parse of the store file and what the file was when it was read.
struct TRegIniFile::Cache {
    std::shared_ptr<IniText::Parsed> parse;
    // The file the parse was read from; none when it is the text this store just wrote.
    std::optional<FileIdentity> identity;
    // The file had been left alone for a while when it was read: while its stat stays the
    // same, so does its content.
    bool settled = false;

    // The file's text, parsed; read and parsed again only when the file has changed.
    Loaded load(const QByteArray& path);
};

TRegIniFile::TRegIniFile(const QString& name)
    : m_cache(std::make_shared<Cache>())
{
    const QString directory = configDirectory();
    if (directory.isEmpty())
        return;
    m_fileName = directory + QLatin1Char('/') + name;
    if (!makeDirectories(directory))
        return;
    const int fd
        = openRetrying("create open", QFile::encodeName(m_fileName), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd >= 0)
        ::close(fd);
}

Loaded TRegIniFile::Cache::load(const QByteArray& path)
{
    Loaded loaded;
    if (path.isEmpty()) {
        loaded.result = ReadStatus::Missing;
        return loaded;
    }
    if (faulted("read stat") || ::stat(path.constData(), &loaded.st) != 0) {
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        if (missing)
            *this = Cache();
        else
            loaded.why = errorText(errno);
        loaded.result = missing ? ReadStatus::Missing : ReadStatus::Failed;
        return loaded;
    }
    if (parse && settled && identity == FileIdentity(loaded.st)) {
        loaded.parse = parse;
        return loaded;
    }

    QByteArray bytes;
    switch (readFile(path, bytes, loaded.st, parse ? &parse->text() : nullptr, loaded.why)) {
    case ReadResult::Ok:
        parse = std::make_shared<IniText::Parsed>(std::move(bytes));
        ++parseCount;
        break;
    case ReadResult::Same:
        break;
    case ReadResult::Missing:
        *this = Cache();
        loaded.result = ReadStatus::Missing;
        return loaded;
    case ReadResult::Failed:
        loaded.result = ReadStatus::Failed;
        return loaded;
    }
    identity = FileIdentity(loaded.st);
    settled = hasSettled(loaded.st);
    loaded.parse = parse;
    return loaded;
}

std::optional<QString> TRegIniFile::readValue(const QString& section, const QString& key) const
{
    // A file that cannot be read is a store that cannot be opened: every value is missing.
    const Loaded loaded = m_cache->load(QFile::encodeName(m_fileName));
    if (loaded.result != ReadStatus::Ok)
        return std::nullopt;
    const IniText::Lookup lookup = loaded.parse->find(section, key);
    switch (lookup.status) {
    case IniText::Lookup::Status::Missing:
        return std::nullopt;
    case IniText::Lookup::Status::Unreadable:
        throw invalidDataType(key);
    case IniText::Lookup::Status::Found:
        break;
    }
    return lookup.value;
}

void TRegIniFile::checkReadable() const
{
    const Loaded loaded = m_cache->load(QFile::encodeName(m_fileName));
    QString why = loaded.why;
    if (loaded.result == ReadStatus::Ok && loaded.parse->isUtf16())
        why = QStringLiteral("it is UTF-16 text, and only UTF-8 is read");
    if (loaded.result == ReadStatus::Missing || why.isEmpty())
        return;
    throw StoreError(QStringLiteral("The settings file %1 is not read: %2. Solvane uses its defaults and "
                                    "leaves the file as it is.")
                         .arg(m_fileName, why));
}

void TRegIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // Without a home directory there is no place for the store.
    if (m_fileName.isEmpty())
        throw failedToCreateKey(section);
    const QString target = targetFileName(m_fileName);
    const QByteArray nativeTarget = QFile::encodeName(target);
    // Which error a failure raises depends on whether the section is already in the file.
    auto failure
        = [&](bool sectionFound) { return sectionFound ? failedToSetData(key) : failedToCreateKey(section); };
    auto sectionInFile = [&] {
        const Loaded loaded = m_cache->load(nativeTarget);
        return loaded.result == ReadStatus::Failed
            || (loaded.result == ReadStatus::Ok && loaded.parse->change(section, key, value).sectionFound);
    };

    if (!makeDirectories(QFileInfo(target).path()))
        throw failure(sectionInFile());

    // The lock file is never deleted: deleting it would let two writers lock two different files.
    // One this user may not write (made by root) is locked through a read-only descriptor.
    const QByteArray lockName = QFile::encodeName(m_fileName + QLatin1String(".lock"));
    int lockFd = openRetrying("lock open", lockName, O_RDWR | O_CREAT, 0666);
    if (lockFd < 0 && errno == EACCES)
        lockFd = openRetrying("lock open", lockName, O_RDONLY);
    const FileDescriptor lock(lockFd);
    if (!lock.isValid())
        throw failure(sectionInFile());
    int locked = 0;
    for (;;) {
        const Fault fault = faultOf("lock flock");
        locked = fault == Fault::Fail ? -1 : fault == Fault::Skip ? 0 : ::flock(lock.get(), LOCK_EX);
        if (locked == 0 || errno != EINTR)
            break;
    }
    if (locked != 0)
        throw failure(sectionInFile());

    const Loaded loaded = m_cache->load(nativeTarget);
    if (loaded.result == ReadStatus::Failed)
        throw failedToSetData(key);
    const bool exists = loaded.result == ReadStatus::Ok;
    if (exists) {
        // A lock made here beside another user's store (root writing it) goes to that user,
        // who could not open it for the next write otherwise.
        struct stat lockStat;
        if (!faulted("lock fstat") && ::fstat(lock.get(), &lockStat) == 0 && lockStat.st_uid == ::geteuid())
            takeOwner(lock.get(), loaded.st, "lock fchown");
    }
    const std::shared_ptr<IniText::Parsed> parse
        = exists ? loaded.parse : std::make_shared<IniText::Parsed>(QByteArray());
    const IniText::Parsed::Change change = parse->change(section, key, value);
    if (!change.splice) {
        // A UTF-16 file has no section to write into and cannot take a new one.
        if (!change.sectionFound && (parse->isUtf16() || !IniText::isWritableSectionName(section)))
            throw failedToCreateKey(section);
        throw failedToSetData(key);
    }
    // Writing the text the file already holds would change nothing but its inode and times.
    if (exists && parse->changesNothing(change))
        return;
    const QByteArrayView text(parse->text());
    const IniText::Splice& splice = *change.splice;
    if (!replaceFile(target,
            { text.first(splice.at), splice.inserted, text.sliced(splice.at + splice.removed) },
            exists ? &loaded.st : nullptr)) {
        *m_cache = Cache();
        throw failure(change.sectionFound);
    }
    // The kept text and its index take the edit in place; the next read compares the file
    // with this text instead of parsing it again.
    parse->apply(change);
    *m_cache = Cache { parse, std::nullopt, false };
}

void StoreFileFaults::setHook(Hook hook)
{
    faultHook = hook;
}

void StoreFileFaults::setReplace(Replace replace)
{
    replaceHook = replace;
}

void StoreFileFaults::setClock(Clock clock)
{
    clockHook = clock;
}

quint64 StoreFileFaults::parseCount()
{
    return ::parseCount;
}
