// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/store/RegIniFile.h"

#include "platform/Errors.h"
#include "platform/store/IniText.h"
#include "platform/text/WholeNumber.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

StoreFileFaults::Hook faultHook = nullptr;
StoreFileFaults::Replace replaceHook = nullptr;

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
// is not read into memory.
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

QString configDirectory()
{
    // Relative or empty values are ignored, as the base directory convention requires.
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return QDir::cleanPath(configured);
    return QDir::homePath() + QLatin1String("/.config");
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

enum class ReadResult { Ok, Missing, Failed };

ReadResult readFile(const QByteArray& path, QByteArray& bytes, mode_t* mode = nullptr)
{
    bytes.clear();
    // Non-blocking, so that a FIFO put in the file's place cannot hang the reader.
    const FileDescriptor fd(openRetrying("read open", path, O_RDONLY | O_NONBLOCK));
    if (!fd.isValid())
        return (errno == ENOENT || errno == ENOTDIR) ? ReadResult::Missing : ReadResult::Failed;
    struct stat st;
    if (faulted("read fstat") || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)
        || st.st_size > MaxFileSize)
        return ReadResult::Failed;
    if (mode)
        *mode = st.st_mode & 07777;

    bytes.resize(qsizetype(st.st_size) + 1);
    qsizetype size = 0;
    for (;;) {
        if (size == bytes.size()) {
            if (size > MaxFileSize)
                return ReadResult::Failed;
            bytes.resize(qMin<qsizetype>(size * 2, MaxFileSize + 1));
        }
        const ssize_t n
            = faulted("read") ? -1 : ::read(fd.get(), bytes.data() + size, size_t(bytes.size() - size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return ReadResult::Failed;
        if (n == 0)
            break;
        size += n;
    }
    if (size > MaxFileSize)
        return ReadResult::Failed;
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

// The mode of a file that did not exist: it gets the default permissions.
constexpr mode_t NoMode = ~mode_t(0);

// Writes the bytes to a fresh temporary file beside the target, makes them durable and
// renames the file over the target, so the target holds either its old or its new bytes.

bool replaceFile(const QString& target, QByteArrayView bytes, mode_t mode)
{
    if (replaceHook)
        return replaceHook(target, bytes);
    const QFileInfo info(target);
    const QByteArray directory = QFile::encodeName(info.path());
    const QByteArray baseName = QFile::encodeName(info.fileName());
    removeStaleTemporaries(directory, baseName);

    QByteArray temporary;
    int created = -1;
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = directory + '/' + temporaryPrefix(baseName) + QByteArray::number(::getpid()) + '.'
            + QByteArray::number(QRandomGenerator::global()->generate(), 16) + TemporarySuffix.toByteArray();
        created = openRetrying("temporary open", temporary, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (created >= 0 || errno != EEXIST)
            break;
    }
    FileDescriptor fd(created);
    if (!fd.isValid())
        return false;

    bool ok = writeAll(fd.get(), bytes);
    if (ok && mode != NoMode)
        ::fchmod(fd.get(), mode);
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

StoreError invalidDataType(const QString& key)
{
    return StoreError(QStringLiteral("Invalid data type for '%1'").arg(key));
}

StoreError failedToCreateKey(const QString& section)
{
    return StoreError(QStringLiteral("Failed to create key %1").arg(section));
}

StoreError failedToSetData(const QString& key)
{
    return StoreError(QStringLiteral("Failed to set data for '%1'").arg(key));
}

}

TRegIniFile::TRegIniFile(const QString& name)
    : m_fileName(configDirectory() + QLatin1Char('/') + name)
{
    if (!makeDirectories(QFileInfo(m_fileName).path()))
        return;
    const int fd
        = openRetrying("create open", QFile::encodeName(m_fileName), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd >= 0)
        ::close(fd);
}

std::optional<QString> TRegIniFile::readValue(const QString& section, const QString& key) const
{
    QByteArray bytes;
    // A file that cannot be read is a store that cannot be opened: every value is missing.
    if (readFile(QFile::encodeName(m_fileName), bytes) != ReadResult::Ok)
        return std::nullopt;
    const IniText::Lookup lookup = IniText::findValue(bytes, section, key);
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

QString TRegIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return readValue(section, key).value_or(defaultValue);
}

qint32 TRegIniFile::ReadInteger(const QString& section, const QString& key, qint32 defaultValue) const
{
    if (const auto text = readValue(section, key))
        return parseWholeNumber(*text).value_or(defaultValue);
    return defaultValue;
}

QString TRegIniFile::targetFileName() const
{
    // A store file that is a symbolic link (kept elsewhere by the user) stays one:
    // the new file replaces the link's target.
    const QFileInfo info(m_fileName);
    if (!info.isSymLink())
        return m_fileName;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

void TRegIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QString target = targetFileName();
    const QByteArray nativeTarget = QFile::encodeName(target);
    // Which error a failure raises depends on whether the section is already in the file.
    auto failure
        = [&](bool sectionFound) { return sectionFound ? failedToSetData(key) : failedToCreateKey(section); };
    auto sectionInFile = [&] {
        QByteArray bytes;
        const ReadResult read = readFile(nativeTarget, bytes);
        return read == ReadResult::Failed
            || (read == ReadResult::Ok && IniText::setValue(bytes, section, key, value).sectionFound);
    };

    if (!makeDirectories(QFileInfo(target).path()))
        throw failure(sectionInFile());

    // The lock file is never deleted: deleting it would let two writers lock two different files.
    const FileDescriptor lock(openRetrying(
        "lock open", QFile::encodeName(m_fileName + QLatin1String(".lock")), O_RDWR | O_CREAT, 0666));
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

    QByteArray bytes;
    mode_t mode = NoMode;
    const ReadResult read = readFile(nativeTarget, bytes, &mode);
    if (read == ReadResult::Failed)
        throw failedToSetData(key);
    const IniText::Edit edit = IniText::setValue(bytes, section, key, value);
    if (!edit.text) {
        if (!edit.sectionFound && !IniText::isWritableSectionName(section))
            throw failedToCreateKey(section);
        throw failedToSetData(key);
    }
    if (!replaceFile(target, *edit.text, mode))
        throw failure(edit.sectionFound);
}

void TRegIniFile::WriteInteger(const QString& section, const QString& key, qint32 value)
{
    WriteString(section, key, QString::number(value));
}

void StoreFileFaults::setHook(Hook hook)
{
    faultHook = hook;
}

void StoreFileFaults::setReplace(Replace replace)
{
    replaceHook = replace;
}
