// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/linux/FolderReads.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// The reads of user-named folders and files on Linux: what they find, the same in place
// and in a child, and on a file system that does not answer (hangfs, the tests' FUSE file
// system that holds every request until told) an answer within the limit, with the event
// loop running meanwhile.
class TestFolderReads : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();

    void listsEntries_data();
    void listsEntries();
    void folderThatCannotBeOpened_data();
    void folderThatCannotBeOpened();
    void readsFiles_data();
    void readsFiles();
    void readsRangesOfFiles_data();
    void readsRangesOfFiles();
    void fileSystemThatDoesNotAnswer();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

Q_DECLARE_METATYPE(ReadPlace)

namespace {

QString describe(const FolderListing& listing)
{
    if (listing.outcome == FolderListing::Outcome::NoAnswer)
        return QStringLiteral("no answer");
    if (listing.outcome == FolderListing::Outcome::Failed)
        return QStringLiteral("failed: %1").arg(listing.error);
    QStringList entries;
    for (const FolderEntry& entry : listing.entries) {
        const char* kind = entry.kind == FolderEntry::Kind::Directory ? "dir"
            : entry.kind == FolderEntry::Kind::File                   ? "file"
                                                                      : "other";
        entries << QStringLiteral("%1 %2%3").arg(
            entry.name, QLatin1String(kind), entry.hidden ? QStringLiteral(" hidden") : QString());
    }
    entries.sort();
    return entries.join(QLatin1String(", "));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

void addPlaces()
{
    QTest::addColumn<ReadPlace>("place");
}

}

void TestFolderReads::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestFolderReads::listsEntries_data()
{
    addPlaces();
    QTest::newRow("in place") << ReadPlace::Safest;
    QTest::newRow("in a child") << ReadPlace::Child;
}

void TestFolderReads::listsEntries()
{
    QFETCH(ReadPlace, place);
    const QDir dir(m_dir->path());
    QVERIFY(dir.mkdir("sub"));
    QVERIFY(dir.mkdir(".git"));
    writeFile(dir.filePath("file"), "x");
    writeFile(dir.filePath(".hidden"), "x");
    writeFile(dir.filePath("name with blanks"), "x");
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600), 0);
    QVERIFY(QFile::link(dir.filePath("sub"), dir.filePath("to-sub")));
    QVERIFY(QFile::link("file", dir.filePath("to-file")));
    QVERIFY(QFile::link(dir.filePath("missing"), dir.filePath("broken")));
    QVERIFY(QFile::link(dir.filePath("fifo"), dir.filePath("to-fifo")));

    QCOMPARE(describe(listFolder(dir.path(), 5000, place)),
        QStringLiteral(".git dir hidden, .hidden file hidden, broken other, fifo other, file file, "
                       "name with blanks file, sub dir, to-fifo other, to-file file, to-sub dir"));
    QCOMPARE(describe(listFolder(dir.filePath("sub"), 5000, place)), QString());
}

void TestFolderReads::folderThatCannotBeOpened_data()
{
    addPlaces();
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error");
    for (const auto& [tag, place] :
        { std::pair { "in place", ReadPlace::Safest }, std::pair { "in a child", ReadPlace::Child } }) {
        QTest::addRow("missing, %s", tag) << place << "missing" << ENOENT;
        QTest::addRow("a file, %s", tag) << place << "file" << ENOTDIR;
        QTest::addRow("a broken link, %s", tag) << place << "broken" << ENOENT;
        QTest::addRow("below a file, %s", tag) << place << "file/below" << ENOTDIR;
    }
}

void TestFolderReads::folderThatCannotBeOpened()
{
    QFETCH(ReadPlace, place);
    QFETCH(QString, name);
    QFETCH(int, error);
    const QDir dir(m_dir->path());
    writeFile(dir.filePath("file"), "x");
    QVERIFY(QFile::link(dir.filePath("missing"), dir.filePath("broken")));
    const FolderListing listing = listFolder(dir.filePath(name), 5000, place);
    QCOMPARE(describe(listing), QStringLiteral("failed: %1").arg(error));
}

void TestFolderReads::readsFiles_data()
{
    addPlaces();
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<qint64>("maxBytes");
    // "name size bytes-read" for each file read.
    QTest::addColumn<QStringList>("read");
    for (const auto& [tag, place] :
        { std::pair { "in place", ReadPlace::Safest }, std::pair { "in a child", ReadPlace::Child } }) {
        QTest::addRow("two, one larger than a pipe, %s", tag)
            << place << QStringList { "small", "large" } << qint64(1 << 20)
            << QStringList { "small 10 10", "large 300000 300000" };
        QTest::addRow("cut to the limit, %s", tag) << place << QStringList { "small", "large" } << qint64(5)
                                                   << QStringList { "small 10 5", "large 300000 5" };
        QTest::addRow("a missing file ends the list, %s", tag)
            << place << QStringList { "small", "missing", "large" } << qint64(1 << 20)
            << QStringList { "small 10 10" };
        QTest::addRow("a FIFO ends it without waiting, %s", tag)
            << place << QStringList { "small", "fifo", "large" } << qint64(1 << 20)
            << QStringList { "small 10 10" };
        QTest::addRow("so does a folder, %s", tag)
            << place << QStringList { "folder", "small" } << qint64(1 << 20) << QStringList {};
        QTest::addRow("a link to a file, a relative path, %s", tag)
            << place << QStringList { "link", "relative" } << qint64(1 << 20)
            << QStringList { "link 10 10", "relative 10 10" };
    }
}

void TestFolderReads::readsFiles()
{
    QFETCH(ReadPlace, place);
    QFETCH(QStringList, names);
    QFETCH(qint64, maxBytes);
    QFETCH(QStringList, read);
    const QDir dir(m_dir->path());
    const QByteArray small = "0123456789";
    QByteArray large(300000, 'x');
    for (int i = 0; i < large.size(); i += 7)
        large[i] = char(i % 251);
    writeFile(dir.filePath("small"), small);
    writeFile(dir.filePath("large"), large);
    QVERIFY(dir.mkdir("folder"));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600), 0);
    QVERIFY(QFile::link(dir.filePath("small"), dir.filePath("link")));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.filePath("folder")));
    writeFile(dir.filePath("folder/relative"), small);

    QStringList paths;
    for (const QString& name : names)
        paths << (name == QLatin1String("relative") ? name : dir.filePath(name));
    const std::optional<QList<FileContents>> files = readRegularFiles(paths, maxBytes, 5000, place);
    QVERIFY(QDir::setCurrent(previous));
    QVERIFY(files.has_value());
    QStringList got;
    for (qsizetype i = 0; i < files->size(); ++i) {
        const FileContents& file = files->at(i);
        got << QStringLiteral("%1 %2 %3").arg(names[i]).arg(file.size).arg(file.bytes.size());
        const QByteArray& whole = file.size == small.size() ? small : large;
        QCOMPARE(file.bytes, whole.left(file.bytes.size()));
    }
    QCOMPARE(got, read);
}

void TestFolderReads::readsRangesOfFiles_data()
{
    addPlaces();
    for (const auto& [tag, place] :
        { std::pair { "in place", ReadPlace::Safest }, std::pair { "in a child", ReadPlace::Child } })
        QTest::addRow("%s", tag) << place;
}

void TestFolderReads::readsRangesOfFiles()
{
    QFETCH(ReadPlace, place);
    const QDir dir(m_dir->path());
    QByteArray large(300000, 'x');
    for (int i = 0; i < large.size(); ++i)
        large[i] = char(i % 251);
    writeFile(dir.filePath("large"), large);
    writeFile(dir.filePath("small"), "0123456789");
    // Out of order, one larger than a pipe, one past the end, one empty; a file without
    // ranges gives its size alone.
    const QList<QList<FileRange>> ranges { { { 299990, 20 }, { 5, 3 }, { 1000, 200000 }, { 7, 0 } }, {},
        { { 2, 4 } } };
    const std::optional<QList<FileContents>> files = readFileRanges(
        { dir.filePath("large"), dir.filePath("small"), dir.filePath("large") }, ranges, 5000, place);
    QVERIFY(files.has_value());
    QCOMPARE(files->size(), 3);
    QCOMPARE(files->at(0).size, large.size());
    QCOMPARE(files->at(0).bytes, large.mid(299990) + large.mid(5, 3) + large.mid(1000, 200000));
    QCOMPARE(files->at(1).size, 10);
    QCOMPARE(files->at(1).bytes, QByteArray());
    QCOMPARE(files->at(2).bytes, large.mid(2, 4));
}

void TestFolderReads::fileSystemThatDoesNotAnswer()
{
    // Under CI as root FUSE must work; elsewhere (a container without it) the check skips.
    const bool required = qgetenv("CI") == "true" && ::geteuid() == 0;
    const QString hangfs = QCoreApplication::applicationDirPath() + QLatin1String("/hangfs");
    if (!QFile::exists(QStringLiteral("/dev/fuse")) || !QFile::exists(hangfs)) {
        if (required)
            QFAIL("no /dev/fuse or hangfs");
        QSKIP("no /dev/fuse or hangfs");
    }
    const QDir dir(m_dir->path());
    QVERIFY(dir.mkdir("share"));
    QVERIFY(dir.mkdir("local"));
    const QString share = dir.filePath("share");
    QProcess fileSystem;
    // It answers not even for its root: a look at the mount point blocks too.
    fileSystem.start(hangfs, { share, QStringLiteral("--hold-root") });
    QVERIFY(fileSystem.waitForStarted());
    const pid_t fileSystemPid = pid_t(fileSystem.processId());
    // Whatever happens below, the file system answers after 20 s, so that a read that
    // was wrongly made in place ends and the test fails instead of hanging for good.
    std::atomic<bool> done { false };
    std::thread releaser([&done, fileSystemPid] {
        for (int i = 0; i < 200 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::kill(fileSystemPid, SIGUSR1);
    });
    auto finish = qScopeGuard([&] {
        done = true;
        releaser.join();
        // A TERM that comes between two of its reads of requests is seen at the next one
        // only: it is repeated until it ends.
        for (int i = 0; i < 25 && fileSystem.state() != QProcess::NotRunning; ++i) {
            ::kill(fileSystemPid, SIGTERM);
            fileSystem.waitForFinished(200);
        }
        if (fileSystem.state() != QProcess::NotRunning) {
            fileSystem.kill();
            fileSystem.waitForFinished();
        }
        ::umount2(QFile::encodeName(share).constData(), MNT_DETACH);
    });
    fileSystem.setReadChannel(QProcess::StandardError);
    QByteArray said;
    while (!said.contains("mounted") && fileSystem.waitForReadyRead(10000))
        said += fileSystem.readAll();
    if (!said.contains("mounted")) {
        if (required)
            QFAIL("hangfs did not mount: " + said);
        QSKIP("hangfs did not mount: " + said);
    }
    QVERIFY(!pathCannotHang(share));

    // A lock held while a child is made (as the instance lock is): the child left waiting
    // must not keep it once Solvane lets it go.
    const QTemporaryDir lockDir;
    const QByteArray lockPath = QFile::encodeName(lockDir.filePath("lock"));
    const int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(lock >= 0);
    QCOMPARE(::flock(lock, LOCK_EX | LOCK_NB), 0);

    // The event loop goes on while a child waits on the share.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(20);
    QElapsedTimer waited;
    waited.start();
    QCOMPARE(describe(listFolder(share + QLatin1String("/work"), 400)), QStringLiteral("no answer"));
    const qint64 firstWait = waited.elapsed();
    QVERIFY2(firstWait >= 390 && firstWait < 3000, qPrintable(QString::number(firstWait)));
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
    ::close(lock);
    const int again = ::open(lockPath.constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(again >= 0);
    QCOMPARE(::flock(again, LOCK_EX | LOCK_NB), 0);
    ::close(again);

    // While that child still waits, the share counts as one that does not answer at once.
    waited.restart();
    QCOMPARE(describe(listFolder(share, 400)), QStringLiteral("no answer"));
    QVERIFY(!readRegularFiles({ share + QLatin1String("/skin/header.bmp") }, 100, 400).has_value());
    QVERIFY2(waited.elapsed() < 300, qPrintable(QString::number(waited.elapsed())));

    // A local folder holding the mount point and a link into the share: listed in place,
    // the mount point as the folder it is mounted on, the link left out.
    QVERIFY(QFile::link(share + QLatin1String("/work"), dir.filePath("local/into-share")));
    QVERIFY(QFile::link(dir.filePath("local"), dir.filePath("to-local")));
    waited.restart();
    QCOMPARE(describe(listFolder(dir.path(), 400)), QStringLiteral("local dir, share dir, to-local dir"));
    QCOMPARE(describe(listFolder(dir.filePath("local"), 400)), QString());
    QVERIFY2(waited.elapsed() < 300, qPrintable(QString::number(waited.elapsed())));
    QVERIFY(pathCannotHang(dir.filePath("to-local")));
    QVERIFY(!pathCannotHang(dir.filePath("local/into-share/deeper")));

    // Once the share answers, the children left behind end and it is read again.
    ::kill(pid_t(fileSystemPid), SIGUSR1);
    QDeadlineTimer answering(10000);
    FolderListing listing;
    do {
        listing = listFolder(share, 1000);
    } while (listing.outcome != FolderListing::Outcome::Read && !answering.hasExpired());
    QCOMPARE(describe(listing), QString());
    QCOMPARE(describe(listFolder(dir.filePath("local"), 1000)), QStringLiteral("into-share dir"));
}

QTEST_GUILESS_MAIN(TestFolderReads)
#include "tst_folderreads.moc"
