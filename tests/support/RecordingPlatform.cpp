// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "RecordingPlatform.h"

#include <algorithm>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

// Answers platform calls from fields that a test sets and records what the program asked for in
// lists that the test reads; reads of folders and files go on to the native platform unless a path
// is marked silent. One clock serves currentDateTime(), the ticker and the alarm: it stands still
// until startClock() and runs after it. Answers to notifications need a running event loop, while
// a held report or message runs a nested one. ScopedRecordingPlatform installs the whole and puts
// the previous platform back.
TrayItem* RecordingPlatform::createTrayItem(
    const QIcon& icon, const QString& toolTip, QMenu* menu, QObject* parent)
{
    Q_UNUSED(icon);
    Q_UNUSED(toolTip);
    Q_UNUSED(menu);
    if (!ownTrayItems)
        return nullptr;
    trayItem = new RecordingTrayItem(parent);
    return trayItem;
}

QDateTime RecordingPlatform::currentDateTime() const
{
    // Not valid until startClock(). After it, `now` is the base: 12:00:00 with 1500 ms elapsed
    // gives 12:00:01.500, and a test that changes `now` shifts the running clock.
    return m_clockStarted.isValid() ? now.addMSecs(m_clockStarted.elapsed()) : now;
}

SecondTicker* RecordingPlatform::createSecondTicker(QObject* parent)
{
    ticker = new ManualSecondTicker(parent);
    // startClock() reaches only the ticker that exists when it is called, so one made later joins
    // the running clock here.
    if (m_clockStarted.isValid())
        ticker->follow([this] { return currentDateTime(); });
    return ticker;
}

std::unique_ptr<WallClockAlarm> RecordingPlatform::createWallClockAlarm(
    std::function<void(WallClockAlarm::Wake)> onWake)
{
    // The alarm keeps pointers to this object and writes to the slot when it is destroyed, so it
    // must not outlive the platform.
    return std::make_unique<ManualWallClockAlarm>(
        std::move(onWake), [this] { return currentDateTime().toMSecsSinceEpoch(); }, &alarm);
}

QString RecordingPlatform::shellExecute(
    const QString& file, const QString& parameters, const QString& directory, int showCommand)
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application there is no GUI thread to compare with, and the launch counts as
    // coming from it.
    launches.append(
        { file, parameters, directory, showCommand, !app || QThread::currentThread() == app->thread() });
    return launchFailure;
}

quint32 RecordingPlatform::notify(const Notification& notification)
{
    if (!notificationService)
        return 0;
    // Withdrawing only marks an entry, so the size plus one is a fresh id: after two notifications
    // comes 3. Ids start at 1, as 0 means that none was shown.
    const quint32 id = quint32(notifications.size()) + 1;
    notifications.append({ id, notification, false });
    return id;
}

void RecordingPlatform::withdrawNotification(quint32 id)
{
    for (ShownNotification& shown : notifications)
        if (shown.id == id)
            shown.withdrawn = true;
}

std::function<void(const QString&)> RecordingPlatform::answerOf(quint32 id) const
{
    for (const ShownNotification& shown : notifications)
        if (shown.id == id && !shown.withdrawn)
            return shown.notification.onAction;
    return {};
}

bool RecordingPlatform::answer(quint32 id, const QString& key)
{
    if (!answerOf(id))
        return false;
    // As the service's signal: later, from the event loop, and not once withdrawn.
    QTimer::singleShot(0, [this, id, key] {
        // Looked up again, as the notification may have been withdrawn since answer() returned
        // true. The handler is a copy, so it stays valid even if it adds a notification and the
        // list moves.
        if (const auto onAction = answerOf(id))
            onAction(key);
    });
    return true;
}

bool RecordingPlatform::silent(const QString& path) const
{
    // The added slash keeps the match to whole folder names: with /mnt/a silent, /mnt/a/b is
    // silent too and /mnt/ab is not.
    for (const QString& silent : silentPaths)
        if (path == silent || path.startsWith(silent + QLatin1Char('/')))
            return true;
    return false;
}

FolderListing RecordingPlatform::listFolder(const QString& directory, int msecs) const
{
    if (!silent(directory))
        return m_native->listFolder(directory, msecs);
    FolderListing listing;
    listing.outcome = FolderListing::Outcome::NoAnswer;
    return listing;
}

std::optional<QList<FileContents>> RecordingPlatform::readRegularFiles(
    const QStringList& paths, qint64 maxBytes, int msecs) const
{
    if (std::any_of(paths.cbegin(), paths.cend(), [this](const QString& path) { return silent(path); }))
        return std::nullopt;
    return counted(m_native->readRegularFiles(paths, maxBytes, msecs));
}

std::optional<QList<FileContents>> RecordingPlatform::readFileRanges(
    const QStringList& paths, const QList<QList<FileRange>>& ranges, int msecs) const
{
    if (std::any_of(paths.cbegin(), paths.cend(), [this](const QString& path) { return silent(path); }))
        return std::nullopt;
    return counted(m_native->readFileRanges(paths, ranges, msecs));
}

std::optional<QList<FileContents>> RecordingPlatform::counted(std::optional<QList<FileContents>> files) const
{
    // Files of 10 and 30 bytes add 40 to the total and lift the largest to at least 30; a read
    // without an answer changes neither.
    if (files)
        for (const FileContents& file : std::as_const(*files)) {
            fileBytesRead += file.bytes.size();
            largestFileRead = std::max(largestFileRead, qint64(file.bytes.size()));
        }
    return files;
}

void RecordingPlatform::reportError(const QString& text, const QString& line)
{
    errors.append(text);
    errorLines.append(line.isEmpty() ? text : line);
    if (onReport)
        onReport(text);
    if (reportHoldMsecs <= 0)
        return;
    QElapsedTimer held;
    held.start();
    // Something handled in the nested loop may report again, and the count is then 2. The inner
    // report returns first, so its time is appended first.
    ++openReports;
    holdNestedLoop(reportHoldMsecs);
    --openReports;
    reportHeldMsecs.append(held.elapsed());
}

void RecordingPlatform::showMessage(const QString& text)
{
    messages.append(text);
    if (onMessage)
        onMessage(text);
    if (messageHoldMsecs > 0)
        holdNestedLoop(messageHoldMsecs);
}

// Runs a nested event loop for msecs, as a modal box does while it is open.
void RecordingPlatform::holdNestedLoop(int msecs)
{
    QEventLoop loop;
    // The loop is the timer's receiver, so when the application's end stops exec() early, the
    // timer cannot reach a destroyed loop.
    QTimer::singleShot(msecs, &loop, &QEventLoop::quit);
    loop.exec();
}

void RecordingPlatform::startClock()
{
    m_clockStarted.start();
    if (ticker)
        ticker->follow([this] { return currentDateTime(); });
}

ScopedRecordingPlatform::ScopedRecordingPlatform()
{
    auto recorder = std::make_unique<RecordingPlatform>();
    m_recorder = recorder.get();
    // The real program directory, so the skins shipped beside the test programs are found.
    m_recorder->programDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    m_previous = setPlatform(std::move(recorder));
}

ScopedRecordingPlatform::~ScopedRecordingPlatform()
{
    setPlatform(std::move(m_previous));
}
