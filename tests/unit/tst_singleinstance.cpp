// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "support/ScopedEnvironment.h"
#include "support/StderrCapture.h"
#include "support/TempConfig.h"

#include "platform/linux/LinuxSingleInstance.h"

#include <atomic>
#include <memory>
#include <optional>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// One Solvane per store: the lock and socket in the runtime directory, seen from a first
// instance and from later ones, as separate processes would see them.
class TestSingleInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void laterOneOnTheStoreHandsOver_data();
    void laterOneOnTheStoreHandsOver();
    void otherStoreRunsItsOwn();
    void killedHolderDoesNotBlock();
    void endedHolderLeavesNothing_data();
    void endedHolderLeavesNothing();
    void laterOneLocksTheNewFileAfterTheEnd();
    void silentHolderIsNotDoubled();
    void withoutRuntimeDirectory();
    void unsuitableFallbackRunsUnguarded();

private:
    // Claims the store from another thread, as a later process would, while this thread
    // runs the event loop that the first one answers from.
    SingleInstance::Claim claimElsewhere(const QString& storeFile);
    // A process that holds the store's lock and listens on its socket without ever
    // answering, until it is killed; returns its pid.
    pid_t holdInChild(const QString& basePath);

    std::unique_ptr<TempConfig> m_config;
    std::unique_ptr<QTemporaryDir> m_runtime;
    std::unique_ptr<ScopedEnvironment> m_runtimeVariable;
};

void TestSingleInstance::init()
{
    m_config = std::make_unique<TempConfig>();
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid() && m_runtime->isValid());
    QFile::setPermissions(
        m_runtime->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_runtimeVariable
        = std::make_unique<ScopedEnvironment>("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
    QFile store(m_config->storePath());
    QVERIFY(store.open(QIODevice::WriteOnly));
}

void TestSingleInstance::cleanup()
{
    m_runtimeVariable.reset();
    m_runtime.reset();
    m_config.reset();
}

SingleInstance::Claim TestSingleInstance::claimElsewhere(const QString& storeFile)
{
    std::atomic<bool> done = false;
    SingleInstance::Claim claim = SingleInstance::Claim::Unguarded;
    std::thread later([&] {
        LinuxSingleInstance instance(storeFile);
        claim = instance.claim();
        done = true;
    });
    static_cast<void>(QTest::qWaitFor([&] { return done.load(); }, SingleInstance::ClaimMsecs * 2));
    later.join();
    return claim;
}

pid_t TestSingleInstance::holdInChild(const QString& basePath)
{
    const QByteArray lock = QFile::encodeName(basePath + ".lock");
    const QByteArray socketPath = QFile::encodeName(basePath + ".socket");
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(lock.constData(), O_RDWR | O_CREAT, 0600);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.constData(), sizeof address.sun_path - 1);
        unlink(socketPath.constData());
        const int server = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || flock(fd, LOCK_EX) != 0 || server < 0
            || bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || listen(server, 8) != 0)
            _exit(1);
        if (write(ready[1], "x", 1) != 1)
            _exit(1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char c = 0;
    const bool held = pid > 0 && read(ready[0], &c, 1) == 1;
    close(ready[0]);
    return held ? pid : -1;
}

void TestSingleInstance::laterOneOnTheStoreHandsOver_data()
{
    QTest::addColumn<QString>("path"); // how the later one reaches the store
    QTest::newRow("same path") << "same";
    QTest::newRow("the store through a linked directory") << "linked directory";
    QTest::newRow("a hard link in another directory") << "hard link";
    QTest::newRow("the directory bind-mounted elsewhere") << "bind mount";
    QTest::newRow("the same path after a write replaced the file") << "rewritten";
}

void TestSingleInstance::laterOneOnTheStoreHandsOver()
{
    QFETCH(QString, path);
    LinuxSingleInstance first(m_config->storePath());
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    QVERIFY(first.basePath().startsWith(m_runtime->path() + "/solvane-"));

    QString later = m_config->storePath();
    const QString fileName = QFileInfo(later).fileName();
    const QString elsewhere = m_config->dir() + "/elsewhere";
    std::unique_ptr<const char, void (*)(const char*)> unmount(
        nullptr, [](const char* p) { umount2(p, MNT_DETACH); });
    const QByteArray mountPoint = QFile::encodeName(elsewhere);
    if (path == "linked directory") {
        QVERIFY(QFile::link(QFileInfo(later).path(), elsewhere));
        later = elsewhere + "/" + fileName;
    } else if (path == "hard link") {
        QVERIFY(QDir().mkpath(elsewhere));
        later = elsewhere + "/" + fileName;
        QCOMPARE(
            link(QFile::encodeName(m_config->storePath()).constData(), QFile::encodeName(later).constData()),
            0);
    } else if (path == "bind mount") {
        QVERIFY(QDir().mkpath(elsewhere));
        if (mount(QFile::encodeName(QFileInfo(later).path()).constData(), mountPoint.constData(), nullptr,
                MS_BIND, nullptr)
            != 0)
            QSKIP("bind mounts need root");
        unmount.reset(mountPoint.constData());
        later = elsewhere + "/" + fileName;
    } else if (path == "rewritten") {
        QFile replacement(later + ".new");
        QVERIFY(replacement.open(QIODevice::WriteOnly) && replacement.write("[Options]\n") > 0);
        replacement.close();
        QVERIFY(rename(QFile::encodeName(replacement.fileName()).constData(),
                    QFile::encodeName(later).constData())
            == 0);
    }
    QCOMPARE(claimElsewhere(later), SingleInstance::Claim::HandedOver);
    QCOMPARE(shown.count(), 1);
    // A third start is answered as well.
    QCOMPARE(claimElsewhere(m_config->storePath()), SingleInstance::Claim::HandedOver);
    QCOMPARE(shown.count(), 2);
    // The lock is not handed to the programs that the clock launches: one that outlives
    // Solvane would hold the store for good.
    const QString lock = first.basePath() + ".lock";
    int lockDescriptors = 0;
    for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::Files | QDir::System)) {
        if (fd.symLinkTarget() != lock)
            continue;
        ++lockDescriptors;
        QVERIFY(fcntl(fd.fileName().toInt(), F_GETFD) & FD_CLOEXEC);
    }
    QCOMPARE(lockDescriptors, 1);
}

void TestSingleInstance::otherStoreRunsItsOwn()
{
    LinuxSingleInstance first(m_config->storePath());
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    TempConfig other;
    QFile store(other.storePath());
    QVERIFY(store.open(QIODevice::WriteOnly));
    LinuxSingleInstance second(other.storePath());
    QCOMPARE(second.claim(), SingleInstance::Claim::First);
    QVERIFY(second.basePath() != first.basePath());
}

void TestSingleInstance::killedHolderDoesNotBlock()
{
    const QString base = LinuxSingleInstance(m_config->storePath()).basePath();
    const pid_t holder = holdInChild(base);
    QVERIFY(holder > 0);
    kill(holder, SIGKILL);
    QCOMPARE(waitpid(holder, nullptr, 0), holder);
    // Its lock file and socket stay behind.
    QVERIFY(QFileInfo::exists(base + ".socket"));
    LinuxSingleInstance next(m_config->storePath());
    QSignalSpy shown(&next, &SingleInstance::showRequested);
    QCOMPARE(next.claim(), SingleInstance::Claim::First);
    // And the new one answers on a socket of its own.
    QCOMPARE(claimElsewhere(m_config->storePath()), SingleInstance::Claim::HandedOver);
    QCOMPARE(shown.count(), 1);
}

void TestSingleInstance::endedHolderLeavesNothing_data()
{
    QTest::addColumn<bool>("withoutVariable");
    QTest::newRow("runtime directory") << false;
    QTest::newRow("without XDG_RUNTIME_DIR, in the fallback") << true;
}

void TestSingleInstance::endedHolderLeavesNothing()
{
    QFETCH(bool, withoutVariable);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    ScopedEnvironment tmpdir("TMPDIR", QFile::encodeName(temp.path()));
    if (withoutVariable)
        m_runtimeVariable->set(std::nullopt);
    QString directory;
    {
        LinuxSingleInstance first(m_config->storePath());
        QCOMPARE(first.claim(), SingleInstance::Claim::First);
        directory = QFileInfo(first.basePath()).path();
        QVERIFY(QFileInfo::exists(first.basePath() + ".lock"));
        QVERIFY(QFileInfo::exists(first.basePath() + ".socket"));
        // One that only handed over removes nothing of the holder's.
        QCOMPARE(claimElsewhere(m_config->storePath()), SingleInstance::Claim::HandedOver);
        QVERIFY(QFileInfo::exists(first.basePath() + ".lock"));
    }
    QCOMPARE(directory.startsWith(temp.path()), withoutVariable);
    QCOMPARE(QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList());
}

void TestSingleInstance::laterOneLocksTheNewFileAfterTheEnd()
{
    // A later start opens the lock file while the holder still runs; the holder ends and
    // removes the file; the later one's lock on the removed file would guard nothing, so
    // it must hold the file now at the path, which a third start then finds locked.
    auto first = std::make_unique<LinuxSingleInstance>(m_config->storePath());
    QCOMPARE(first->claim(), SingleInstance::Claim::First);
    const QString lock = first->basePath() + ".lock";
    std::atomic<SingleInstance::Claim> claim = SingleInstance::Claim::Unguarded;
    std::atomic<bool> release = false;
    // A QThread, in which the later one's socket notifier can be made.
    std::unique_ptr<QThread> later(QThread::create([&] {
        LinuxSingleInstance instance(m_config->storePath());
        claim = instance.claim();
        while (!release)
            QThread::msleep(5);
    }));
    later->start();
    // No event loop runs here, so the first does not answer while the later one asks; the
    // later one's descriptor on the lock file shows that it has opened it.
    const auto lockDescriptors = [&lock] {
        int count = 0;
        for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::Files | QDir::System))
            count += fd.symLinkTarget() == lock;
        return count;
    };
    QDeadlineTimer opened(5000);
    while (lockDescriptors() < 2 && !opened.hasExpired())
        QThread::msleep(5);
    QCOMPARE(lockDescriptors(), 2);
    first.reset();
    QDeadlineTimer claimed(SingleInstance::ClaimMsecs * 2);
    while (claim == SingleInstance::Claim::Unguarded && !claimed.hasExpired())
        QThread::msleep(5);
    const int fd = open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const bool lockedForOthers = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (fd >= 0)
        close(fd);
    release = true;
    QVERIFY(later->wait(5000));
    QCOMPARE(claim.load(), SingleInstance::Claim::First);
    QVERIFY2(lockedForOthers, "the later one holds a lock file that is no longer at its path");
}

void TestSingleInstance::silentHolderIsNotDoubled()
{
    const QString base = LinuxSingleInstance(m_config->storePath()).basePath();
    const pid_t holder = holdInChild(base);
    QVERIFY(holder > 0);
    StderrCapture capture;
    const SingleInstance::Claim claim = LinuxSingleInstance(m_config->storePath()).claim();
    const QString text = QString::fromLocal8Bit(capture.text());
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    QCOMPARE(claim, SingleInstance::Claim::NoAnswer);
    QVERIFY2(text.contains("does not answer"), qPrintable(text));
}

void TestSingleInstance::withoutRuntimeDirectory()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    ScopedEnvironment tmpdir("TMPDIR", QFile::encodeName(temp.path()));
    m_runtimeVariable->set(std::nullopt);
    StderrCapture capture;
    LinuxSingleInstance first(m_config->storePath());
    const QString text = QString::fromLocal8Bit(capture.text());
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    const QFileInfo directory(QFileInfo(first.basePath()).path());
    QVERIFY2(directory.path() == temp.path(), qPrintable(directory.filePath()));
    QCOMPARE(directory.ownerId(), uint(geteuid()));
    QCOMPARE(directory.permissions() & 0x0777,
        QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    // A fallback as private as the runtime directory itself is no news at every start.
    QVERIFY2(text.isEmpty(), qPrintable(text));
    QCOMPARE(claimElsewhere(m_config->storePath()), SingleInstance::Claim::HandedOver);
}

void TestSingleInstance::unsuitableFallbackRunsUnguarded()
{
    // A fallback directory that others can enter is no place for the lock.
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    ScopedEnvironment tmpdir("TMPDIR", QFile::encodeName(temp.path()));
    m_runtimeVariable->set(std::nullopt);
    LinuxSingleInstance probe(m_config->storePath());
    const QString fallback = QFileInfo(probe.basePath()).path();
    QVERIFY(fallback.startsWith(temp.path()));
    QVERIFY(QFile::setPermissions(
        fallback, QFile::permissions(fallback) | QFileDevice::ReadOther | QFileDevice::ExeOther));
    StderrCapture capture;
    LinuxSingleInstance instance(m_config->storePath());
    const QString text = QString::fromLocal8Bit(capture.text());
    QCOMPARE(instance.claim(), SingleInstance::Claim::Unguarded);
    QVERIFY2(text.contains("no private runtime directory"), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
