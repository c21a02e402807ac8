// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

// The settings store's cost against the size of its file, for a small store and a 10 MB
// one (25 000 unknown lines around [Options]): a read that parses the file (the first one
// after a change), a read of the unchanged file, the launch's three reads at the start
// tick ("dir", "params", "file"), the same right after a hand edit, and the Options
// dialog's ten writes on close, with new values and with the values the file holds, and
// its first close on a store of an older version that lacks seven of the ten values (seven
// rewrites), beside the floor of that close: writing the file seven times as the store
// writes it (a temporary file, fsync, rename, fsync of the directory).
// Before the reads the store is left alone for a few seconds, as it is at a launch.
//   bench_store [ROUNDS]   (default 200)
#include "platform/linux/StoreFileFaults.h"
#include "platform/store/RegIniFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const QString Options = QStringLiteral("Options");

QByteArray smallStore()
{
    return "[Options]\nhour=\"7\"\nmin=\"30\"\nfile=\"/usr/bin/true\"\nparams=\"notes.txt\"\n"
           "dir=\"/tmp\"\nTextColor=\"Aqua\"\nBackColor=\"Navy\"\n"
           "skindir=\"/usr/local/lib/solvane/skins/ocean\"\n[MainForm]\ntop=\"300\"\nleft=\"500\"\n";
}

// 12 500 unknown lines of about 400 bytes before the program's sections and as many after.
QByteArray largeStore()
{
    const QByteArray filler(380, 'x');
    auto unknown = [&](const char* section) {
        QByteArray out = QByteArray("[") + section + "]\n";
        for (int i = 0; i < 12500; ++i)
            out += "unknown" + QByteArray::number(i) + "=\"" + filler + "\"\n";
        return out;
    };
    return unknown("Before") + smallStore() + unknown("After");
}

// The store as an older version left it: no dialog position, no params, dir, colours or skin.
QByteArray olderStore(QByteArray content)
{
    for (const char* line : { "params=\"notes.txt\"\n", "dir=\"/tmp\"\n", "TextColor=\"Aqua\"\n",
             "BackColor=\"Navy\"\n", "skindir=\"/usr/local/lib/solvane/skins/ocean\"\n" })
        content.replace(line, "");
    return content;
}

// Replaces the file with the bytes as the store does; false on a failure.
bool replaceAsTheStoreDoes(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".bench.tmp";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok && ::rename(temporary.constData(), target.constData()) == 0;
    const int dir = ::open(QFile::encodeName(QFileInfo(path).path()).constData(), O_RDONLY | O_DIRECTORY);
    ok = ok && dir >= 0 && ::fsync(dir) == 0;
    if (dir >= 0)
        ::close(dir);
    return ok;
}

// 10 MB of lines of about 20 bytes in [Options] itself, the section the program reads:
// the most key lines its index can have to hold.
QByteArray shortLineStore()
{
    QByteArray out = smallStore();
    const qsizetype mainForm = out.indexOf("[MainForm]");
    out = out.sliced(mainForm) + out.first(mainForm);
    for (int i = 0; out.size() < 10 * 1000 * 1000; ++i)
        out += "k" + QByteArray::number(i).rightJustified(7, '0') + "=\"v" + QByteArray::number(i % 97)
            + "\"\n";
    return out;
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    double median = 0;
    double max = 0;
};

Figures figures(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return { samples[samples.size() / 2], samples.back() };
}

struct Row {
    const char* what;
    Figures small;
    Figures large;
};

// Every measurement on one store file; `edit` changes the file as a hand edit would.
std::vector<Figures> measure(const QString& path, const QByteArray& content, int rounds)
{
    auto writeFile = [&](const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    };
    writeFile(content);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    std::vector<Figures> out;
    volatile qsizetype sink = 0;

    std::vector<double> parsing;
    for (int i = 0; i < std::max(5, rounds / 20); ++i) {
        const TRegIniFile fresh(QStringLiteral("quorvel.ini"));
        const auto start = Clock::now();
        sink = sink + fresh.ReadString(Options, QStringLiteral("file"), QString()).size();
        parsing.push_back(msSince(start));
    }
    out.push_back(figures(parsing));

    // The program's store, read at start-up long before.
    TRegIniFile store(QStringLiteral("quorvel.ini"));
    sink = sink + store.ReadString(Options, QStringLiteral("hour"), QString()).size();
    std::vector<double> single, launch;
    const quint64 parsesBefore = StoreFileFaults::parseCount();
    for (int i = 0; i < rounds; ++i) {
        auto start = Clock::now();
        sink = sink + store.ReadString(Options, QStringLiteral("min"), QString()).size();
        single.push_back(msSince(start));
        start = Clock::now();
        sink = sink + store.ReadString(Options, QStringLiteral("dir"), QString()).size();
        sink = sink + store.ReadString(Options, QStringLiteral("params"), QString()).size();
        sink = sink + store.ReadString(Options, QStringLiteral("file"), QString()).size();
        launch.push_back(msSince(start));
    }
    if (StoreFileFaults::parseCount() != parsesBefore)
        std::fprintf(stderr, "the unchanged file was parsed again\n");
    out.push_back(figures(single));
    out.push_back(figures(launch));

    // A hand edit right before the start tick: the launch's reads parse it once.
    std::vector<double> edited;
    for (int i = 0; i < std::max(5, rounds / 20); ++i) {
        QByteArray changed = content;
        changed.replace("params=\"notes.txt\"", "params=\"notes" + QByteArray::number(i % 10) + "txt\"");
        writeFile(changed);
        const auto start = Clock::now();
        sink = sink + store.ReadString(Options, QStringLiteral("dir"), QString()).size();
        sink = sink + store.ReadString(Options, QStringLiteral("params"), QString()).size();
        sink = sink + store.ReadString(Options, QStringLiteral("file"), QString()).size();
        edited.push_back(msSince(start));
    }
    out.push_back(figures(edited));

    // The dialog's close: two positions and eight values, new ones and then the same again.
    auto close = [&](int n) {
        const auto start = Clock::now();
        store.WriteInteger(QStringLiteral("Optionsform"), QStringLiteral("Left"), 100 + n);
        store.WriteInteger(QStringLiteral("Optionsform"), QStringLiteral("Top"), 200 + n);
        store.WriteString(Options, QStringLiteral("file"), QStringLiteral("/usr/bin/true%1").arg(n));
        store.WriteString(Options, QStringLiteral("params"), QStringLiteral("notes%1.txt").arg(n));
        store.WriteString(Options, QStringLiteral("dir"), QStringLiteral("/tmp/%1").arg(n));
        store.WriteString(Options, QStringLiteral("hour"), QString::number(n % 24));
        store.WriteString(Options, QStringLiteral("min"), QString::number(n % 60));
        store.WriteString(
            Options, QStringLiteral("BackColor"), n % 2 ? QStringLiteral("Navy") : QStringLiteral("Black"));
        store.WriteString(
            Options, QStringLiteral("TextColor"), n % 2 ? QStringLiteral("Aqua") : QStringLiteral("Lime"));
        store.WriteString(Options, QStringLiteral("skindir"), QStringLiteral("/skins/%1").arg(n));
        return msSince(start);
    };
    std::vector<double> changedClose, sameClose;
    for (int i = 0; i < std::max(3, rounds / 40); ++i) {
        changedClose.push_back(close(i));
        sameClose.push_back(close(i));
    }
    out.push_back(figures(changedClose));
    out.push_back(figures(sameClose));

    // The first close on an older store: the stored start time and program, seven new values.
    const QByteArray older = olderStore(content);
    std::vector<double> firstClose, floor;
    for (int i = 0; i < std::max(3, rounds / 40); ++i) {
        writeFile(older);
        sink = sink + store.ReadString(Options, QStringLiteral("hour"), QString()).size();
        const auto start = Clock::now();
        store.WriteInteger(QStringLiteral("Optionsform"), QStringLiteral("Left"), 100);
        store.WriteInteger(QStringLiteral("Optionsform"), QStringLiteral("Top"), 200);
        store.WriteString(Options, QStringLiteral("file"), QStringLiteral("/usr/bin/true"));
        store.WriteString(Options, QStringLiteral("params"), QStringLiteral("notes.txt"));
        store.WriteString(Options, QStringLiteral("dir"), QStringLiteral("/tmp"));
        store.WriteString(Options, QStringLiteral("hour"), QStringLiteral("7"));
        store.WriteString(Options, QStringLiteral("min"), QStringLiteral("30"));
        store.WriteString(Options, QStringLiteral("BackColor"), QStringLiteral("Navy"));
        store.WriteString(Options, QStringLiteral("TextColor"), QStringLiteral("Aqua"));
        store.WriteString(Options, QStringLiteral("skindir"), QStringLiteral("/skins/ocean"));
        firstClose.push_back(msSince(start));
        const auto floorStart = Clock::now();
        for (int k = 0; k < 7; ++k) {
            if (!replaceAsTheStoreDoes(path, older))
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        }
        floor.push_back(msSince(floorStart));
    }
    out.push_back(figures(firstClose));
    out.push_back(figures(floor));
    return out;
}

}

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(20, std::atoi(argv[1])) : 200;
    const QByteArray small = smallStore();
    const QByteArray large = largeStore();
    const QByteArray shortLines = shortLineStore();
    std::vector<Figures> results[3];
    int column = 0;
    for (const QByteArray* content : { &small, &large, &shortLines }) {
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        results[column++] = measure(config.path() + QLatin1String("/quorvel.ini"), *content, rounds);
    }

    const char* const rows[] = {
        "a read that parses the file (the first after a change)",
        "a read of the unchanged file",
        "the launch's three reads at the start tick",
        "the launch's three reads right after a hand edit",
        "the Options dialog's close, ten new values",
        "the Options dialog's close, the values the file holds",
        "the first close on an older store, seven values new",
        "writing the file seven times (that close's floor)",
    };
    std::printf("Settings store, ms (median / max; %d rounds of reads)\n", rounds);
    std::printf("%-56s | small store, %lld lines, %.1f kB | large store, %lld lines, %.1f MB | short lines "
                "in [Options], %lld lines, %.1f MB\n",
        "", static_cast<long long>(small.count('\n')), small.size() / 1e3,
        static_cast<long long>(large.count('\n')), large.size() / 1e6,
        static_cast<long long>(shortLines.count('\n')), shortLines.size() / 1e6);
    for (size_t r = 0; r < std::size(rows); ++r) {
        std::printf("%-56s | %9.4f / %9.4f | %9.4f / %9.4f | %9.4f / %9.4f\n", rows[r], results[0][r].median,
            results[0][r].max, results[1][r].median, results[1][r].max, results[2][r].median,
            results[2][r].max);
    }
    return 0;
}
