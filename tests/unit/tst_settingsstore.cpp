// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

// What only the file store has: the file's place, bytes and lines, its parse kept while
// the file is unchanged, its lock, permissions and faults. The rest of its contract, which
// the registry store keeps as well, is tst_storecontract's.
#include "platform/Errors.h"
#include "platform/linux/StoreFileFaults.h"
#include "platform/store/RegIniFile.h"

#include "support/ScopedEnvironment.h"
#include "support/StoreTexts.h"
#include "support/TempConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

// The name carries no directory, so the store built from it finds its place through the
// environment: a test that repoints the configuration directory before it constructs a store gets
// another file of the same name. Being a global, it also serves the child-process branches of
// main(), which run before any test object exists.
const QString StoreName = QStringLiteral("quorvel.ini");

// An unopenable file gives the same empty array as an empty one, so callers either compare with
// text that is not empty or check the converted result, as the reading of pid_max does.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// An existing file is truncated and refilled, not replaced, so it keeps its inode, owner and mode;
// the test of a user's store relies on that when root rewrites it. A failed check here returns
// from this helper only: the failure is recorded, but the calling test goes on.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Hidden and system entries are included so that temporary files, whose names start with a dot,
// cannot be overlooked. The order by name lets callers compare with a plain list such as the store
// followed by its ".lock".
QStringList names(const QString& dir)
{
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The message of the store error the call raises; empty when it raises none.
template <typename Call> QString storeErrorOf(Call call)
{
    // Only StoreError becomes text; another type of exception passes on to the caller. The value
    // the call returns is dropped, so this suits reads and writes alike.
    try {
        call();
    } catch (const StoreError& e) {
        return e.message();
    }
    return QString();
}

// A small tmpfs mounted over a directory for the lifetime of the object (needs root).
class TmpfsMount {
public:
    // A failed mount, as for a process without the privilege, is not an error here: m_mounted
    // stays false, the directory stays as it was, and the caller asks isMounted() to choose
    // another way or to skip.
    TmpfsMount(const QString& path, qint64 bytes)
        : m_path(QFile::encodeName(path))
    {
        // For 64 * 1024 this gives "size=65536,mode=0755". So small a limit lets fillFileSystem()
        // run out of room after a few blocks.
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        m_mounted
            = ::mount("solvane-test", m_path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData())
            == 0;
    }
    // Detaching works even while something below the mount is still open, where a plain unmount
    // would fail as busy and leave the mount in the way of removing the test directory. As a local
    // of the test, the object ends before cleanup() drops that directory.
    ~TmpfsMount()
    {
        if (m_mounted)
            ::umount2(m_path.constData(), MNT_DETACH);
    }
    bool isMounted() const { return m_mounted; }
    bool makeReadOnly()
    {
        // A remount sets the flags anew, so MS_NOSUID and MS_NODEV are repeated to stay in force.
        // The source, the type and the options play no part in this change and are null.
        return ::mount(nullptr, m_path.constData(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                   nullptr)
            == 0;
    }

private:
    // Kept as native bytes because the mount, the remount and the unmount must all name the same
    // path.
    QByteArray m_path;
    bool m_mounted = false;
};

// Limits the size of files this process writes, with SIGXFSZ ignored so that a write
// beyond the limit fails with EFBIG instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The signal is ignored before the limit is lowered, so that no write can meet the limit
        // while the signal would still end the process.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        // Only the soft limit is lowered. The hard one stays as it was, and that is what allows
        // the destructor to raise the soft limit again without any privilege.
        limit.rlim_cur = bytes;
        m_active = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Undone in the reverse order: the limit goes back up first, then the signal's handler
    // returns, so no write under the low limit meets the previous handler.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    bool isActive() const { return m_active; }

private:
    rlimit m_previous {};
    void (*m_previousHandler)(int) = nullptr;
    bool m_active = false;
};

// Writes until the file system has no room left.
void fillFileSystem(const QString& path)
{
    // The file is made on the file system to be filled, and the caller removes it again
    // afterwards, both to regain the room and to keep it out of the directory listing it compares.
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    const QByteArray block(4096, 'f');
    // Whole blocks first, for speed, until one fails; then single bytes take up what is left of a
    // last partial block. A short write counts as progress and keeps the loop going, so the loops
    // end only when nothing at all could be written.
    while (::write(fd, block.constData(), size_t(block.size())) > 0) { }
    while (::write(fd, block.constData(), 1) > 0) { }
    // Saved before the close, which may change errno. ENOSPC is then checked so that a write
    // failing for another reason does not pass for a full file system.
    const int error = errno;
    ::close(fd);
    QCOMPARE(error, ENOSPC);
}

// Both the access and the modification time are set, in whole seconds. setTimes() below is the one
// to use where nanoseconds matter.
void setModificationTime(const QString& path, time_t when)
{
    const utimbuf times { when, when };
    QCOMPARE(::utime(QFile::encodeName(path).constData(), &times), 0);
}

// Writer 1's third key is "w1k2". The writer's number in the key keeps the writers apart in the
// section they share, so each key must be there at the end whoever wrote last.
QString writerKey(int writer, int index)
{
    return QStringLiteral("w%1k%2").arg(writer).arg(index);
}

// The quotes and the line feed have to be escaped by the store. A value left raw would spread over
// two lines and upset the line count taken after all writers are done.
QString writerValue(int writer, int index)
{
    return QStringLiteral("value %1/%2 \"quoted\"\n").arg(writer).arg(index);
}

// The body of a child process of the concurrency test: writes its keys into a shared
// section and into a section of its own, each write through a fresh read of the file.
int runWriter(int writer, int count)
{
    // The shared section is where the writers contend: a process that wrote back text it had read
    // before another's write would drop that other's keys. A store error ends the writer with 1,
    // which the parent finds in the exit code, and its message goes to the error stream the parent
    // forwards.
    TRegIniFile store(StoreName);
    try {
        for (int i = 0; i < count; ++i) {
            store.WriteString(QStringLiteral("Options"), writerKey(writer, i), writerValue(writer, i));
            store.WriteString(
                QStringLiteral("Writer%1").arg(writer), writerKey(writer, i), writerValue(writer, i));
        }
    } catch (const StoreError& e) {
        fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}

// The store's file operations as its fault seam sees them, for the lifetime of the object.
// `onOperation`, when given, runs at each one with its name and how often it has come.
class OperationLog {
public:
    using Action = void (*)(const char* operation, int count);
    // The hook is a plain function pointer without room for a context, so the log lives in static
    // members and there can be one at a time. The list is emptied and the action set before the
    // hook is installed, so the first operation already finds both ready.
    explicit OperationLog(Action onOperation = nullptr)
    {
        s_operations.clear();
        s_action = onOperation;
        StoreFileFaults::setHook(record);
    }
    // The hook goes first, so that no operation can reach record() once the action is gone. The
    // list itself stays until the next log clears it.
    ~OperationLog()
    {
        StoreFileFaults::setHook(nullptr);
        s_action = nullptr;
    }
    // A copy's destructor would take the hook away while the first object still counts on it.
    OperationLog(const OperationLog&) = delete;
    OperationLog& operator=(const OperationLog&) = delete;

    // Given out as a mutable reference from a static function, so that a test can clear the list
    // through a const log and count from there.
    static QStringList& operations() { return s_operations; }

private:
    // The operation is appended before it is counted, so the count includes the current one: the
    // second "read" arrives as ("read", 2). Returning 0 lets the store's operation go ahead, so a
    // log or its action observes without making anything fail.
    static int record(const char* operation)
    {
        s_operations << QString::fromLatin1(operation);
        if (s_action)
            s_action(operation, int(s_operations.count(QString::fromLatin1(operation))));
        return 0;
    }
    static inline QStringList s_operations;
    static inline Action s_action = nullptr;
};

// The store judges its file's age by a clock a day ahead: every file has been left alone
// long enough that an unchanged stat vouches for it.
class DayLaterClock {
public:
    // Only the store's idea of the present moves; the files keep their real times. Ending this
    // clock sets the store's clock back to none, so it must not be nested with a FixedClock, whose
    // end does the same.
    DayLaterClock() { StoreFileFaults::setClock(dayLater); }
    ~DayLaterClock() { StoreFileFaults::setClock(nullptr); }
    DayLaterClock(const DayLaterClock&) = delete;
    DayLaterClock& operator=(const DayLaterClock&) = delete;

private:
    static timespec dayLater()
    {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        // 24 * 3600 is 86400 seconds, far beyond the roughly two seconds within which a change
        // counts as recent.
        now.tv_sec += 24 * 3600;
        return now;
    }
};

// The store judges its file's age by a clock set to a given time.
class FixedClock {
public:
    explicit FixedClock(const timespec& now)
    {
        // The time is stored before the clock is installed. It is static because the lambda must
        // capture nothing to convert to the plain function pointer that setClock() takes.
        s_now = now;
        StoreFileFaults::setClock([] { return s_now; });
    }
    ~FixedClock() { StoreFileFaults::setClock(nullptr); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

private:
    static inline timespec s_now {};
};

struct stat statOf(const QString& path)
{
    // The word struct is needed here, since the function of the same name hides the type. A file
    // that cannot be examined yields all zeros, with the inode set to 0 explicitly; links are
    // followed, so a linked store gives its target's data.
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        st.st_ino = 0;
    return st;
}

// Rewrites the file in place, without truncating it.
bool overwriteInPlace(const QString& path, const QByteArray& bytes)
{
    // Without O_CREAT a missing file is a failure, and without O_TRUNC the size never passes
    // through zero. Text as long as the old one therefore leaves both inode and size as they were;
    // shorter text would leave the old tail behind.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0) == bytes.size();
    // The close comes first in the condition so that it happens even when the write fell short;
    // the result is true only if both succeeded.
    return ::close(fd) == 0 && ok;
}

// This sets the access and modification times to the nanosecond. The change time cannot be set
// this way: the system stamps it with the moment of this very call.
bool setTimes(const QString& path, const timespec& accessed, const timespec& modified)
{
    const timespec times[2] = { accessed, modified };
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Tests that work as another user need root, which CI has; elsewhere they are skipped.
#define REQUIRE_ROOT()                                                                                       \
    do {                                                                                                     \
        if (::geteuid() != 0) {                                                                              \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                                         \
                QFAIL("This check needs root, which CI runs as");                                            \
            QSKIP("This check needs root");                                                                  \
        }                                                                                                    \
    } while (false)

// The user the checks that need another one work as, and the group its store is given.
constexpr uid_t OtherUser = 65534;
// It differs from the group the child process runs under, so a write that gave the file the
// writer's group, or the user's own, would show.
constexpr gid_t OtherGroup = 100;

// Runs this test program as OtherUser with the arguments and the environment.
QProcess* runAsOtherUser(const QStringList& arguments, const QProcessEnvironment& environment)
{
    // The caller owns the process, which has no parent object, and must wait for it. A start that
    // fails is not reported here; it shows as a failed waitForFinished() in the test.
    auto* process = new QProcess;
    process->setProcessEnvironment(environment);
    // The child's error messages go straight to the test's own error stream, while its standard
    // output stays captured for the caller to compare.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral("setpriv"),
        QStringList { QStringLiteral("--reuid=%1").arg(OtherUser),
            QStringLiteral("--regid=%1").arg(OtherUser), QStringLiteral("--clear-groups"),
            QCoreApplication::applicationFilePath() }
            + arguments);
    return process;
}

}

// Tests keep their mounts, clocks and operation logs as locals, so these end before cleanup()
// takes the directory away. Most tests then follow one pattern: write the file's bytes by hand,
// work on it through a TRegIniFile, and compare the bytes and the values read back.
class TestSettingsStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each test gets a fresh temporary XDG_CONFIG_HOME.
    void init() { m_tc = std::make_unique<TempConfig>(); }
    void cleanup() { m_tc.reset(); }

    void constructionCreatesTheEmptyFileAndItsDirectory();
    void constructionKeepsAnExistingFile();
    void constructionFailsSilently();
    void fileLocation_data();
    void fileLocation();
    void withoutHomeTheUserDatabaseKnowsTheHome_data();
    void withoutHomeTheUserDatabaseKnowsTheHome();
    void writtenLines_data();
    void writtenLines();
    void valuesStayOnOneLine_data();
    void valuesStayOnOneLine();
    void emptyValueLinesAreNotMissing_data();
    void emptyValueLinesAreNotMissing();
    void readsCreateNoDirectory();
    void handEditedFileKeepsEveryOtherByte_data();
    void handEditedFileKeepsEveryOtherByte();
    void unreadableLineSpoilsNoOther_data();
    void unreadableLineSpoilsNoOther();
    void handEditAfterOwnWriteIsSeen();
    void parsedOnceWhileTheFileIsUnchanged_data();
    void parsedOnceWhileTheFileIsUnchanged();
    void ownWritesAreNotParsedAgain();
    void recentlyChangedFileIsReadAgain_data();
    void recentlyChangedFileIsReadAgain();
    void outsideEditIsSeen_data();
    void outsideEditIsSeen();
    void unchangedWriteLeavesTheFile_data();
    void unchangedWriteLeavesTheFile();
    void oddStores_data();
    void oddStores();
    void unreadStoreIsReported_data();
    void unreadStoreIsReported();
    void unwritableNamesRaise_data();
    void unwritableNamesRaise();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void newSectionWithoutDirectory_data();
    void newSectionWithoutDirectory();
    void concurrentWritersLoseNothing();
    void staleTemporaryFilesAreRemoved();
    void writeKeepsPermissionsAndLeavesOnlyTheLock();
    void temporaryFileIsCreatedWithTheFinalMode_data();
    void temporaryFileIsCreatedWithTheFinalMode();
    void rootWritingAUsersStoreKeepsItsOwnerAndMode();
    void linkedStoreStaysALink();

private:
    std::unique_ptr<TempConfig> m_tc;
};

void TestSettingsStore::constructionCreatesTheEmptyFileAndItsDirectory()
{
    // Neither "a" nor "b" exists yet, so the constructor has to make more than one level of
    // directories.
    const QString configHome = m_tc->dir() + QLatin1String("/a/b");
    m_tc->pointAt(configHome);
    const TRegIniFile store(StoreName);
    QCOMPARE(store.fileName(), configHome + QLatin1String("/quorvel.ini"));
    const QFileInfo file(store.fileName());
    QVERIFY(file.isFile());
    QCOMPARE(file.size(), 0);
    // No lock beside the file yet: constructing a store leaves the file alone in its directory,
    // and the lock first appears with a write.
    QCOMPARE(names(configHome), QStringList { StoreName });
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(configHome).constData(), &st), 0);
    // The directory is private to its owner, as the settings in it may be.
    QCOMPARE(st.st_mode & 0777, 0700u);
}

void TestSettingsStore::constructionKeepsAnExistingFile()
{
    // A comment line and an unquoted value, neither of which the store writes itself: were the
    // file rewritten or emptied on opening, the bytes would differ.
    const QByteArray content("; mine\n[Options]\nfile=x\n");
    m_tc->writeStore(content);
    const TRegIniFile store(StoreName);
    QCOMPARE(m_tc->readStore(), content);
    QCOMPARE(
        store.ReadString(QStringLiteral("Options"), QStringLiteral("file"), QString()), QStringLiteral("x"));
}

void TestSettingsStore::constructionFailsSilently()
{
    // A regular file stands where a directory is needed, which stops root too. Taking away
    // permissions would not, and this test runs under either.
    writeBytes(m_tc->dir() + QLatin1String("/plain"), "not a directory");
    m_tc->pointAt(m_tc->dir() + QLatin1String("/plain/config"));
    const QStringList before = TempConfig::listing(m_tc->dir());
    // The constructor swallows the failure, and the object stays usable: reads answer with the
    // default the caller gives.
    const TRegIniFile store(StoreName);
    QCOMPARE(TempConfig::listing(m_tc->dir()), before);
    QCOMPARE(store.ReadString(QStringLiteral("Options"), QStringLiteral("file"), QStringLiteral("d")),
        QStringLiteral("d"));
}

void TestSettingsStore::fileLocation_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QString>("configHome"); // relative to the test directory when it starts with '/'
    QTest::addColumn<QString>("expected");
    // Only an absolute XDG_CONFIG_HOME counts. Unset, empty and relative ones all lead to .config
    // below the home directory, the relative one as the XDG convention asks.
    QTest::newRow("configured") << true << "/xdg"
                                << "/xdg/quorvel.ini";
    QTest::newRow("unset") << false << ""
                           << "/home/.config/quorvel.ini";
    QTest::newRow("empty") << true << ""
                           << "/home/.config/quorvel.ini";
    QTest::newRow("relative") << true << "relative/dir"
                              << "/home/.config/quorvel.ini";
}

void TestSettingsStore::fileLocation()
{
    QFETCH(bool, set);
    QFETCH(QString, configHome);
    QFETCH(QString, expected);
    const ScopedEnvironment home("HOME", QFile::encodeName(m_tc->dir() + QLatin1String("/home")));
    // Only the absolute row gets the test directory put before it, giving for example "<dir>/xdg".
    // The empty and the relative text must reach the store as they are, since they are what those
    // rows check.
    if (configHome.startsWith(QLatin1Char('/')))
        configHome.prepend(m_tc->dir());
    // Unset and empty are different states of an environment variable, hence the optional: no
    // value removes the variable, an empty value sets it to nothing.
    const ScopedEnvironment config(
        "XDG_CONFIG_HOME", set ? std::optional(QFile::encodeName(configHome)) : std::nullopt);
    const TRegIniFile store(StoreName);
    QCOMPARE(store.fileName(), m_tc->dir() + expected);
    QVERIFY(QFileInfo(m_tc->dir() + expected).isFile());
}

void TestSettingsStore::withoutHomeTheUserDatabaseKnowsTheHome_data()
{
    QTest::addColumn<bool>("homeSet"); // to the empty text
    QTest::newRow("HOME unset") << false;
    QTest::newRow("HOME empty") << true;
}

void TestSettingsStore::withoutHomeTheUserDatabaseKnowsTheHome()
{
    QFETCH(bool, homeSet);
    // The real user's home must not be touched: the store is opened by another user, whose
    // home (in the user database) it cannot write to.
    REQUIRE_ROOT();
    const passwd* entry = ::getpwuid(OtherUser);
    if (!entry || !entry->pw_dir)
        QSKIP("The user database has no entry for the other user");
    // Built from the user database in the same way the store must build it: a home of
    // "/nonexistent" gives "/nonexistent/.config/quorvel.ini". The path is cleaned so that a
    // doubled or trailing slash in the entry makes no difference.
    const QString expected
        = QDir::cleanPath(QFile::decodeName(entry->pw_dir)) + QLatin1String("/.config/") + StoreName;
    // XDG_CONFIG_HOME has to go as well, since it would decide the place before the home directory
    // is asked for. HOME is removed in both rows and put back empty in one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    environment.remove(QStringLiteral("HOME"));
    if (homeSet)
        environment.insert(QStringLiteral("HOME"), QString());
    const std::unique_ptr<QProcess> child(runAsOtherUser({ QStringLiteral("--store-file") }, environment));
    QVERIFY(child->waitForFinished(60000));
    // The child succeeds even where it cannot create the file, because the constructor fails
    // silently; only the name it arrived at matters here.
    QCOMPARE(child->exitCode(), 0);
    QCOMPARE(QString::fromLocal8Bit(child->readAllStandardOutput()), expected);
}

// The lines a write leaves in the file: one quoted value a line, the names in the spelling
// first written. (What the values read back as is the store contract's.)
void TestSettingsStore::writtenLines_data()
{
    QTest::addColumn<QStringList>("writes"); // "section/key=value", in order
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("one value") << QStringList { "Options/file=/bin/true" }
                               << QByteArray("[Options]\nfile=\"/bin/true\"\n");
    QTest::newRow("an integer's decimal text") << QStringList { "Optionsform/Left=-2147483648" }
                                               << QByteArray("[Optionsform]\nLeft=\"-2147483648\"\n");
    // The second write finds the section and the key in spite of the letter case and replaces the
    // value alone, so the first spellings "Mainform" and "Top" stay.
    QTest::newRow("names in another letter case") << QStringList { "Mainform/Top=321", "MainForm/top=-654" }
                                                  << QByteArray("[Mainform]\nTop=\"-654\"\n");
    // Letters beyond ASCII are matched without regard to case as well: "GRÖßE" finds "Größe", and
    // no second line is added.
    QTest::newRow("non-ascii names") << QStringList { "Fenster/Größe=1", "FENSTER/GRÖßE=2" }
                                     << QByteArray("[Fenster]\nGröße=\"2\"\n");
    // The third write goes back to the first section. Its line must land at the end of [Options],
    // before [MainForm], not at the end of the file.
    QTest::newRow("two sections") << QStringList { "Options/hour=7", "MainForm/left=3",
        "options/min=30" } << QByteArray("[Options]\nhour=\"7\"\nmin=\"30\"\n[MainForm]\nleft=\"3\"\n");
}

void TestSettingsStore::writtenLines()
{
    QFETCH(QStringList, writes);
    QFETCH(QByteArray, expected);
    TRegIniFile store(StoreName);
    for (const QString& write : writes) {
        // The text is cut at the first equals sign before it is cut at the slash, so slashes in
        // the value do no harm: "Options/file=/bin/true" gives "Options/file" and "/bin/true", and
        // then "Options" and "file".
        const QString name = write.section(QLatin1Char('='), 0, 0);
        store.WriteString(name.section(QLatin1Char('/'), 0, 0), name.section(QLatin1Char('/'), 1),
            write.section(QLatin1Char('='), 1));
    }
    QCOMPARE(m_tc->readStore(), expected);
}

void TestSettingsStore::valuesStayOnOneLine_data()
{
    // The rows come from the shared helper, which has to supply the "value" column fetched by the
    // test.
    addTextsAStoreKeeps();
}

void TestSettingsStore::valuesStayOnOneLine()
{
    QFETCH(QString, value);
    // The value under test is written between two others and before a further section, so text
    // that broke out of its line would disturb a neighbour. Two section lines and four value lines
    // make the six line feeds expected below.
    TRegIniFile store(StoreName);
    store.WriteString(QStringLiteral("Options"), QStringLiteral("before"), QStringLiteral("b"));
    store.WriteString(QStringLiteral("Options"), QStringLiteral("file"), value);
    store.WriteString(QStringLiteral("Options"), QStringLiteral("after"), QStringLiteral("a"));
    store.WriteString(QStringLiteral("MainForm"), QStringLiteral("file"), QStringLiteral("m"));
    // One line per value: nothing of the text escaped into lines of its own.
    QCOMPARE(m_tc->readStore().count('\n'), 6);
    QCOMPARE(TRegIniFile(StoreName).ReadString(QStringLiteral("Options"), QStringLiteral("file"), QString()),
        value);
}

void TestSettingsStore::emptyValueLinesAreNotMissing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("present");
    // Three ways of writing an empty value: quoted, nothing at all, and blanks only. Each counts
    // as present, unlike a key or a section that is not there.
    const QByteArray stored("[Options]\nfile=\"\"\nparams=\n  dir =  \n");
    QTest::newRow("quoted empty") << stored << "Options"
                                  << "file" << true;
    QTest::newRow("nothing after equals") << stored << "Options"
                                          << "params" << true;
    QTest::newRow("blanks after equals") << stored << "Options"
                                         << "dir" << true;
    QTest::newRow("missing key") << stored << "Options"
                                 << "hour" << false;
    QTest::newRow("missing section") << stored << "MainForm"
                                     << "file" << false;
    QTest::newRow("empty file") << QByteArray() << "Options"
                                << "file" << false;
}

void TestSettingsStore::emptyValueLinesAreNotMissing()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(bool, present);
    m_tc->writeStore(content);
    const TRegIniFile store(StoreName);
    const QString caption = QStringLiteral("Click to set up program");
    // A present but empty value must come back empty and not as the default; otherwise a setting
    // the user cleared would turn into the caption again.
    QCOMPARE(store.ReadString(section, key, caption), present ? QString() : caption);
    // For an integer the default comes back in every row, since an empty text is no number whether
    // its key is present or missing.
    QCOMPARE(store.ReadInteger(section, key, 13), 13);
}

// The directory removed below an open store: reads make neither it nor the file again.
void TestSettingsStore::readsCreateNoDirectory()
{
    // A directory of its own below the test directory, so that it can be removed with the store
    // open while the test directory stays to be listed.
    const QString configHome = m_tc->dir() + QLatin1String("/config");
    m_tc->pointAt(configHome);
    const TRegIniFile store(StoreName);
    QVERIFY(QDir(configHome).removeRecursively());
    const QStringList before = TempConfig::listing(m_tc->dir());
    QCOMPARE(store.ReadString(QStringLiteral("MainForm"), QStringLiteral("top"), QStringLiteral("d")),
        QStringLiteral("d"));
    QCOMPARE(store.ReadInteger(QStringLiteral("OptionsForm"), QStringLiteral("left"), 7), 7);
    QCOMPARE(TempConfig::listing(m_tc->dir()), before);
}

void TestSettingsStore::handEditedFileKeepsEveryOtherByte_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("expected");

    // The file of the test cut into pieces, so that each expected result is the same pieces with
    // one of them changed or one line added. The pieces must add up to the text the test writes.
    const QByteArray head = "; Solvane settings, edited by hand\r\n"
                            "\r\n"
                            "[Options]\r\n";
    // When this value is replaced, the indent, the spelling of the key and the blanks around the
    // equals sign stay; only the value and the blanks after it give way to the new quoted text.
    const QByteArray file = "  file = C:\\Tools\\x.exe  \r\n";
    // Lines the store has no use for: a comment, an unknown key, a line without an equals sign and
    // a value that is not UTF-8. Decoding and encoding the whole file again would damage the last
    // one.
    const QByteArray middle = "# old: params=\"-v\"\r\n"
                              "unknown=\"kept\"\r\n"
                              "this line has no equals sign\r\n"
                              "bad=\xFF\xFE\r\n";
    // It begins with the blank line that ends [Options]. A key added to that section goes before
    // this line, directly after the section's last line with content.
    const QByteArray tail = "\r\n"
                            "[Custom]\r\n"
                            "other = 1\r\n"
                            "[MainForm]\r\n";
    // The last line has no line end. Text added after it must first supply one, in the file's own
    // CR LF style, and the new last line is then left without one in turn.
    const QByteArray top = "top=5";

    QTest::newRow("replace a value") << "options"
                                     << "FILE"
                                     << "new" << head + "  file = \"new\"\r\n" + middle + tail + top;
    QTest::newRow("add a key") << "Options"
                               << "params"
                               << "-x" << head + file + middle + "params=\"-x\"\r\n" + tail + top;
    QTest::newRow("replace the last line") << "Mainform"
                                           << "Top"
                                           << "7" << head + file + middle + tail + "top=\"7\"";
    QTest::newRow("add after the last line") << "MainForm"
                                             << "left"
                                             << "3" << head + file + middle + tail + top + "\r\nleft=\"3\"";
    QTest::newRow("add a section") << "Optionsform"
                                   << "Left"
                                   << "1"
                                   << head + file + middle + tail + top + "\r\n[Optionsform]\r\nLeft=\"1\"";
}

void TestSettingsStore::handEditedFileKeepsEveryOtherByte()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);
    m_tc->writeStore("; Solvane settings, edited by hand\r\n"
                     "\r\n"
                     "[Options]\r\n"
                     "  file = C:\\Tools\\x.exe  \r\n"
                     "# old: params=\"-v\"\r\n"
                     "unknown=\"kept\"\r\n"
                     "this line has no equals sign\r\n"
                     "bad=\xFF\xFE\r\n"
                     "\r\n"
                     "[Custom]\r\n"
                     "other = 1\r\n"
                     "[MainForm]\r\n"
                     "top=5");
    // The first read fills the kept text before the write, so the write has to edit that text
    // correctly, not only the file. It also shows that a backslash in an unquoted value is an
    // ordinary character.
    TRegIniFile store(StoreName);
    QCOMPARE(store.ReadString(QStringLiteral("Options"), QStringLiteral("file"), QString()),
        QStringLiteral("C:\\Tools\\x.exe"));
    store.WriteString(section, key, value);
    QCOMPARE(m_tc->readStore(), expected);
    QCOMPARE(store.ReadString(section, key, QString()), value);
    // Values before and after the edited place are read again: positions remembered from before
    // the edit must have moved along with the text.
    QCOMPARE(store.ReadString(QStringLiteral("Options"), QStringLiteral("unknown"), QString()),
        QStringLiteral("kept"));
    QCOMPARE(store.ReadInteger(QStringLiteral("Custom"), QStringLiteral("other"), 0), 1);
}

void TestSettingsStore::unreadableLineSpoilsNoOther_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("unterminated quoted string") << "file";
    QTest::newRow("unknown escape") << "params";
    QTest::newRow("invalid utf-8") << "dir";
    QTest::newRow("text after the closing quote") << "hour";
}

// Unreadable lines amid others, as a hand edit leaves them: each raises alone, the lines
// around it read as written, and a write replaces that one line.
void TestSettingsStore::unreadableLineSpoilsNoOther()
{
    QFETCH(QString, key);
    // In the "dir" line the byte C3 announces a two-byte character, but 28 cannot continue one.
    // The "min" line has blanks around its number, which are not part of the value, and reads as
    // 30.
    const QByteArray content = "[Options]\n"
                               "file=\"unterminated\n"
                               "params=\"bad \\q escape\"\n"
                               "dir=\xC3\x28\n"
                               "hour=\"7\" 8\n"
                               "min= 30 \n"
                               "TextColor=\"Lime\"\n";
    m_tc->writeStore(content);
    TRegIniFile store(StoreName);
    const QString section = QStringLiteral("Options");
    // The default "d" must not be returned here: a value that is present but unreadable is an
    // error, not a missing one.
    QCOMPARE(storeErrorOf([&] { store.ReadString(section, key, QStringLiteral("d")); }),
        QStringLiteral("Invalid data type for '%1'").arg(key));
    QCOMPARE(store.ReadInteger(section, QStringLiteral("min"), 0), 30);
    QCOMPARE(store.ReadString(section, QStringLiteral("TextColor"), QString()), QStringLiteral("Lime"));
    QCOMPARE(m_tc->readStore(), content);

    store.WriteString(section, key, QStringLiteral("fixed"));
    QCOMPARE(store.ReadString(section, key, QString()), QStringLiteral("fixed"));
    // The same number of lines shows that the bad line was replaced, not kept beside a new one.
    QCOMPARE(m_tc->readStore().count('\n'), content.count('\n'));
}

// The text the store wrote itself is kept; the file written by hand after it is what reads see.
void TestSettingsStore::handEditAfterOwnWriteIsSeen()
{
    TRegIniFile first(StoreName);
    const TRegIniFile second(StoreName);
    const QString options = QStringLiteral("Options");
    const QString file = QStringLiteral("file");
    first.WriteString(options, file, QStringLiteral("one"));
    QCOMPARE(second.ReadString(options, file, QString()), QStringLiteral("one"));
    // The edit differs in letter case and leaves out the quotes. Both objects must see it, the one
    // whose own text was the last written and the one that has only read.
    m_tc->writeStore("[OPTIONS]\nFILE=two\n");
    QCOMPARE(first.ReadString(options, file, QString()), QStringLiteral("two"));
    QCOMPARE(second.ReadString(options, file, QString()), QStringLiteral("two"));
}

void TestSettingsStore::parsedOnceWhileTheFileIsUnchanged_data()
{
    QTest::addColumn<bool>("settled"); // the file was last changed a while before the reads
    QTest::newRow("left alone for a while: one stat a read") << true;
    QTest::newRow("just written: read again, not parsed again") << false;
}

void TestSettingsStore::parsedOnceWhileTheFileIsUnchanged()
{
    QFETCH(bool, settled);
    // Held in an optional so that the later clock exists only in the settled row; in the other one
    // the file just written counts as recent.
    std::optional<DayLaterClock> clock;
    if (settled)
        clock.emplace();
    m_tc->writeStore(
        "; mine\n[Options]\nfile=\"/bin/true\"\nparams=\"a b\"\ndir=\"/tmp\"\n[MainForm]\ntop=5\n");
    const TRegIniFile store(StoreName);
    const QString options = QStringLiteral("Options");
    // Started after the construction, so the operations of opening the store are not in the list.
    const OperationLog log;
    // The count is a running total of the process, so the test works with differences from this
    // value.
    const quint64 parses = StoreFileFaults::parseCount();
    QCOMPARE(store.ReadString(options, QStringLiteral("file"), QString()), QStringLiteral("/bin/true"));
    QCOMPARE(StoreFileFaults::parseCount(), parses + 1);
    // The first read had to fetch and parse the file; from here on only the repeated reads are
    // counted.
    log.operations().clear();
    for (int i = 0; i < 50; ++i) {
        // The launch's three reads, and others.
        QCOMPARE(store.ReadString(options, QStringLiteral("dir"), QString()), QStringLiteral("/tmp"));
        QCOMPARE(store.ReadString(options, QStringLiteral("params"), QString()), QStringLiteral("a b"));
        QCOMPARE(store.ReadString(options, QStringLiteral("file"), QString()), QStringLiteral("/bin/true"));
        QCOMPARE(store.ReadInteger(QStringLiteral("mainform"), QStringLiteral("TOP"), 0), 5);
        // A missing key is answered from the kept parse too, without another look at the file's
        // contents.
        QCOMPARE(
            store.ReadString(options, QStringLiteral("hour"), QStringLiteral("07")), QStringLiteral("07"));
    }
    QCOMPARE(StoreFileFaults::parseCount(), parses + 1);
    // 50 rounds of 5 reads make 250. A settled file costs one "read stat" for each and nothing
    // else; a recent one is fetched again, with two "read" operations each time, 500 in all. The
    // unchanged parse count above shows that equal bytes are not parsed again.
    if (settled)
        QCOMPARE(log.operations(), QStringList(250, QStringLiteral("read stat")));
    else
        QCOMPARE(log.operations().count(QStringLiteral("read")), 2 * 250);

    // A hand edit is seen by the next read, parsed once.
    m_tc->writeStore("[Options]\nfile=\"/bin/false\"\n");
    // Of the two reads after the edit the first parses and the second finds that parse, so the
    // total rises by just one. "dir" is gone from the new file and must not live on from the old
    // text.
    QCOMPARE(store.ReadString(options, QStringLiteral("file"), QString()), QStringLiteral("/bin/false"));
    QCOMPARE(store.ReadString(options, QStringLiteral("dir"), QStringLiteral("d")), QStringLiteral("d"));
    QCOMPARE(StoreFileFaults::parseCount(), parses + 2);
}

void TestSettingsStore::ownWritesAreNotParsedAgain()
{
    m_tc->writeStore("; mine\n[Options]\nfile=\"a\"\n[Other]\nk=1\n");
    TRegIniFile store(StoreName);
    const QString options = QStringLiteral("Options");
    const quint64 parses = StoreFileFaults::parseCount();
    QCOMPARE(store.ReadString(options, QStringLiteral("file"), QString()), QStringLiteral("a"));
    QCOMPARE(StoreFileFaults::parseCount(), parses + 1);
    // A new key, a value, a new section, a longer value: each edits the kept text in place.
    store.WriteString(options, QStringLiteral("dir"), QStringLiteral("/tmp"));
    // The names differ in letter case from the file's "[Other]" and "k", so this must change the
    // existing line, which lies behind the text inserted just before.
    store.WriteString(QStringLiteral("OTHER"), QStringLiteral("K"), QStringLiteral("two"));
    store.WriteInteger(QStringLiteral("Optionsform"), QStringLiteral("Left"), 12);
    // A longer value early in the file shifts everything after it. The write and the reads that
    // follow would hit the wrong places if the kept positions were not moved.
    store.WriteString(options, QStringLiteral("file"), QStringLiteral("/a/longer/path"));
    store.WriteString(options, QStringLiteral("params"), QStringLiteral("p"));
    QCOMPARE(m_tc->readStore(),
        QByteArray(
            "; mine\n[Options]\nfile=\"/a/longer/path\"\ndir=\"/tmp\"\nparams=\"p\"\n[Other]\nk=\"two\"\n"
            "[Optionsform]\nLeft=\"12\"\n"));
    QCOMPARE(store.ReadString(options, QStringLiteral("file"), QString()), QStringLiteral("/a/longer/path"));
    QCOMPARE(store.ReadString(options, QStringLiteral("dir"), QString()), QStringLiteral("/tmp"));
    QCOMPARE(store.ReadString(options, QStringLiteral("params"), QString()), QStringLiteral("p"));
    QCOMPARE(
        store.ReadString(QStringLiteral("other"), QStringLiteral("k"), QString()), QStringLiteral("two"));
    QCOMPARE(store.ReadInteger(QStringLiteral("OptionsForm"), QStringLiteral("left"), 0), 12);
    // Five writes and five reads later the only parse is still that of the first read.
    QCOMPARE(StoreFileFaults::parseCount(), parses + 1);
    // An outside edit of the same size is still seen, and parsed.
    QByteArray edited = m_tc->readStore();
    // "/var" is as long as "/tmp", so the file's size gives no hint of the change.
    edited.replace("/tmp", "/var");
    m_tc->writeStore(edited);
    QCOMPARE(store.ReadString(options, QStringLiteral("dir"), QString()), QStringLiteral("/var"));
    QCOMPARE(StoreFileFaults::parseCount(), parses + 2);
}

void TestSettingsStore::recentlyChangedFileIsReadAgain_data()
{
    QTest::addColumn<int>("ageMs"); // of the file's last change at the reads
    QTest::addColumn<bool>("readAgain");
    // File times are as coarse as a clock tick, a second or two: a change made in the same
    // tick as an earlier read leaves the same stat behind, so a recent one is not trusted.
    QTest::newRow("changed half a second before") << 500 << true;
    // This row and the next enclose the limit, which lies at about two seconds: below it the file
    // is fetched again, above it an unchanged stat is enough.
    QTest::newRow("changed 1.9 s before") << 1900 << true;
    QTest::newRow("changed 2.1 s before") << 2100 << false;
    QTest::newRow("changed an hour before") << 3600 * 1000 << false;
    QTest::newRow("changed in the future (the clock was set back)") << -5000 << true;
}

void TestSettingsStore::recentlyChangedFileIsReadAgain()
{
    QFETCH(int, ageMs);
    QFETCH(bool, readAgain);
    m_tc->writeStore("[Options]\nfile=\"x\"\n");
    // The store's clock is derived from the file's own change time, so the age is exact however
    // long the test took to get here.
    timespec now = statOf(m_tc->storePath()).st_ctim;
    // The milliseconds are added with a carry. For an age of 1900 and a file time of .3 s, ns is
    // 1200000000, so the seconds grow by 1 + 1 and .2 s remains. A sum below zero would borrow one
    // second; for the age of -5000 the remainder is 0 and the seconds just fall by 5.
    const qint64 ns = qint64(now.tv_nsec) + qint64(ageMs % 1000) * 1000000;
    now.tv_sec += ageMs / 1000 + time_t(ns / 1000000000 - (ns < 0));
    now.tv_nsec = long(ns % 1000000000 + (ns < 0 ? 1000000000 : 0));
    const FixedClock clock(now);
    const TRegIniFile store(StoreName);
    const quint64 parses = StoreFileFaults::parseCount();
    QCOMPARE(
        store.ReadString(QStringLiteral("Options"), QStringLiteral("file"), QString()), QStringLiteral("x"));
    // The first read, which fetches the file in any case, is over; the log sees the second alone.
    const OperationLog log;
    QCOMPARE(
        store.ReadString(QStringLiteral("Options"), QStringLiteral("file"), QString()), QStringLiteral("x"));
    QCOMPARE(log.operations().contains(QStringLiteral("read")), readAgain);
    // Fetched again or not, the bytes are the same, so the second read adds no parse.
    QCOMPARE(StoreFileFaults::parseCount(), parses + 1);
}

void TestSettingsStore::outsideEditIsSeen_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("settled");
    // With the file left alone for a while, an unchanged stat would vouch for the old text.
    QTest::newRow("in place, same size, same second") << "in place" << true;
    QTest::newRow("replaced, same size, same times") << "replaced" << true;
    // Made in the same clock tick as the file's last change, it leaves the same stat behind
    // where file times are coarse (kernels before 6.13 give most file systems times of a
    // clock tick; newer ones a finer time to a change after a stat).
    QTest::newRow("in place during the read, same size") << "during the read" << false;
}

void TestSettingsStore::outsideEditIsSeen()
{
    QFETCH(QString, edit);
    QFETCH(bool, settled);
    std::optional<DayLaterClock> clock;
    if (settled)
        clock.emplace();
    const QByteArray before("[Options]\nfile=\"aaaa\"\n");
    // Static, like the path further down, because the hook's lambda may not capture anything and
    // can still name static variables.
    static const QByteArray after("[Options]\nfile=\"bbbb\"\n");
    m_tc->writeStore(before);
    const QString path = m_tc->storePath();
    const struct stat old = statOf(path);
    const TRegIniFile store(StoreName);
    const QString options = QStringLiteral("Options");
    const QString file = QStringLiteral("file");

    if (edit == QLatin1String("during the read")) {
        // Right after the bytes are in, before the read returns.
        static QString editedPath;
        editedPath = path;
        // The edit happens at the second "read" operation only. Without the count, further
        // operations of that name would repeat it. The lambda's QVERIFY returns from the lambda
        // alone, so the bytes of the file are checked again below.
        const OperationLog log([](const char* operation, int count) {
            if (qstrcmp(operation, "read") == 0 && count == 2)
                QVERIFY(overwriteInPlace(editedPath, after));
        });
        // This read still returns the old text, though the file already holds the new one. The
        // store must not take its kept text as matching the file afterwards, which the last read
        // of the test shows.
        QCOMPARE(store.ReadString(options, file, QString()), QStringLiteral("aaaa"));
        QCOMPARE(readBytes(path), after);
    } else {
        QCOMPARE(store.ReadString(options, file, QString()), QStringLiteral("aaaa"));
        // With the later clock this second read relies on the stat alone, so the kept text is
        // truly in use when the edit comes.
        QCOMPARE(store.ReadString(options, file, QString()), QStringLiteral("aaaa"));
        timespec modified = old.st_mtim;
        if (edit == QLatin1String("in place")) {
            QVERIFY(overwriteInPlace(path, after));
            // One nanosecond away but within the same second: a time of 0 becomes 1, since going
            // down would enter the second before. A comparison in whole seconds would miss this
            // edit.
            modified.tv_nsec = modified.tv_nsec > 0 ? modified.tv_nsec - 1 : 1;
        } else {
            // Renaming another file over the store gives it a new inode, while setTimes() below
            // puts the old access and modification times back to the nanosecond.
            writeBytes(path + QLatin1String(".new"), after);
            QVERIFY(::rename(QFile::encodeName(path + QLatin1String(".new")).constData(),
                        QFile::encodeName(path).constData())
                == 0);
        }
        QVERIFY(setTimes(path, old.st_atim, modified));
        const struct stat now = statOf(path);
        // These two check the set-up, not the store: size and second must really agree with the
        // old file, or the final read would prove less than the row's name says.
        QCOMPARE(now.st_size, old.st_size);
        QCOMPARE(now.st_mtim.tv_sec, old.st_mtim.tv_sec);
    }
    QCOMPARE(store.ReadString(options, file, QString()), QStringLiteral("bbbb"));
}

void TestSettingsStore::unchangedWriteLeavesTheFile_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("changes");
    QTest::newRow("the same text") << "Options"
                                   << "file"
                                   << "/bin/true" << false;
    QTest::newRow("names in another letter case") << "OPTIONS"
                                                  << "File"
                                                  << "/bin/true" << false;
    QTest::newRow("the same number") << "Mainform"
                                     << "Top"
                                     << "5" << false;
    // The value reads the same, but its line gains quotes, so the bytes differ and the file is
    // written. What decides is the line's text, not the value it stands for.
    QTest::newRow("the same value, written unquoted by hand") << "Options"
                                                              << "dir"
                                                              << "/tmp" << true;
    QTest::newRow("another text") << "Options"
                                  << "file"
                                  << "/bin/false" << true;
}

void TestSettingsStore::unchangedWriteLeavesTheFile()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, changes);
    const QByteArray content("[Options]\r\nfile=\"/bin/true\"\r\ndir=/tmp\r\n[MainForm]\r\ntop=\"5\"\r\n");
    m_tc->writeStore(content);
    const QString path = m_tc->storePath();
    // An hour old, so that a rewrite shows in the modification time too.
    timespec hourAgo {};
    ::clock_gettime(CLOCK_REALTIME, &hourAgo);
    hourAgo.tv_sec -= 3600;
    QVERIFY(setTimes(path, hourAgo, hourAgo));
    TRegIniFile store(StoreName);
    // This write also replaces the file, so its times are set back once more below before the
    // state to compare with is taken.
    store.WriteString(QStringLiteral("Custom"), QStringLiteral("k"), QStringLiteral("v")); // makes the lock
    const QByteArray written = m_tc->readStore();
    QVERIFY(setTimes(path, hourAgo, hourAgo));
    const struct stat before = statOf(path);

    store.WriteString(section, key, value);
    const struct stat after = statOf(path);
    QCOMPARE(store.ReadString(section, key, QString()), value);
    // A real write puts a new file in the store's place. Both exist side by side until then, so
    // their inode numbers differ; an unchanged inode means that no replacement took place.
    QCOMPARE(after.st_ino != before.st_ino, changes);
    QCOMPARE(after.st_mtim.tv_sec != before.st_mtim.tv_sec || after.st_mtim.tv_nsec != before.st_mtim.tv_nsec,
        changes);
    QCOMPARE(m_tc->readStore() != written, changes);
    QCOMPARE(names(m_tc->dir()), (QStringList { StoreName, StoreName + QLatin1String(".lock") }));
}

void TestSettingsStore::oddStores_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("file"); // as read; "default" when the store reads as absent
    QTest::addColumn<QString>("writeError");
    QTest::addColumn<QByteArray>("afterWrite"); // of "Options" "dir" "/tmp", when it succeeds
    // A lone CR ends the lines here. The store reads such a file and, when it adds a line, ends
    // that with a CR as well.
    const QByteArray crOnly(
        "; old Mac line ends\r[Options]\rfile=\"/bin/true\"\rparams=x\r[MainForm]\rtop=1");
    QTest::newRow("cr only") << crOnly << "/bin/true" << QString()
                             << QByteArray("; old Mac line ends\r[Options]\rfile=\"/bin/true\"\rparams=x\r"
                                           "dir=\"/tmp\"\r[MainForm]\rtop=1");
    // The length is given because the text contains zero bytes, at which a plain literal would be
    // cut short: 2 bytes of byte order mark and 17 characters of 2 bytes each make 36.
    const QByteArray utf16le("\xFF\xFE[\0O\0p\0t\0i\0o\0n\0s\0]\0\n\0f\0i\0l\0e\0=\0x\0\n\0", 36);
    QTest::newRow("utf-16 little endian") << utf16le << "default"
                                          << "Failed to create key Options" << QByteArray();
    const QByteArray utf16be("\xFE\xFF\0[\0O\0p\0t\0i\0o\0n\0s\0]\0\n\0f\0i\0l\0e\0=\0x\0\n", 36);
    QTest::newRow("utf-16 big endian") << utf16be << "default"
                                       << "Failed to create key Options" << QByteArray();
    // As iconv writes UTF-16LE and UTF-16BE: without a byte order mark.
    QTest::newRow("utf-16 little endian without bom") << utf16le.sliced(2) << "default"
                                                      << "Failed to create key Options" << QByteArray();
    QTest::newRow("utf-16 big endian without bom") << utf16be.sliced(2) << "default"
                                                   << "Failed to create key Options" << QByteArray();
}

void TestSettingsStore::oddStores()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, file);
    QFETCH(QString, writeError);
    QFETCH(QByteArray, afterWrite);
    m_tc->writeStore(content);
    TRegIniFile store(StoreName);
    const QString options = QStringLiteral("Options");
    QCOMPARE(store.ReadString(options, QStringLiteral("file"), QStringLiteral("default")), file);
    QCOMPARE(storeErrorOf([&] { store.WriteString(options, QStringLiteral("dir"), QStringLiteral("/tmp")); }),
        writeError);
    // Where the write is refused the bytes must be untouched: adding a UTF-8 line to UTF-16 text
    // would spoil the file for both encodings.
    QCOMPARE(m_tc->readStore(), writeError.isEmpty() ? afterWrite : content);
}

void TestSettingsStore::unreadStoreIsReported_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why"); // empty: nothing to report
    QTest::newRow("a store") << "store" << QString();
    QTest::newRow("no store") << "missing" << QString();
    // 16 * 1024 * 1024 bytes are still read; a single byte more is refused.
    QTest::newRow("at the limit") << "16 MiB" << QString();
    QTest::newRow("over the limit") << "16 MiB + 1"
                                    << "it is larger than 16 MiB";
    QTest::newRow("utf-16 without bom") << "utf-16"
                                        << "it is UTF-16 text, and only UTF-8 is read";
    QTest::newRow("a directory") << "directory"
                                 << "it is not a regular file";
    QTest::newRow("a fifo") << "fifo"
                            << "it is not a regular file";
}

void TestSettingsStore::unreadStoreIsReported()
{
    QFETCH(QString, kind);
    QFETCH(QString, why);
    const QString path = m_tc->storePath();
    const QByteArray native = QFile::encodeName(path);
    const QByteArray content("[Options]\nhour=\"5\"\n");
    if (kind == QLatin1String("directory")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    } else if (kind == QLatin1String("utf-16")) {
        // Each ASCII byte followed by a zero byte is its little-endian UTF-16 form, here without a
        // byte order mark.
        QByteArray utf16;
        for (const char c : content)
            utf16 += QByteArray(1, c) + '\0';
        m_tc->writeStore(utf16);
    } else if (kind != QLatin1String("missing")) {
        m_tc->writeStore(content);
        // Sparse: the size costs no disk.
        if (kind.startsWith(QLatin1String("16 MiB")))
            QCOMPARE(
                ::truncate(native.constData(), 16 * 1024 * 1024 + (kind.endsWith(QLatin1String("1")))), 0);
    }
    // Examined with lstat, which does not follow links, before the store is constructed. For the
    // missing store it fails, and that row returns before the result is needed.
    struct stat before { };
    const bool existed = ::lstat(native.constData(), &before) == 0;
    // Not opened here when it is a FIFO: that would wait for a writer.
    const bool regular = existed && S_ISREG(before.st_mode);
    const QByteArray bytesBefore = regular ? readBytes(path) : QByteArray();

    // Constructing the store and checking it must not wait on the FIFO, which has no writer; an
    // ordinary blocking open for reading would hang the test here.
    TRegIniFile store(StoreName);
    const QString message = storeErrorOf([&] { store.checkReadable(); });
    if (why.isEmpty()) {
        QVERIFY2(message.isEmpty(), qPrintable(message));
        return;
    }
    QCOMPARE(message,
        QStringLiteral(
            "The settings file %1 is not read: %2. Solvane uses its defaults and leaves the file as "
            "it is.")
            .arg(path, why));
    // Its values read as missing, and no write touches it.
    QCOMPARE(store.ReadString(QStringLiteral("Options"), QStringLiteral("hour"), QStringLiteral("7")),
        QStringLiteral("7"));
    // Any message will do, as the point is that the write raises instead of pretending to have
    // stored the value.
    QVERIFY(!storeErrorOf([&] {
        store.WriteString(QStringLiteral("Options"), QStringLiteral("hour"), "6");
    }).isEmpty());
    struct stat after { };
    QVERIFY(existed && ::lstat(native.constData(), &after) == 0);
    // The same inode and size show that the odd entry was neither replaced nor extended, for the
    // directory and the FIFO as well, whose contents are not compared.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_size, before.st_size);
    if (regular)
        QCOMPARE(readBytes(path), bytesBefore);
}

void TestSettingsStore::unwritableNamesRaise_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    // The message tells which part was refused: a bad key or value gives "Failed to set data", a
    // bad section name "Failed to create key". Written as it stands, a key with an equals sign or
    // a line break would not make one line with that key.
    QTest::newRow("key with equals") << "Options"
                                     << "a=b"
                                     << "v"
                                     << "Failed to set data for 'a=b'";
    QTest::newRow("empty key") << "Options"
                               << ""
                               << "v"
                               << "Failed to set data for ''";
    QTest::newRow("key with newline") << "Options"
                                      << "a\nb"
                                      << "v"
                                      << "Failed to set data for 'a\nb'";
    // Half of a surrogate pair has no UTF-8 form, so this value could not be stored without
    // changing it.
    QTest::newRow("unpaired surrogate")
        << "Options"
        << "file" << QString(QChar(0xDC00)) << "Failed to set data for 'file'";
    // Written raw, this name would spill over into a second section header.
    QTest::newRow("section with newline") << "Bad\n[Section"
                                          << "k"
                                          << "v"
                                          << "Failed to create key Bad\n[Section";
    // The two blanks in the message are right: one belongs to the message, the other to the name.
    QTest::newRow("section with blank around") << " Options"
                                               << "k"
                                               << "v"
                                               << "Failed to create key  Options";
}

void TestSettingsStore::unwritableNamesRaise()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, message);
    const QByteArray content("[Options]\nfile=\"x\"\n");
    m_tc->writeStore(content);
    TRegIniFile store(StoreName);
    QCOMPARE(storeErrorOf([&] { store.WriteString(section, key, value); }), message);
    QCOMPARE(m_tc->readStore(), content);
}

void TestSettingsStore::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("readOnly"); // otherwise full
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("message");
    QTest::newRow("full, existing section") << false << "options"
                                            << "Failed to set data for 'file'";
    QTest::newRow("full, new section") << false << "Fresh"
                                       << "Failed to create key Fresh";
    QTest::newRow("read-only, existing section") << true << "Options"
                                                 << "Failed to set data for 'file'";
    QTest::newRow("read-only, new section") << true << "Fresh"
                                            << "Failed to create key Fresh";
}

void TestSettingsStore::failedWriteKeepsTheOldFile()
{
    QFETCH(bool, readOnly);
    QFETCH(QString, section);
    QFETCH(QString, message);
    // Mounted before the store is made, so that the store's file lies on the small file system.
    // Declared before the store too, so it is unmounted only after the store object has ended.
    // When mounting is not permitted, the branches below provoke the failure by other means.
    TmpfsMount mount(m_tc->dir(), 64 * 1024);
    TRegIniFile store(StoreName);
    // The first writes succeed and also make the lock file, which is why the lock is expected in
    // the listing after the failure.
    store.WriteString(QStringLiteral("Options"), QStringLiteral("file"), QStringLiteral("old"));
    store.WriteString(QStringLiteral("Options"), QStringLiteral("params"), QStringLiteral("kept"));
    const QByteArray before = m_tc->readStore();
    // Much longer than the old text, so the new file cannot fit where the old one just does.
    const QString newValue(2000, QLatin1Char('n'));
    auto write = [&] { store.WriteString(section, QStringLiteral("file"), newValue); };

    QString error;
    if (mount.isMounted() && readOnly) {
        QVERIFY(mount.makeReadOnly());
        error = storeErrorOf(write);
    } else if (mount.isMounted()) {
        // The room is used up only for the one write. The filler is removed before the checks, so
        // the listing shows only what the store itself left behind.
        fillFileSystem(m_tc->dir() + QLatin1String("/filler"));
        error = storeErrorOf(write);
        QVERIFY(QFile::remove(m_tc->dir() + QLatin1String("/filler")));
    } else if (readOnly) {
        // Root may write to a directory whatever its permissions are, so taking them away would
        // provoke no failure.
        if (::geteuid() == 0)
            QSKIP("A read-only file system needs a tmpfs mount, which is not permitted here");
        QVERIFY(QFile::setPermissions(m_tc->dir(), QFile::ReadOwner | QFile::ExeOwner));
        error = storeErrorOf(write);
        // Given back at once, before any check can end the test, since the directory must be
        // writable to be removed.
        QVERIFY(QFile::setPermissions(m_tc->dir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    } else {
        // The limit is the size of the old file, 35 bytes here, so the longer replacement fails
        // partway. It holds until the end of this block, and nothing after it is affected.
        const FileSizeLimit limit(rlim_t(before.size()));
        if (!limit.isActive())
            QSKIP("Neither a tmpfs mount nor a file size limit is possible here");
        error = storeErrorOf(write);
    }

    QCOMPARE(error, message);
    QCOMPARE(m_tc->readStore(), before);
    QCOMPARE(names(m_tc->dir()), (QStringList { StoreName, StoreName + QLatin1String(".lock") }));
    // The text kept in memory must not run ahead of the file: after the failed write a read still
    // gives the old value, not the one that never arrived.
    QCOMPARE(store.ReadString(QStringLiteral("Options"), QStringLiteral("file"), QString()),
        QStringLiteral("old"));
}

void TestSettingsStore::newSectionWithoutDirectory_data()
{
    QTest::addColumn<bool>("readOnlyMount"); // otherwise below a regular file
    QTest::newRow("below a regular file") << false;
    QTest::newRow("on a read-only file system") << true;
}

void TestSettingsStore::newSectionWithoutDirectory()
{
    QFETCH(bool, readOnlyMount);
    const QString base = m_tc->dir() + QLatin1String("/base");
    std::optional<TmpfsMount> mount;
    if (readOnlyMount) {
        QVERIFY(QDir().mkpath(base));
        mount.emplace(base, 64 * 1024);
        if (!mount->isMounted())
            QSKIP("A read-only file system needs a tmpfs mount, which is not permitted here");
        QVERIFY(mount->makeReadOnly());
    } else {
        // With a regular file as the parent no directory can be made, whoever runs the test.
        writeBytes(base, "a regular file");
    }
    m_tc->pointAt(base + QLatin1String("/config"));
    const QStringList before = TempConfig::listing(m_tc->dir());

    TRegIniFile store(StoreName);
    QCOMPARE(store.ReadString(QStringLiteral("Options"), QStringLiteral("file"), QStringLiteral("d")),
        QStringLiteral("d"));
    // No section exists, since there is no file to hold one, so the error is that of creating the
    // section. This holds for text and for integers alike.
    QCOMPARE(storeErrorOf([&] {
        store.WriteString(QStringLiteral("Options"), QStringLiteral("file"), QStringLiteral("x"));
    }),
        QStringLiteral("Failed to create key Options"));
    QCOMPARE(storeErrorOf([&] { store.WriteInteger(QStringLiteral("Mainform"), QStringLiteral("Left"), 1); }),
        QStringLiteral("Failed to create key Mainform"));
    QCOMPARE(TempConfig::listing(m_tc->dir()), before);
}

void TestSettingsStore::concurrentWritersLoseNothing()
{
    // Four writers with 20 keys each, every key written to two sections, make 160 value lines.
    // With [Options] and four sections of the writers' own the file must end up with 165 lines.
    const int writers = 4;
    const int keysEach = 20;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int w = 0; w < writers; ++w) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // All writers are started before the first is waited for, so that they overlap. They
        // inherit this process's environment and with it the temporary configuration directory.
        process->start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--write-keys"), QString::number(w), QString::number(keysEach) });
        processes.push_back(std::move(process));
    }
    for (auto& process : processes) {
        QVERIFY(process->waitForFinished(120000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
    }

    const TRegIniFile store(StoreName);
    for (int w = 0; w < writers; ++w) {
        for (int i = 0; i < keysEach; ++i) {
            // A key missing from [Options] means that one writer overwrote another's change; one
            // missing from a writer's own section means the same for the file as a whole.
            QCOMPARE(
                store.ReadString(QStringLiteral("Options"), writerKey(w, i), QString()), writerValue(w, i));
            QCOMPARE(store.ReadString(QStringLiteral("Writer%1").arg(w), writerKey(w, i), QString()),
                writerValue(w, i));
        }
    }
    // Each section and each value once, and nothing left behind but the lock.
    QCOMPARE(m_tc->readStore().count('\n'), writers * keysEach * 2 + writers + 1);
    QCOMPARE(names(m_tc->dir()), (QStringList { StoreName, StoreName + QLatin1String(".lock") }));
}

void TestSettingsStore::staleTemporaryFilesAreRemoved()
{
    TRegIniFile store(StoreName);
    bool ok = false;
    const qint64 pidMax = readBytes(QStringLiteral("/proc/sys/kernel/pid_max")).trimmed().toLongLong(&ok);
    QVERIFY(ok);
    // No process can have a number above the system's maximum, so this owner is certainly gone.
    const QString deadPid = QString::number(pidMax + 1);
    const QString livePid = QString::number(::getpid());
    // A temporary file's name holds the store's name, the number of the process that made it and a
    // further part, between a leading dot and ".tmp". The store judges by the name whose file it
    // is.
    const QString deadOwner = QStringLiteral(".quorvel.ini.%1.1a2b.tmp").arg(deadPid);
    // This file's owner is alive, but the file is given an age of an hour below. It is removed all
    // the same, as a number can have passed to a new process since.
    const QString oldOfLiveOwner = QStringLiteral(".quorvel.ini.%1.3c4d.tmp").arg(livePid);
    // Owner alive and file fresh: a write may be under way, so this one must survive.
    const QString freshOfLiveOwner = QStringLiteral(".quorvel.ini.%1.5e6f.tmp").arg(livePid);
    const QString otherStore = QStringLiteral(".other.ini.%1.7a8b.tmp").arg(deadPid);
    const QString backup = QStringLiteral("quorvel.ini.bak");
    for (const QString& name : { deadOwner, oldOfLiveOwner, freshOfLiveOwner, otherStore, backup })
        writeBytes(m_tc->dir() + QLatin1Char('/') + name, "[Options]\nfile=\"half");
    setModificationTime(m_tc->dir() + QLatin1Char('/') + oldOfLiveOwner, ::time(nullptr) - 3600);

    const QStringList before = names(m_tc->dir());
    // A read leaves the leftovers alone; the clearing up is part of a write.
    store.ReadString(QStringLiteral("Options"), QStringLiteral("file"), QString());
    QCOMPARE(names(m_tc->dir()), before);

    store.WriteString(QStringLiteral("Options"), QStringLiteral("file"), QStringLiteral("x"));
    QStringList expected { StoreName, StoreName + QLatin1String(".lock"), freshOfLiveOwner, otherStore,
        backup };
    // Both lists are sorted in the same way, since the directory listing's order need not be that
    // of a sorted QStringList.
    expected.sort();
    QStringList actual = names(m_tc->dir());
    actual.sort();
    QCOMPARE(actual, expected);
}

void TestSettingsStore::writeKeepsPermissionsAndLeavesOnlyTheLock()
{
    TRegIniFile store(StoreName);
    // 0640 differs from a private mode, so a file created anew with a mode of its own choosing
    // would show. Two writes follow, as the second one starts from a file that the first has
    // already replaced.
    QVERIFY(
        QFile::setPermissions(m_tc->storePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    store.WriteString(QStringLiteral("Options"), QStringLiteral("file"), QStringLiteral("x"));
    store.WriteString(QStringLiteral("Options"), QStringLiteral("file"), QStringLiteral("y"));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(m_tc->storePath()).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0640u);
    QCOMPARE(names(m_tc->dir()), (QStringList { StoreName, StoreName + QLatin1String(".lock") }));
    QCOMPARE(m_tc->readStore(), QByteArray("[Options]\nfile=\"y\"\n"));
}

void TestSettingsStore::temporaryFileIsCreatedWithTheFinalMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("mask");
    QTest::newRow("private store, umask 022") << 0600 << 022;
    QTest::newRow("private store, umask 0") << 0600 << 0;
    // Here the umask takes the group's right away at creation, and the store has to add it back
    // explicitly.
    QTest::newRow("group-readable store, umask 077") << 0640 << 077;
    QTest::newRow("shared store, umask 022") << 0644 << 022;
}

void TestSettingsStore::temporaryFileIsCreatedWithTheFinalMode()
{
    QFETCH(int, mode);
    QFETCH(int, mask);
    m_tc->writeStore("[Options]\nparams=\"old\"\n");
    QCOMPARE(::chmod(QFile::encodeName(m_tc->storePath()).constData(), mode_t(mode)), 0);
    // The mask belongs to the whole process. It is put back before the first comparison below, so
    // that a failing check cannot leave it changed for the tests that follow.
    const mode_t previousMask = ::umask(mode_t(mask));
    // The temporary files' modes right after they are created, before anything is written.
    static QString dir;
    static QList<int> created;
    dir = m_tc->dir();
    // The list is static for the hook's sake and would otherwise still hold the modes of the
    // previous row.
    created.clear();
    {
        // The hook runs just before the file's mode is set explicitly, so what it sees is the mode
        // the file was created with.
        const OperationLog log([](const char* operation, int) {
            if (qstrcmp(operation, "temporary fchmod") != 0)
                return;
            for (const QString& name : names(dir)) {
                if (name.startsWith(QLatin1String(".quorvel.ini.")) && name.endsWith(QLatin1String(".tmp")))
                    created << int(statOf(dir + QLatin1Char('/') + name).st_mode & 07777);
            }
        });
        TRegIniFile store(StoreName);
        store.WriteString(QStringLiteral("Options"), QStringLiteral("params"), QStringLiteral("secret"));
    }
    ::umask(previousMask);
    QCOMPARE(created.size(), 1);
    // The new file may start with fewer rights than the store but with none beyond them. A 0640
    // store under umask 077 may start as 0600, as 0600 & ~0640 is 0; a 0644 file for a 0600 store
    // would leave 044 and fail, being readable by others before its mode is set.
    QCOMPARE(created.front() & ~mode, 0);
    QCOMPARE(int(statOf(m_tc->storePath()).st_mode & 07777), mode);
    QCOMPARE(m_tc->readStore(), QByteArray("[Options]\nparams=\"secret\"\n"));
}

void TestSettingsStore::rootWritingAUsersStoreKeepsItsOwnerAndMode()
{
    REQUIRE_ROOT();
    // The user's configuration directory, private to the user, below a directory the user can pass.
    QCOMPARE(::chmod(QFile::encodeName(m_tc->dir()).constData(), 0711), 0);
    const QString home = m_tc->dir() + QLatin1String("/user");
    QVERIFY(QDir().mkdir(home));
    QCOMPARE(::chown(QFile::encodeName(home).constData(), OtherUser, OtherUser), 0);
    QCOMPARE(::chmod(QFile::encodeName(home).constData(), 0700), 0);
    m_tc->pointAt(home);
    const QString path = home + QLatin1Char('/') + StoreName;
    writeBytes(path, "[Options]\nfile=\"/bin/true\"\n");
    // The group is neither root's nor the user's own, so owner and group must both be carried over
    // from the old file when root replaces it.
    QCOMPARE(::chown(QFile::encodeName(path).constData(), OtherUser, OtherGroup), 0);
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0600), 0);

    TRegIniFile store(StoreName);
    store.WriteString(QStringLiteral("Options"), QStringLiteral("params"), QStringLiteral("secret"));
    const struct stat st = statOf(path);
    QCOMPARE(st.st_uid, OtherUser);
    QCOMPARE(st.st_gid, OtherGroup);
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
    // The lock made by root has to belong to the user as well, or the user's later writes would
    // depend on a file of root's.
    QCOMPARE(statOf(path + QLatin1String(".lock")).st_uid, OtherUser);

    // The user reads it and writes it on.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
    const std::unique_ptr<QProcess> child(
        runAsOtherUser({ QStringLiteral("--read-params-write-dir") }, environment));
    QVERIFY(child->waitForFinished(60000));
    QCOMPARE(child->exitCode(), 0);
    QCOMPARE(QString::fromUtf8(child->readAllStandardOutput()), QStringLiteral("secret"));
    // Root's store object, which has kept the text of its own write, sees what the other process
    // wrote.
    QCOMPARE(store.ReadString(QStringLiteral("Options"), QStringLiteral("dir"), QString()),
        QStringLiteral("written by the user"));
    // Only the owner is checked this time: the user is not in the file's group and so has no right
    // to give the new file to it.
    QCOMPARE(statOf(path).st_uid, OtherUser);

    // A lock that an older root run left to root still lets the user write.
    const QByteArray lock = QFile::encodeName(path + QLatin1String(".lock"));
    // With root as its owner and mode 0644 the user can open the lock for reading only, and that
    // has to be enough to take it.
    QCOMPARE(::chown(lock.constData(), 0, 0), 0);
    QCOMPARE(::chmod(lock.constData(), 0644), 0);
    // The rewrite drops the "dir" value that the first child stored, so finding it again below
    // proves that the second child's write went through.
    writeBytes(path, "[Options]\nparams=\"secret\"\n");
    const std::unique_ptr<QProcess> again(
        runAsOtherUser({ QStringLiteral("--read-params-write-dir") }, environment));
    QVERIFY(again->waitForFinished(60000));
    QCOMPARE(again->exitCode(), 0);
    QCOMPARE(store.ReadString(QStringLiteral("Options"), QStringLiteral("dir"), QString()),
        QStringLiteral("written by the user"));
}

void TestSettingsStore::linkedStoreStaysALink()
{
    QVERIFY(QDir(m_tc->dir()).mkdir(QStringLiteral("dotfiles")));
    const QString target = m_tc->dir() + QLatin1String("/dotfiles/quorvel.ini");
    writeBytes(target, "[Options]\nfile=\"old\"\n");
    // The link's target is relative and counts from the link's own directory, whatever the working
    // directory is. The store has to resolve it in the same way.
    QVERIFY(QFile::link(QStringLiteral("dotfiles/quorvel.ini"), m_tc->storePath()));
    TRegIniFile store(StoreName);
    store.WriteString(QStringLiteral("Options"), QStringLiteral("file"), QStringLiteral("new"));
    // Renaming a new file onto the link's path would replace the link by a regular file and leave
    // the target with the old text; the replacement has to happen at the target.
    QVERIFY(QFileInfo(m_tc->storePath()).isSymLink());
    QCOMPARE(readBytes(target), QByteArray("[Options]\nfile=\"new\"\n"));
    QCOMPARE(store.ReadString(QStringLiteral("Options"), QStringLiteral("file"), QString()),
        QStringLiteral("new"));
}

int main(int argc, char** argv)
{
    // The tests start this same program again as a child, and these branches do the child's work.
    // They come before the application object and the test runner, which would take the arguments
    // for its own. The number of arguments must match exactly, otherwise the tests run.
    if (argc == 4 && qstrcmp(argv[1], "--write-keys") == 0)
        return runWriter(std::atoi(argv[2]), std::atoi(argv[3]));
    if (argc == 2 && qstrcmp(argv[1], "--store-file") == 0) {
        // Printed as native bytes without a line feed, because the parent compares the whole
        // output with the expected path.
        std::fputs(QFile::encodeName(TRegIniFile(StoreName).fileName()).constData(), stdout);
        return 0;
    }
    if (argc == 2 && qstrcmp(argv[1], "--read-params-write-dir") == 0) {
        try {
            // The store is made inside the try, and its errors end the child with 1. A params
            // value it cannot find comes out as "(default)", which the parent tells apart from the
            // stored text.
            TRegIniFile store(StoreName);
            std::fputs(store
                           .ReadString(QStringLiteral("Options"), QStringLiteral("params"),
                               QStringLiteral("(default)"))
                           .toUtf8()
                           .constData(),
                stdout);
            store.WriteString(
                QStringLiteral("Options"), QStringLiteral("dir"), QStringLiteral("written by the user"));
        } catch (const StoreError& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            return 1;
        }
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestSettingsStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settingsstore.moc"
