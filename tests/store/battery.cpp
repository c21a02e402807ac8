// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

// The settings store's reliability battery: concurrent writers and readers, writers
// killed mid-write, a failure at every file operation of a write, and full, limited,
// read-only and inode-less file systems. Prints one line per measurement and exits
// 0 when every check held, 1 when one failed, 77 when every selected check was skipped.
//
//   store_battery [--long] [--only NAME,...] [--broken without-lock|in-place]
//                 [--expect-failure NAME,...]
//
// --long runs the long sizes. --broken breaks the store through its fault seam: writes
// without the lock, or in place through a buffered stream as a naive store would.
// --expect-failure turns the named checks round: they must fail (used with --broken, to
// show that the checks can fail).

#include "platform/Errors.h"
#include "platform/linux/StoreFileFaults.h"
#include "platform/store/IniText.h"
#include "platform/store/RegIniFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs the store under stress and compares what is left on disk with what must be there. main()
// gives each run a directory of its own through XDG_CONFIG_HOME, collects the Check objects it
// gets back, prints them and turns the verdicts into the exit status. Work that must run side by
// side, be killed or change its process is done in forked children, which report through log files
// or a pipe; the injected faults run in the parent. A broken copy is set up before the first fork,
// since the children inherit the hooks.
const QString StoreName = QStringLiteral("quorvel.ini");
const QString Options = QStringLiteral("Options");

enum class Verdict { Ok, Failed, Skipped };

// The name is matched against --expect-failure in main(), so it must be spelled as in the lists
// given to wanted().
struct Check {
    QString name;
    Verdict verdict = Verdict::Ok;
    QString line;
};

struct Settings {
    bool longSize = false;
    QSet<QString> only;
    QSet<QString> expectFailure;
    QString broken;
};

// The monotonic clock is one for all processes of the machine, so times logged by different
// children can be compared, and setting the wall clock does not move it.
qint64 nowNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Temporary files of the store left in the directory.
int temporaries(const QString& dir)
{
    int count = 0;
    for (const QString& name : entries(dir))
        count += name.startsWith(QLatin1String(".quorvel.ini.")) && name.endsWith(QLatin1String(".tmp"));
    return count;
}

// Nothing in the directory but the store, its lock (once a write has made it) and `besides`.
bool onlyStoreAndLock(const QString& dir, const QStringList& besides = {})
{
    QStringList expected = besides;
    expected << StoreName << StoreName + QLatin1String(".lock");
    for (const QString& name : entries(dir)) {
        if (!expected.contains(name))
            return false;
    }
    return true;
}

// An empty result means that no StoreError was raised, so an error without a message gets a text
// of its own and is not taken for success. Other exceptions pass through.
template <typename Call> QString storeErrorOf(Call call)
{
    try {
        call();
    } catch (const StoreError& e) {
        return e.message().isEmpty() ? QStringLiteral("(empty error)") : e.message();
    }
    return QString();
}

// The file the store holds once `value` is written to `key` of `section` in `base`.
QByteArray edited(const QByteArray& base, const QString& section, const QString& key, const QString& value)
{
    return IniText::setValue(base, section, key, value).text.value_or(QByteArray());
}

// A hand-kept store of 204 lines with CRLF endings: comments, blank lines, the program's
// sections and one it does not know.
QByteArray largeCrlfStore()
{
    QByteArray out;
    auto line = [&](const QByteArray& text) { out += text + "\r\n"; };
    line("; Solvane settings, kept by hand");
    line("[Options]");
    line("file=\"/usr/bin/true\"");
    line("params=\"a b\"");
    line("hour=\"7\"");
    line("min=\"30\"");
    line("");
    line("[MainForm]");
    line("Left=\"10\"");
    line("Top=\"20\"");
    line("[Notes]");
    int n = 0;
    while (out.count('\n') < 203)
        line(n % 5 == 0 ? "# note " + QByteArray::number(n++)
                        : "k" + QByteArray::number(n++) + "=\"some text\"");
    line("[OptionsForm]");
    return out;
}

// The buffers are emptied before the fork, or the child would hold a copy of the pending output
// and could print it again. _exit() ends the child without exit handlers and without the
// destructors of objects it copied, such as the temporary directory, which the parent still needs.
pid_t spawn(const std::function<int()>& body)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    return pid;
}

bool waitOk(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Writes the records as they lie in memory, so T must hold plain values without pointers, and
// load() must be called with the same T.
template <typename T> bool dump(const QString& path, const std::vector<T>& records)
{
    return writeBytes(path,
        QByteArray(reinterpret_cast<const char*>(records.data()), qsizetype(records.size() * sizeof(T))));
}

template <typename T> std::vector<T> load(const QString& path)
{
    const QByteArray bytes = readBytes(path);
    // The division drops an incomplete record at the end. A missing writer's log gives no records,
    // which the count of acknowledged writes then shows.
    std::vector<T> records(size_t(bytes.size()) / sizeof(T));
    std::memcpy(records.data(), bytes.constData(), records.size() * sizeof(T));
    return records;
}

// ---- Broken copies of the store, through its fault seam

// The hook that the checks' own fault hooks pass every other operation on to.
StoreFileFaults::Hook brokenHook = nullptr;

// A hook is given the name of each file operation: 0 lets it run, an error number makes it fail,
// Skip leaves it out. The name has to match the store's spelling exactly, or the lock stays in
// force.
int withoutLock(const char* operation)
{
    return std::strcmp(operation, "lock flock") == 0 ? StoreFileFaults::Skip : 0;
}

// Rewrites the file in place through a buffered stream, in four pieces with a 2 ms pause
// after each as a slow disk gives it. Most of a write is then the torn window, so the
// battery sees the torn files it leaves on a busy machine too, wherever its kills land.
bool writeInPlace(const QString& file, QByteArrayView bytes)
{
    FILE* stream = std::fopen(QFile::encodeName(file).constData(), "wb");
    if (!stream)
        return false;
    bool written = true;
    // For 1000 bytes a piece is 251, which gives 251, 251, 251 and 247. The added 1 keeps the step
    // above zero for fewer than four bytes, where the loop would not move on.
    const qsizetype piece = bytes.size() / 4 + 1;
    for (qsizetype at = 0; at < bytes.size() && written; at += piece) {
        const size_t length = size_t(std::min(piece, bytes.size() - at));
        written = std::fwrite(bytes.data() + at, 1, length, stream) == length && std::fflush(stream) == 0;
        ::usleep(2000);
    }
    return (std::fclose(stream) == 0) && written;
}

// An empty name leaves the store as it is and succeeds; an unknown one returns false. The hook is
// kept in brokenHook as well, since the fault check puts its own hook in place for a while and
// then restores this one.
bool breakStore(const QString& how)
{
    if (how == QLatin1String("without-lock"))
        brokenHook = withoutLock;
    else if (how == QLatin1String("in-place"))
        StoreFileFaults::setReplace(writeInPlace);
    else
        return how.isEmpty();
    StoreFileFaults::setHook(brokenHook);
    return true;
}

// ---- Concurrent writers and readers

struct WriteRecord {
    int writer;
    int seq;
    int key;
    qint64 start; // before the call
    qint64 ack; // after it returned
};

// ReadDefault: the key was missing and NotThere came back. ReadError: the store raised an error.
// ReadForeign: a text that no writer would make.
enum ReadStatus { ReadValue, ReadDefault, ReadError, ReadForeign };

struct ReadRecord {
    qint64 at; // before the call
    int key; // -1: the constant value
    int writer; // -1: the initial value
    int seq;
    int status;
};

QString valueText(int writer, int seq)
{
    return QStringLiteral("w%1 s%2").arg(writer).arg(seq);
}

const QString Initial = QStringLiteral("initial");
// Written once before the writers start and left alone by them, so another text read back means
// that a write has harmed a neighbouring key.
const QString Constant = QStringLiteral("constant \"text\" kept");
const QString NotThere = QStringLiteral("<default>");

// "w3 s17" gives writer 3 and seq 17; "initial" keeps -1 for both and is still a ReadValue. A cut
// text such as "w3 s" has no number after the s and becomes ReadForeign. Whether the write it
// names took place is for the caller to look up.
void parseValue(const QString& value, ReadRecord& r)
{
    r.status = ReadValue;
    r.writer = r.seq = -1;
    if (value == Initial)
        return;
    const QStringList parts = value.split(u' ');
    bool ok1 = false, ok2 = false;
    if (parts.size() == 2 && parts[0].startsWith(u'w') && parts[1].startsWith(u's')) {
        r.writer = parts[0].mid(1).toInt(&ok1);
        r.seq = parts[1].mid(1).toInt(&ok2);
    }
    if (!ok1 || !ok2)
        r.status = ReadForeign;
}

struct Layout {
    bool shared; // all writers on the same 4 keys, or each on keys of its own
    int writers;
    int writes;
    int keys() const { return shared ? 4 : writers * writes; }
    // With 100 writes each, writer 2 has keys 200 to 299 to itself, and its write 5 goes to k205.
    // When shared, write 6 of writer 1 goes to (1 + 6) % 4 = 3, so s3, and each writer goes round
    // the four keys.
    int keyOf(int writer, int seq) const { return shared ? (writer + seq) % 4 : writer * writes + seq; }
    QString keyName(int key) const
    {
        return (shared ? QStringLiteral("s%1") : QStringLiteral("k%1")).arg(key);
    }
};

int runWriter(const Layout& layout, int writer, int go, const QString& log)
{
    char c;
    // No byte is sent: the read returns 0 when the last write end of the pipe is closed, which
    // sets the children off together.
    while (::read(go, &c, 1) < 0 && errno == EINTR) { }
    TRegIniFile store(StoreName);
    std::vector<WriteRecord> records;
    for (int seq = 0; seq < layout.writes; ++seq) {
        // The start is taken before the call and ack after it, so the true moment of the write
        // lies between the two.
        WriteRecord r { writer, seq, layout.keyOf(writer, seq), nowNs(), 0 };
        try {
            store.WriteString(Options, layout.keyName(r.key), valueText(writer, seq));
        } catch (const StoreError& e) {
            std::fprintf(stderr, "writer %d: %s\n", writer, qPrintable(e.message()));
            dump(log, records);
            return 1;
        }
        r.ack = nowNs();
        records.push_back(r);
    }
    return dump(log, records) ? 0 : 1;
}

int runReader(const Layout& layout, int reader, int go, int stop, const QString& log)
{
    char c;
    while (::read(go, &c, 1) < 0 && errno == EINTR) { }
    const TRegIniFile store(StoreName);
    QRandomGenerator random(quint32(reader) * 7919u + 17u);
    std::vector<ReadRecord> records;
    auto readOne = [&](int key) {
        // The time before the call is the one to judge by: only writes acknowledged by then must
        // be visible to the read.
        ReadRecord r { nowNs(), key, -1, -1, ReadValue };
        try {
            const QString value
                = store.ReadString(Options, key < 0 ? QStringLiteral("file") : layout.keyName(key), NotThere);
            if (value == NotThere)
                r.status = ReadDefault;
            else if (key < 0)
                r.status = value == Constant ? ReadValue : ReadForeign;
            else
                parseValue(value, r);
        } catch (const StoreError&) {
            r.status = ReadError;
        }
        records.push_back(r);
    };
    for (;;) {
        pollfd p { stop, POLLIN, 0 };
        // Closing the write end of stop raises POLLHUP, which poll() reports unasked. The zero
        // timeout only looks, so the reading goes on until then.
        if (::poll(&p, 1, 0) > 0)
            break;
        readOne(-1);
        for (int i = 0; i < 4; ++i)
            readOne(layout.shared ? i : int(random.bounded(layout.keys())));
    }
    return dump(log, records) ? 0 : 1;
}

// The writes to one key ordered by start, with the earliest acknowledgement among all
// writes that start later, to answer "did a write start after t and finish before u".
struct KeyHistory {
    std::vector<WriteRecord> byStart;
    std::vector<qint64> laterAckMin; // [i]: min ack over byStart[i..]

    // Call it once the last record is in and before the first question. Walking from the end, each
    // place takes the smaller of its own ack and the minimum behind it: acks 50, 30, 40 in start
    // order give 30, 30, 40. The extra last place holds the largest number and stands for "no
    // later write".
    void finish()
    {
        std::sort(
            byStart.begin(), byStart.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
        laterAckMin.assign(byStart.size() + 1, std::numeric_limits<qint64>::max());
        for (size_t i = byStart.size(); i-- > 0;)
            laterAckMin[i] = std::min(laterAckMin[i + 1], byStart[i].ack);
    }
    // A write that started after `after` and was acknowledged before `before` exists.
    bool overtakenBetween(qint64 after, qint64 before) const
    {
        // Finds the first write that started strictly later than the given time. With starts 10,
        // 20, 35 and acks 50, 30, 40, asking for (15, 35) lands on the second, whose minimum 30 is
        // below 35: true. Asking for (20, 35) lands on the third, with 40: false.
        const auto it = std::upper_bound(byStart.begin(), byStart.end(), after,
            [](qint64 t, const WriteRecord& r) { return t < r.start; });
        return laterAckMin[size_t(it - byStart.begin())] < before;
    }
};

// Sets writers and readers off together, then judges their logs and the final file by time. Two
// writes that overlap may land in either order, so a value counts as overtaken only if another
// write to its key began after it was acknowledged. The result is one check for the writers and
// one for the readers.
std::vector<Check> concurrency(const Layout& layout, int readers, const QString& dir)
{
    const QString tag = layout.shared ? QStringLiteral("shared") : QStringLiteral("distinct");
    {
        TRegIniFile store(StoreName);
        store.WriteString(Options, QStringLiteral("file"), Constant);
        if (layout.shared) {
            for (int k = 0; k < 4; ++k)
                store.WriteString(Options, layout.keyName(k), Initial);
        }
    }
    // The pipes carry no data; closing a write end is the signal. It works only when no process
    // still holds a copy, so the children close go[1], and the readers stop[1] too. The writers
    // have ended before the parent closes stop[1].
    int go[2], stop[2];
    if (::pipe(go) != 0 || ::pipe(stop) != 0)
        return { { QStringLiteral("writers-") + tag, Verdict::Failed, QStringLiteral("no pipe") } };
    std::vector<pid_t> writerPids, readerPids;
    bool childrenOk = true;
    for (int w = 0; w < layout.writers; ++w)
        writerPids.push_back(spawn([&, w] {
            ::close(go[1]);
            // The logs go beside the store's directory, not into it, and vanish with the temporary
            // directory around both.
            return runWriter(layout, w, go[0], dir + QStringLiteral("/../writer%1.log").arg(w));
        }));
    for (int r = 0; r < readers; ++r)
        readerPids.push_back(spawn([&, r] {
            ::close(go[1]);
            ::close(stop[1]);
            return runReader(layout, r, go[0], stop[0], dir + QStringLiteral("/../reader%1.log").arg(r));
        }));
    ::close(go[0]);
    ::close(stop[0]);
    const qint64 began = nowNs();
    ::close(go[1]); // all start at once
    // waitOk() stands first in the expression so that every writer is waited for, even after one
    // has failed.
    for (pid_t pid : writerPids)
        childrenOk = waitOk(pid) && childrenOk;
    const double seconds = double(nowNs() - began) / 1e9;
    ::close(stop[1]);
    for (pid_t pid : readerPids)
        childrenOk = waitOk(pid) && childrenOk;

    std::vector<KeyHistory> history(size_t(layout.keys()));
    std::vector<WriteRecord> all;
    int outOfOrder = 0; // a writer's own log not in sequence and time order
    for (int w = 0; w < layout.writers; ++w) {
        const auto records = load<WriteRecord>(dir + QStringLiteral("/../writer%1.log").arg(w));
        for (size_t i = 0; i < records.size(); ++i) {
            const WriteRecord& r = records[i];
            // A writer makes one write at a time, so its numbers must run 0, 1, 2 and no write may
            // start before the last one ended. The judgement below rests on these times.
            if (r.seq != int(i) || r.ack < r.start || (i > 0 && r.start < records[i - 1].ack))
                ++outOfOrder;
            history[size_t(r.key)].byStart.push_back(r);
            all.push_back(r);
        }
    }
    for (auto& h : history)
        h.finish();
    // Finds when the write that made a value was acknowledged. No result means that no logged
    // write made it. The initial value gets the smallest time, so any write to the key counts as
    // later.
    auto ackOf = [&](int key, int writer, int seq) -> std::optional<qint64> {
        if (writer < 0)
            return std::numeric_limits<qint64>::min(); // the initial value, written before all
        for (const WriteRecord& r : history[size_t(key)].byStart) {
            if (r.writer == writer && r.seq == seq)
                return r.ack;
        }
        return std::nullopt;
    };

    // The final file: every key holds a written value that no later-started, earlier-finished... write
    // overtook.
    const TRegIniFile store(StoreName);
    int lost = 0; // acknowledged writes whose effect is gone at the end
    int foreign = 0; // final values that no writer wrote
    int unreadable = 0;
    for (int k = 0; k < layout.keys(); ++k) {
        ReadRecord r {};
        try {
            const QString value = store.ReadString(Options, layout.keyName(k), NotThere);
            if (value == NotThere) {
                lost += int(history[size_t(k)].byStart.size());
                continue;
            }
            parseValue(value, r);
        } catch (const StoreError&) {
            ++unreadable;
            continue;
        }
        const auto ack = r.status == ReadValue ? ackOf(k, r.writer, r.seq) : std::nullopt;
        if (!ack) {
            ++foreign;
            continue;
        }
        // Any write that started after this value's acknowledgement must have replaced it.
        if (history[size_t(k)].overtakenBetween(*ack, std::numeric_limits<qint64>::max()))
            ++lost;
    }
    const bool constantKept = store.ReadString(Options, QStringLiteral("file"), NotThere) == Constant;

    // Reads during the writes: the old or a newer value, never a default, an error or an older one.
    qint64 reads = 0;
    int badReads = 0; // default, error or text nobody wrote
    int staleReads = 0; // a value older than one acknowledged before the read began: an overtaken write
    for (int r = 0; r < readers; ++r) {
        for (const ReadRecord& rec : load<ReadRecord>(dir + QStringLiteral("/../reader%1.log").arg(r))) {
            ++reads;
            if (rec.status == ReadError || rec.status == ReadForeign) {
                ++badReads;
                continue;
            }
            if (rec.key < 0) {
                badReads += rec.status != ReadValue;
                continue;
            }
            // The shared keys were given the initial value before the start, so they may never be
            // missing; a distinct key appears with its one write.
            if (rec.status == ReadDefault) {
                // Only a key that no acknowledged write has reached may be missing.
                if (layout.shared
                    || history[size_t(rec.key)].overtakenBetween(std::numeric_limits<qint64>::min(), rec.at))
                    ++badReads;
                continue;
            }
            // Say the value was acknowledged at 40 and another write ran from 50 to 60. A read
            // begun at 70 must not return the older value and counts as stale; a read begun at 55
            // may return either, since 60 is not before 55.
            const auto ack = ackOf(rec.key, rec.writer, rec.seq);
            if (!ack)
                ++badReads;
            else if (history[size_t(rec.key)].overtakenBetween(*ack, rec.at))
                ++staleReads;
        }
    }

    const int acknowledged = int(all.size());
    const int expectedWrites = layout.writers * layout.writes;
    Check writers { QStringLiteral("writers-") + tag, Verdict::Ok, {} };
    // arg() fills the lowest number left, so the values follow in number order; %12 stands before
    // %11 so that the note on the untouched value closes the line.
    writers.line
        = QStringLiteral("%1 writers x %2 writes on %3 in %4 s: %5 of %6 acknowledged, writes lost %7, "
                         "final values nobody wrote %8, unreadable %9, writers' logs out of order %10, "
                         "reads older than an acknowledged write %12%11")
              .arg(layout.writers)
              .arg(layout.writes)
              .arg(layout.shared ? QStringLiteral("4 shared keys") : QStringLiteral("distinct keys"))
              .arg(seconds, 0, 'f', 1)
              .arg(acknowledged)
              .arg(expectedWrites)
              .arg(lost)
              .arg(foreign)
              .arg(unreadable)
              .arg(outOfOrder)
              .arg(constantKept ? QString() : QStringLiteral(", untouched value changed"))
              .arg(staleReads);
    if (!childrenOk || acknowledged != expectedWrites || lost || foreign || unreadable || outOfOrder
        || !constantKept || staleReads)
        writers.verdict = Verdict::Failed;
    Check readersCheck { QStringLiteral("readers-") + tag, Verdict::Ok, {} };
    readersCheck.line
        = QStringLiteral("%1 readers during the writes: %2 reads, default, error or a text nobody "
                         "wrote %3")
              .arg(readers)
              .arg(reads)
              .arg(badReads);
    if (reads == 0 || badReads)
        readersCheck.verdict = Verdict::Failed;
    return { writers, readersCheck };
}

// ---- Writers killed mid-write

Check crashes(int kills, const QString& dir)
{
    const QString path = dir + QLatin1Char('/') + StoreName;
    const QByteArray base = largeCrlfStore();
    writeBytes(path, base);
    TRegIniFile store(StoreName);
    // The text differs with each write, so the file tells which one it holds. Kill -1 marks the
    // timing runs, write -1 the parent's own write after a kill.
    auto valueFor = [](int kill, qint64 write) {
        return QStringLiteral("kill %1 write %2 ").arg(kill).arg(write) + QString(300, u'x');
    };

    // The time of one write, to spread the kills over a whole write.
    const qint64 calibrationStart = nowNs();
    for (int i = 0; i < 20; ++i)
        store.WriteString(Options, QStringLiteral("file"), valueFor(-1, i));
    // Twenty writes in 4 ms make 200 us each; the delay before the kill is then drawn from 0 to
    // just under 400 us. The floor of 1000 ns keeps that range from closing to nothing.
    const qint64 writeNs = std::max<qint64>((nowNs() - calibrationStart) / 20, 1000);

    QRandomGenerator random(4242);
    int torn = 0, leftOver = 0, temporaryAtKill = 0, nextWriteFailed = 0, wrongAfterNext = 0;
    for (int k = 0; k < kills; ++k) {
        int progress[2];
        if (::pipe(progress) != 0)
            return { QStringLiteral("crash"), Verdict::Failed, QStringLiteral("no pipe") };
        const pid_t pid = spawn([&] {
            ::close(progress[0]);
            TRegIniFile child(StoreName);
            // Writes until it is killed, with one byte sent before each write, so the parent can
            // count the writes begun.
            for (qint64 i = 0;; ++i) {
                if (::write(progress[1], "w", 1) != 1)
                    return 1;
                child.WriteString(Options, QStringLiteral("file"), valueFor(k, i));
            }
        });
        ::close(progress[1]);
        // Let it start one to three writes, then kill it somewhere within the next write or two.
        const int startedWrites = 1 + int(random.bounded(3));
        char c;
        for (int i = 0; i < startedWrites && ::read(progress[0], &c, 1) == 1; ++i) { }
        const qint64 delay = qint64(random.bounded(quint32(std::min<qint64>(writeNs * 2, 0x7fffffff))));
        const qint64 until = nowNs() + delay;
        // Spins, since a sleep may overrun by more than a whole write takes.
        while (nowNs() < until) { }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::close(progress[0]);

        const QByteArray after = readBytes(path);
        // Which write the kill left behind is not known, so the value is read from the file and
        // the whole file is rebuilt around it from base. The state before a write and the state
        // after it both match; anything in between does not.
        const IniText::Lookup lookup = IniText::findValue(after, Options, QStringLiteral("file"));
        if (lookup.status != IniText::Lookup::Status::Found
            || after != edited(base, Options, QStringLiteral("file"), lookup.value))
            ++torn;
        // Not a failure by itself: it shows how often a kill fell in the middle of a write.
        temporaryAtKill += temporaries(dir) > 0;

        const QString next = valueFor(k, -1);
        // The next write has to get past the dead writer's lock and clear away its temporary file.
        if (!storeErrorOf([&] { store.WriteString(Options, QStringLiteral("file"), next); }).isEmpty())
            ++nextWriteFailed;
        leftOver += temporaries(dir);
        if (readBytes(path) != edited(base, Options, QStringLiteral("file"), next))
            ++wrongAfterNext;
    }
    Check check { QStringLiteral("crash"), Verdict::Ok, {} };
    check.line = QStringLiteral(
        "%1 SIGKILLs of a writer rewriting a %2-line CRLF file (one write ~%3 us): "
        "torn files %4, kills that left a temporary file %5, "
        "left over after the next write %6, next writes failed %7, wrong file after the next write %8")
                     .arg(kills)
                     .arg(base.count('\n'))
                     .arg(writeNs / 1000)
                     .arg(torn)
                     .arg(temporaryAtKill)
                     .arg(leftOver)
                     .arg(nextWriteFailed)
                     .arg(wrongAfterNext);
    if (torn || leftOver || nextWriteFailed || wrongAfterNext)
        check.verdict = Verdict::Failed;
    return check;
}

// ---- A failure at each file operation of a write

int faultCount = 0;
int faultAt = 0;
QByteArray faultedOperation;

// Fails one operation and counts on past it, so a count below faultAt afterwards means that the
// write had fewer operations. The rest go to brokenHook, so that a broken copy stays broken during
// this check.
int countingHook(const char* operation)
{
    if (++faultCount != faultAt)
        return brokenHook ? brokenHook(operation) : 0;
    faultedOperation = operation;
    return EIO;
}

Check faults(const QString& dir)
{
    const QString path = dir + QLatin1Char('/') + StoreName;
    const QByteArray base(
        "; kept\r\n[Options]\r\nfile=\"old\"\r\nparams=\"p\"\r\n[MainForm]\r\nLeft=\"3\"\r\n");
    struct Scenario {
        const char* what;
        QString section;
        QString key;
    };
    const Scenario scenarios[] = {
        { "replace a value", Options, QStringLiteral("file") },
        { "add a key", Options, QStringLiteral("dir") },
        { "add a section", QStringLiteral("Fresh"), QStringLiteral("file") },
    };
    int cases = 0, failures = 0, wrongError = 0, torn = 0, leftOver = 0, silentSuccess = 0;
    QStringList problems;
    for (const Scenario& s : scenarios) {
        const QString value = QStringLiteral("new value");
        const QByteArray wanted = edited(base, s.section, s.key, value);
        const bool sectionExists = s.section == Options;
        // Fails operation 1, then 2 and so on, until the write ends without reaching number n, so
        // the number of operations need not be known beforehand.
        for (int n = 1;; ++n) {
            for (const QString& name : entries(dir))
                QFile::remove(dir + QLatin1Char('/') + name);
            writeBytes(path, base);
            TRegIniFile store(StoreName);
            faultCount = 0;
            faultAt = n;
            faultedOperation.clear();
            StoreFileFaults::setHook(countingHook);
            const QString error = storeErrorOf([&] { store.WriteString(s.section, s.key, value); });
            StoreFileFaults::setHook(brokenHook);
            const QByteArray after = readBytes(path);
            if (faultCount < n) {
                // Past the last operation: the write ran whole.
                if (!error.isEmpty() || after != wanted)
                    problems << QStringLiteral("%1 without a fault: %2").arg(QLatin1String(s.what), error);
                break;
            }
            ++cases;
            const QString op = QString::fromLatin1(faultedOperation);
            // Either whole file will do: an operation that fails after the new file is in place
            // leaves the new one.
            if (after != base && after != wanted) {
                ++torn;
                problems << QStringLiteral("%1, %2 failed: torn file").arg(QLatin1String(s.what), op);
            }
            if (!onlyStoreAndLock(dir)) {
                ++leftOver;
                problems << QStringLiteral("%1, %2 failed: left %3")
                                .arg(QLatin1String(s.what), op, entries(dir).join(u' '));
            }
            if (error.isEmpty()) {
                // Only a step that the result does not need may fail unnoticed.
                if (after != wanted) {
                    ++silentSuccess;
                    problems
                        << QStringLiteral("%1, %2 failed: no error, old file").arg(QLatin1String(s.what), op);
                }
                continue;
            }
            ++failures;
            // A write that cannot read the file cannot tell whether the section is there.
            const bool createKey = !sectionExists && !op.startsWith(QLatin1String("read"));
            // For Fresh a failed read gives "Failed to set data for 'file'" and another failed
            // operation "Failed to create key Fresh"; for Options it is the first form each time,
            // with the key's name.
            const QString expected = createKey ? QStringLiteral("Failed to create key %1").arg(s.section)
                                               : QStringLiteral("Failed to set data for '%1'").arg(s.key);
            if (error != expected) {
                ++wrongError;
                problems << QStringLiteral("%1, %2 failed: \"%3\"").arg(QLatin1String(s.what), op, error);
            }
        }
    }
    Check check { QStringLiteral("faults"), Verdict::Ok, {} };
    check.line
        = QStringLiteral("a failure at operation N of a write, every N, in 3 writes: %1 cases, %2 reported "
                         "failures, wrong error texts %3, torn files %4, left-over files %5, "
                         "unreported failures %6")
              .arg(cases)
              .arg(failures)
              .arg(wrongError)
              .arg(torn)
              .arg(leftOver)
              .arg(silentSuccess);
    if (!problems.isEmpty()) {
        check.verdict = Verdict::Failed;
        check.line += QStringLiteral(" (") + problems.mid(0, 5).join(QStringLiteral("; ")) + u')';
    }
    // Guards the check itself: if the store stopped calling the hook, each scenario would end at n
    // = 1 without a single case and nothing would be found wrong.
    if (cases < 10)
        check.verdict = Verdict::Failed;
    return check;
}

// ---- Full, limited, read-only and inode-less file systems

bool hasMountCapability()
{
    const QByteArray status = readBytes(QStringLiteral("/proc/self/status"));
    const qsizetype at = status.indexOf("CapEff:");
    if (at < 0)
        return false;
    // Skips the seven characters of "CapEff:" and takes the rest of the line as a hexadecimal
    // mask. A mask of 0000000000200000 shifted right by 21 gives 1.
    const QByteArray hex = status.mid(at + 7, status.indexOf('\n', at) - at - 7).trimmed();
    return (hex.toULongLong(nullptr, 16) >> 21) & 1; // CAP_SYS_ADMIN
}

// Runs the body in a child with a mount namespace of its own, so nothing stays mounted
// whatever happens. The child prints nothing; the body's text comes back through a pipe.
struct FsOutcome {
    Verdict verdict;
    QString text;
};

FsOutcome inChild(const std::function<FsOutcome()>& body)
{
    int out[2];
    if (::pipe(out) != 0)
        return { Verdict::Failed, QStringLiteral("no pipe") };
    const pid_t pid = spawn([&] {
        ::close(out[0]);
        const FsOutcome o = body();
        // One digit for the verdict, a blank, then the text: Skipped goes out as "2 no tmpfs
        // mount...". The parent cuts at fixed places, so the verdicts must stay below ten.
        const QByteArray text = QByteArray::number(int(o.verdict)) + ' ' + o.text.toUtf8();
        return ::write(out[1], text.constData(), size_t(text.size())) == text.size() ? 0 : 1;
    });
    ::close(out[1]);
    QByteArray text;
    char buffer[4096];
    // Read to the end before the wait: a child with more text than the pipe holds would block in
    // write() and never end. The end comes only because the parent has closed its own copy of
    // out[1].
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        text.append(buffer, n);
    }
    ::close(out[0]);
    if (!waitOk(pid) || text.isEmpty())
        return { Verdict::Failed, QStringLiteral("the check's process failed") };
    return { Verdict(text.left(1).toInt()), QString::fromUtf8(text.mid(2)) };
}

enum class Limit { FullFs, FileSize, ReadOnly, NoInode };

// To be run in a child of its own, since it changes the mounts, the file size limit or a signal's
// handling for its process. An old store is written first, then the limit is put on, and a write
// of 2000 characters must fail with the expected error and leave the old file as it was, once in a
// section that exists and once in a new one.
FsOutcome limitedWrite(Limit limit, const QString& dir)
{
    const QByteArray native = QFile::encodeName(dir);
    if (limit != Limit::FileSize) {
        // The mounts are made private all the way down, or the new tmpfs could spread to the
        // namespace the child came from.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return { Verdict::Skipped,
                QStringLiteral("no mount namespace: %1").arg(QString::fromLocal8Bit(std::strerror(errno))) };
        // Full and read-only get 64 KiB. The inode case gets room to spare, 1 MiB, so that the
        // eight inodes run out first.
        const QByteArray options
            = limit == Limit::NoInode ? QByteArray("size=1m,nr_inodes=8") : QByteArray("size=64k");
        if (::mount("solvane-battery", native.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData())
            != 0)
            return { Verdict::Skipped,
                QStringLiteral("no tmpfs mount: %1").arg(QString::fromLocal8Bit(std::strerror(errno))) };
    }
    struct Case {
        QString section;
        QString expected;
    };
    const Case cases[] = { { Options, QStringLiteral("Failed to set data for 'file'") },
        { QStringLiteral("Fresh"), QStringLiteral("Failed to create key Fresh") } };
    const QString path = dir + QLatin1Char('/') + StoreName;
    QStringList found;
    bool ok = true;
    for (const Case& c : cases) {
        // Undoes the read-only mount of the first case, or the clean-up and the writes below would
        // fail; in the first case it changes nothing.
        if (limit == Limit::ReadOnly
            && ::mount(nullptr, native.constData(), nullptr, MS_REMOUNT | MS_NOSUID | MS_NODEV, nullptr) != 0)
            return { Verdict::Failed, QStringLiteral("cannot make the file system writable again") };
        for (const QString& name : entries(dir))
            QFile::remove(dir + QLatin1Char('/') + name);
        TRegIniFile store(StoreName);
        // Written without a limit, so the store and its lock file are there before the limit
        // applies.
        store.WriteString(Options, QStringLiteral("file"), QStringLiteral("old"));
        store.WriteString(Options, QStringLiteral("params"), QStringLiteral("kept"));
        const QByteArray before = readBytes(path);
        QStringList besides;
        rlimit previous {};
        switch (limit) {
        case Limit::FullFs: {
            besides << QStringLiteral("filler");
            const int fd = ::open(
                QFile::encodeName(dir + QLatin1String("/filler")).constData(), O_WRONLY | O_CREAT, 0644);
            const QByteArray block(4096, 'f');
            while (::write(fd, block.constData(), size_t(block.size())) > 0) { }
            while (::write(fd, block.constData(), 1) > 0) { }
            ::close(fd);
            break;
        }
        case Limit::FileSize: {
            // Unless ignored, the signal would end the process at the limit; ignored, the write
            // fails with EFBIG and the store can report it.
            std::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &previous);
            rlimit small = previous;
            // The old size is the limit, so a file with the 2000 characters cannot be written.
            // Only the soft limit moves, which lets the process raise it again afterwards.
            small.rlim_cur = rlim_t(before.size());
            ::setrlimit(RLIMIT_FSIZE, &small);
            break;
        }
        case Limit::ReadOnly:
            if (::mount(nullptr, native.constData(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                    nullptr)
                != 0)
                return { Verdict::Failed, QStringLiteral("cannot remount read-only") };
            break;
        case Limit::NoInode:
            // Eight inodes are gone long before 64 files. The names made are kept, so that
            // onlyStoreAndLock() does not take them for leftovers.
            for (int i = 0; i < 64; ++i) {
                const int fd = ::open(QFile::encodeName(dir + QStringLiteral("/inode%1").arg(i)).constData(),
                    O_WRONLY | O_CREAT | O_EXCL, 0644);
                if (fd < 0)
                    break;
                ::close(fd);
                besides << QStringLiteral("inode%1").arg(i);
            }
            break;
        }
        const QString error = storeErrorOf(
            [&] { store.WriteString(c.section, QStringLiteral("file"), QString(2000, u'n')); });
        if (limit == Limit::FileSize)
            ::setrlimit(RLIMIT_FSIZE, &previous);
        besides.sort();
        const bool same = readBytes(path) == before;
        const bool clean = onlyStoreAndLock(dir, besides);
        found << QStringLiteral("%1 section: \"%2\", old file %3%4")
                     .arg(c.section == Options ? QStringLiteral("existing") : QStringLiteral("new"), error,
                         same ? QStringLiteral("byte for byte") : QStringLiteral("CHANGED"),
                         clean ? QString() : QStringLiteral(", files left: ") + entries(dir).join(u' '));
        ok = ok && error == c.expected && same && clean;
    }
    if (limit != Limit::FileSize)
        ::umount2(native.constData(), MNT_DETACH);
    return { ok ? Verdict::Ok : Verdict::Failed, found.join(QStringLiteral("; ")) };
}

Check fileSystem(Limit limit, const QString& name, const QString& what, const QString& dir)
{
    const FsOutcome o = inChild([&] { return limitedWrite(limit, dir); });
    Check check { name, o.verdict, what + QStringLiteral(": ") + o.text };
    // On CI as root with the capability to mount, a skip would hide a check that must run.
    if (o.verdict == Verdict::Skipped && qEnvironmentVariable("CI") == QLatin1String("true")
        && ::geteuid() == 0 && hasMountCapability()) {
        check.verdict = Verdict::Failed;
        check.line += QStringLiteral(" (expected to work here)");
    }
    return check;
}

}

int main(int argc, char** argv)
{
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg = argv[i];
        if (arg == "--long")
            settings.longSize = true;
        else if (arg == "--only" && i + 1 < argc)
            for (const QString& n : QString::fromLocal8Bit(argv[++i]).split(u',', Qt::SkipEmptyParts))
                settings.only.insert(n);
        else if (arg == "--expect-failure" && i + 1 < argc)
            for (const QString& n : QString::fromLocal8Bit(argv[++i]).split(u',', Qt::SkipEmptyParts))
                settings.expectFailure.insert(n);
        else if (arg == "--broken" && i + 1 < argc && !QByteArray(argv[i + 1]).isEmpty())
            settings.broken = QString::fromLocal8Bit(argv[++i]);
        else {
            // An option without its value ends here too, and so does --broken with an empty name,
            // which breakStore() would take for a store left whole.
            std::fprintf(stderr,
                "usage: %s [--long] [--only NAME,...] [--broken without-lock|in-place] "
                "[--expect-failure NAME,...]\n"
                "checks: writers-distinct readers-distinct writers-shared readers-shared crash faults\n"
                "        full-fs file-size-limit read-only-fs no-inode\n",
                argv[0]);
            return 2;
        }
    }
    if (!breakStore(settings.broken)) {
        std::fprintf(stderr, "unknown broken copy: %s\n", qPrintable(settings.broken));
        return 2;
    }
    const bool longSize = settings.longSize;
    // Takes several names because one concurrency run yields two checks: asking for either runs
    // and reports both.
    auto wanted = [&](std::initializer_list<const char*> names) {
        if (settings.only.isEmpty())
            return true;
        for (const char* n : names) {
            if (settings.only.contains(QLatin1String(n)))
                return true;
        }
        return false;
    };

    std::vector<Check> checks;
    // The variable must be set before a check opens its store. The store gets a subdirectory,
    // which leaves the directory above for the logs; root removes both when the check is over.
    auto inFreshDirectory = [&](const std::function<void(const QString&)>& run) {
        QTemporaryDir root;
        const QString dir = root.path() + QLatin1String("/config");
        QDir().mkpath(dir);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir));
        run(dir);
    };
    auto report = [&](const Check& c) {
        checks.push_back(c);
        const char* verdict = c.verdict == Verdict::Ok ? "ok"
            : c.verdict == Verdict::Failed             ? "FAILED"
                                                       : "skipped";
        std::printf("%s: %s -> %s\n", qPrintable(c.name), qPrintable(c.line), verdict);
        std::fflush(stdout);
    };

    const int writers = longSize ? 16 : 8;
    const int writes = longSize ? 250 : 100;
    if (wanted({ "writers-distinct", "readers-distinct" }))
        inFreshDirectory([&](const QString& dir) {
            for (const Check& c : concurrency({ false, writers, writes }, 2, dir))
                report(c);
        });
    if (wanted({ "writers-shared", "readers-shared" }))
        inFreshDirectory([&](const QString& dir) {
            for (const Check& c : concurrency({ true, writers, writes }, 2, dir))
                report(c);
        });
    if (wanted({ "crash" }))
        inFreshDirectory([&](const QString& dir) { report(crashes(longSize ? 1000 : 30, dir)); });
    if (wanted({ "faults" }))
        inFreshDirectory([&](const QString& dir) { report(faults(dir)); });
    const struct {
        Limit limit;
        const char* name;
        const char* what;
    } limits[] = {
        { Limit::FullFs, "full-fs", "a write of 2000 bytes on a full 64 KiB tmpfs" },
        { Limit::FileSize, "file-size-limit", "a write beyond the file size limit (SIGXFSZ ignored)" },
        { Limit::ReadOnly, "read-only-fs", "a write on a read-only tmpfs" },
        { Limit::NoInode, "no-inode", "a write on a tmpfs with no free inode" },
    };
    for (const auto& l : limits) {
        if (wanted({ l.name }))
            inFreshDirectory([&](const QString& dir) {
                report(fileSystem(l.limit, QLatin1String(l.name), QLatin1String(l.what), dir));
            });
    }

    bool failed = false;
    bool allSkipped = !checks.empty();
    for (const Check& c : checks) {
        if (settings.expectFailure.contains(c.name)) {
            // A skipped check did not fail either, so it does not meet the expectation.
            if (c.verdict != Verdict::Failed) {
                std::printf(
                    "%s: expected to fail on this copy of the store, but it did not\n", qPrintable(c.name));
                failed = true;
            }
            allSkipped = false;
            continue;
        }
        failed = failed || c.verdict == Verdict::Failed;
        allSkipped = allSkipped && c.verdict == Verdict::Skipped;
    }
    for (const QString& name : settings.expectFailure) {
        // A misspelt name, or one left out by --only, would otherwise pass unnoticed.
        if (std::none_of(checks.begin(), checks.end(), [&](const Check& c) { return c.name == name; })) {
            std::printf("%s: expected to fail, but it did not run\n", qPrintable(name));
            failed = true;
        }
    }
    if (failed)
        return 1;
    return allSkipped ? 77 : 0;
}
