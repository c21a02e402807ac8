// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "support/RecordingPlatform.h"

#include "platform/AwayFromGui.h"
#include "platform/FolderListing.h"
#include "platform/widgets/DirectoryListBox.h"
#include "platform/widgets/FileListBox.h"

#include <memory>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <thread>

// Large folders in the file-choosing lists: read away from the application's thread, and
// their entries joining the lists in steps, all of them and in order, none of a folder
// left before.
class TestFolderLists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void awayFromGuiRunsTheEventLoopWhileItWaits();
    void largeFolderJoinsInSteps();
    void newDirectoryDuringAFillShowsOnlyIt();

private:
    static QStringList texts(const QListWidget& list);

    std::unique_ptr<ScopedRecordingPlatform> m_platform;
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// More than two steps of each list.
constexpr int LargeCount = int(2 * DirectoryListBox::EntriesPerStep + 500);

}

void TestFolderLists::initTestCase()
{
    m_platform = std::make_unique<ScopedRecordingPlatform>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QDir dir(m_dir->path());
    QVERIFY(dir.mkdir("large") && dir.mkdir("small") && dir.mkdir("small/only"));
    QVERIFY(QFile(dir.filePath("small/single.txt")).open(QIODevice::WriteOnly));
    // Names out of their order, so that only a sort puts them in it.
    for (int i = 0; i < LargeCount; ++i) {
        const QString name
            = QStringLiteral("%1-%2").arg((i * 7919) % LargeCount, 5, 10, QLatin1Char('0')).arg(i);
        QVERIFY(dir.mkdir("large/d" + name));
        QVERIFY(QFile(dir.filePath("large/f" + name)).open(QIODevice::WriteOnly));
    }
}

void TestFolderLists::cleanupTestCase()
{
    m_dir.reset();
    m_platform.reset();
}

QStringList TestFolderLists::texts(const QListWidget& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

void TestFolderLists::awayFromGuiRunsTheEventLoopWhileItWaits()
{
    int fired = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&fired] { ++fired; });
    timer.start(0);
    QCOMPARE(awayFromGui([] { return 7; }), 7);
    // Long work: the event loop goes on until it ends.
    const QString slow = awayFromGui([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return QStringLiteral("done");
    });
    QCOMPARE(slow, QStringLiteral("done"));
    QVERIFY2(fired > 10, qPrintable(QString::number(fired)));
}

// Each list alone: bound, the file list's read would run the event loop after the
// directory list's first step, and further steps could come in meanwhile.
void TestFolderLists::largeFolderJoinsInSteps()
{
    const QString large = m_dir->filePath("large");
    const FolderListing listing = platform().listFolder(large, FolderAnswerMsecs);
    QStringList expected = large.split('/', Qt::SkipEmptyParts);
    expected.prepend("/");
    const qsizetype pathEntries = expected.size();
    expected += shownNames(listing, FolderEntry::Kind::Directory);
    const QStringList expectedFiles = shownNames(listing, FolderEntry::Kind::File);
    QCOMPARE(expectedFiles.size(), LargeCount);

    // The first entries at once, the rest from the event loop.
    DirectoryListBox directories;
    directories.setDirectory(large);
    QCOMPARE(directories.count(), pathEntries + DirectoryListBox::EntriesPerStep);
    QVERIFY(directories.filling());
    QCOMPARE(directories.currentItem()->text(), QStringLiteral("large"));
    QTRY_VERIFY(!directories.filling());
    QCOMPARE(texts(directories), expected);
    QCOMPARE(directories.currentItem()->text(), QStringLiteral("large"));
    // The last sub-directory leads where its name says.
    QCOMPARE(directories.item(directories.count() - 1)->data(Qt::UserRole).toString(),
        large + '/' + expected.last());

    FileListBox files;
    files.setDirectory(large);
    QCOMPARE(files.count(), FileListBox::EntriesPerStep);
    QVERIFY(files.filling());
    QTRY_VERIFY(!files.filling());
    QCOMPARE(texts(files), expectedFiles);

    // Bound, the directory list hands its reading to the file list.
    DirectoryListBox bound;
    FileListBox boundFiles;
    bound.setFileList(&boundFiles);
    bound.setDirectory(large);
    QTRY_VERIFY(!bound.filling() && !boundFiles.filling());
    QCOMPARE(texts(bound), expected);
    QCOMPARE(texts(boundFiles), expectedFiles);
}

void TestFolderLists::newDirectoryDuringAFillShowsOnlyIt()
{
    const QString small = m_dir->filePath("small");
    DirectoryListBox directories;
    directories.setDirectory(m_dir->filePath("large"));
    QVERIFY(directories.filling());
    directories.setDirectory(small);
    QVERIFY(!directories.filling());
    // Some turns of the event loop, where steps of the large folder would come.
    QTest::qWait(50);
    QStringList expected = small.split('/', Qt::SkipEmptyParts);
    expected.prepend("/");
    QCOMPARE(texts(directories), expected << "only");

    FileListBox files;
    files.setDirectory(m_dir->filePath("large"));
    QVERIFY(files.filling());
    files.setDirectory(small);
    QVERIFY(!files.filling());
    QTest::qWait(50);
    QCOMPARE(texts(files), QStringList { "single.txt" });
    // The same for a new mask.
    files.setDirectory(m_dir->filePath("large"));
    QVERIFY(files.filling());
    files.setMask("*.none");
    QTest::qWait(50);
    QCOMPARE(files.count(), 0);
}

QTEST_MAIN(TestFolderLists)
#include "tst_folderlists.moc"
