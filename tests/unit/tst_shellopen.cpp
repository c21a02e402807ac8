// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/linux/ShellOpen.h"

#include "support/ScopedEnvironment.h"
#include "support/StderrCapture.h"
#include "support/TempConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <signal.h>
#include <unistd.h>

namespace {

// What the launch recorder wrote about one start.
struct Record {
    // Goes up by one for each argv0 line, so a second start into the same file shows as 2, and 0
    // means nothing was recorded.
    int starts = 0;
    QString argv0;
    QStringList arguments;
    QString cwd;
    QString standardInput;
    qint64 pid = 0;
    qint64 ppid = 0;
    qint64 sid = 0;
    // The tests poll for this through recordComplete() before they look at the other fields.
    bool alive = false;
};

QString decodeJsonString(const QByteArray& json)
{
    // fromJson() takes only an array or an object at the top level, so the bare string is wrapped
    // in brackets: "a b" becomes ["a b"].
    const QJsonArray array = QJsonDocument::fromJson("[" + json + "]").array();
    // Bad input turns into a visible marker, because an empty string could pass for a genuine
    // empty argument.
    return array.size() == 1 && array.at(0).isString() ? array.at(0).toString()
                                                       : QStringLiteral("<bad json>");
}

// A file that cannot be opened yields a default record with alive false, so callers can poll
// before the recorder has created it. Lines with an unknown prefix are skipped, as is the empty
// piece after a final newline.
Record readRecord(const QString& path)
{
    Record record;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return record;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("argv0:")) {
            // Later scalar values replace earlier ones while arguments pile up, so a record
            // holding two starts is a mixture. checkDetached() rejects it through this count.
            ++record.starts;
            record.argv0 = decodeJsonString(line.mid(6));
        } else if (line.startsWith("arg:")) {
            record.arguments.append(decodeJsonString(line.mid(4)));
        } else if (line.startsWith("cwd:")) {
            record.cwd = QString::fromLocal8Bit(line.mid(4));
        } else if (line.startsWith("stdin:")) {
            record.standardInput = QString::fromLocal8Bit(line.mid(6));
        } else if (line.startsWith("pid:")) {
            record.pid = line.mid(4).toLongLong();
        } else if (line.startsWith("ppid:")) {
            record.ppid = line.mid(5).toLongLong();
        } else if (line.startsWith("sid:")) {
            record.sid = line.mid(4).toLongLong();
        } else if (line == "alive") {
            record.alive = true;
        }
    }
    return record;
}

QString canonical(const QString& path)
{
    // Resolves symbolic links, so a temporary directory reached through a link still equals the
    // directory the process reports. A path that does not exist gives an empty string.
    return QFileInfo(path).canonicalFilePath();
}

bool copyExecutable(const QString& from, const QString& to)
{
    // The permissions are set explicitly so the copy can be executed whatever copy() carried over.
    // QFile::copy() does not overwrite, so an existing target makes this return false.
    return QFile::copy(from, to)
        && QFile::setPermissions(
            to, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}

class TestShellOpen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the _data functions, which is why those can build their rows from
    // m_recorder, m_work and the other paths. init() and cleanup() run around every row.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void splitCommandLine_data();
    void splitCommandLine();
    void hasUrlScheme_data();
    void hasUrlScheme();

    void passesArguments_data();
    void passesArguments();
    void findsProgram_data();
    void findsProgram();
    void opensWithDesktopHandler_data();
    void opensWithDesktopHandler();
    void reportsFailure_data();
    void reportsFailure();

private:
    // Reads the whole file anew on each poll, since the recorder is a separate process that may
    // still be writing.
    bool recordComplete() const { return readRecord(m_out).alive; }
    void checkDetached(const Record& record);

    TempConfig m_config;
    QTemporaryDir m_root;
    QString m_recorder;
    // Passed to shellOpen() as the directory. It differs from m_cwd, so a record shows which of
    // the two was used.
    QString m_work;
    QString m_pathBin;
    // Stays empty, so a PATH consisting of it alone finds no xdg-open.
    QString m_emptyBin;
    // The test process's own current directory while the tests run.
    QString m_cwd;
    QString m_out;
    // Not reset between rows, so a late write from one row cannot land in the record of the next.
    int m_runs = 0;
    // Optional, so the override begins and ends at chosen points in the run and not with the
    // fixture object.
    std::optional<ScopedEnvironment> m_path;
    std::optional<ScopedEnvironment> m_recorderOut;
    QString m_previousCwd;
    // Stays -1 until standard input has been duplicated, which tells cleanupTestCase() whether
    // there is anything to put back.
    int m_savedStdin = -1;
};

void TestShellOpen::initTestCase()
{
    QVERIFY(m_config.isValid());
    QVERIFY(m_root.isValid());
    m_recorder = QCoreApplication::applicationDirPath() + QLatin1String("/launchrecorder");
    QVERIFY2(QFileInfo(m_recorder).isExecutable(), qPrintable(m_recorder + " is not built"));

    const QDir root(m_root.path());
    m_work = root.filePath(QStringLiteral("work"));
    m_pathBin = root.filePath(QStringLiteral("bin"));
    m_emptyBin = root.filePath(QStringLiteral("empty"));
    m_cwd = root.filePath(QStringLiteral("cwd"));
    // mkpath() creates missing parents too, so m_work and m_cwd come into being with their
    // subdirectories.
    for (const QString& dir :
        { m_work + "/sub", m_work + "/folder", m_pathBin, m_emptyBin, m_cwd + "/cwdsub" })
        QVERIFY(QDir().mkpath(dir));

    // Each copy sits where one lookup rule should find it, and the recorded argv0 then tells which
    // copy ran. "shadow" exists both here and in m_pathBin to show precedence, while "cwdrec"
    // exists only in m_cwd.
    QVERIFY(copyExecutable(m_recorder, m_work + "/rec"));
    QVERIFY(copyExecutable(m_recorder, m_work + "/sub/rec"));
    QVERIFY(copyExecutable(m_recorder, m_work + "/shadow"));
    QVERIFY(copyExecutable(m_recorder, m_cwd + "/cwdrec"));
    // Reachable only from our own directory, for the row in which a relative path must not be
    // looked up there.
    QVERIFY(copyExecutable(m_recorder, m_cwd + "/cwdsub/rec"));
    // The desktop handler is a recorder too, so no test opens anything for real.
    QVERIFY(copyExecutable(m_recorder, m_pathBin + "/xdg-open"));
    QVERIFY(copyExecutable(m_recorder, m_pathBin + "/solvane-test-rec"));
    QVERIFY(copyExecutable(m_recorder, m_pathBin + "/shadow"));
    // Executable but no program: started through a shell it would run.
    QFile script(m_work + "/notaprogram");
    // With no #! line the kernel refuses to execute this file, even though its execute bit is set
    // below.
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("touch started-by-a-shell\n");
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // Written without execute permission, so it counts as a document to hand to xdg-open and not
    // as a program.
    QFile document(m_work + "/doc.txt");
    QVERIFY(document.open(QIODevice::WriteOnly));
    document.write("a document\n");
    document.close();

    // Put in front of the existing PATH, so our xdg-open wins over an installed one while other
    // programs can still be found.
    m_path.emplace("PATH", QFile::encodeName(m_pathBin) + ':' + qgetenv("PATH"));
    // Must be read before setCurrent() below, or the directory to return to would be lost.
    m_previousCwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_cwd));

    // Our own standard input is a regular file, so a launch that inherited it
    // instead of reading /dev/null would show.
    QFile input(root.filePath(QStringLiteral("stdin.txt")));
    QVERIFY(input.open(QIODevice::WriteOnly));
    input.close();
    const int inputFd = open(QFile::encodeName(input.fileName()).constData(), O_RDONLY);
    QVERIFY(inputFd >= 0);
    // Keeps the original standard input open under another number, because dup2() below closes
    // descriptor 0 before reusing it.
    m_savedStdin = dup(STDIN_FILENO);
    QVERIFY(dup2(inputFd, STDIN_FILENO) == STDIN_FILENO);
    // Descriptor 0 now refers to the file on its own, so this extra descriptor is no longer
    // needed.
    close(inputFd);
}

void TestShellOpen::cleanupTestCase()
{
    // The checks here cover a run in which initTestCase() stopped early, before standard input or
    // the directory had been saved.
    if (m_savedStdin >= 0) {
        dup2(m_savedStdin, STDIN_FILENO);
        close(m_savedStdin);
    }
    if (!m_previousCwd.isEmpty())
        QDir::setCurrent(m_previousCwd);
    m_path.reset();
}

void TestShellOpen::init()
{
    // The number is raised before use, so the first row writes record-1.txt. Rows that launch
    // nothing use up a number as well.
    m_out = QDir(m_root.path()).filePath(QStringLiteral("record-%1.txt").arg(++m_runs));
    // Set in our own environment so that the launched recorder inherits it and writes to this
    // row's file.
    m_recorderOut.emplace("SOLVANE_RECORDER_OUT", QFile::encodeName(m_out));
}

void TestShellOpen::cleanup()
{
    m_recorderOut.reset();
}

// Call this once the record is complete. A failing check leaves only this helper: the row is
// marked failed, but the caller goes on. The last check sends signal 0, which delivers nothing and
// merely asks whether the process exists. A zombie still exists, so ESRCH appears only after it
// has been reaped, and the wait allows for a recorder that is still finishing.
void TestShellOpen::checkDetached(const Record& record)
{
    QCOMPARE(record.starts, 1);
    QCOMPARE(record.standardInput, QStringLiteral("/dev/null"));
    // A session of its own, which it leads.
    QCOMPARE(record.sid, record.pid);
    // getsid(0) is the session of the test process itself.
    QVERIFY(record.sid != getsid(0));
    // Once it has ended it is gone, not left behind as a zombie of ours.
    QTRY_VERIFY_WITH_TIMEOUT(kill(pid_t(record.pid), 0) != 0 && errno == ESRCH, 10000);
}

void TestShellOpen::splitCommandLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("blanks only") << " \t  " << QStringList();
    QTest::newRow("plain") << "a bc d" << QStringList { "a", "bc", "d" };
    QTest::newRow("tab") << "a\tb" << QStringList { "a", "b" };
    QTest::newRow("leading and trailing blanks") << "  a   b \t" << QStringList { "a", "b" };
    // Blank and tab are the only separators; a newline is ordinary text.
    QTest::newRow("newline is no separator") << "a\nb" << QStringList { "a\nb" };
    QTest::newRow("quoted blank") << "\"a b\"" << QStringList { "a b" };
    QTest::newRow("quoted tab") << "\"a\tb\"" << QStringList { "a\tb" };
    QTest::newRow("quote inside word") << "x\"a b\"y z" << QStringList { "xa by", "z" };
    // Quotes begin an argument even with nothing between them, so this gives one empty argument
    // and not an empty list.
    QTest::newRow("two quotes") << "\"\"" << QStringList { "" };
    QTest::newRow("two quotes among arguments") << "a \"\" b" << QStringList { "a", "", "b" };
    QTest::newRow("two quotes inside word") << "a\"\"b" << QStringList { "ab" };
    // Inside quotes a doubled quote stands for one literal quote and quoting continues, so the
    // blank in the next row does not split.
    QTest::newRow("doubled quote inside quotes") << "\"a\"\"b\"" << QStringList { "a\"b" };
    QTest::newRow("doubled quote keeps quoting") << "\"a\"\"b c\" d" << QStringList { "a\"b c", "d" };
    // The first quote opens, the middle two give one literal quote, and the last closes.
    QTest::newRow("four quotes") << "\"\"\"\"" << QStringList { "\"" };
    // The end of the text closes an open quote, and what was gathered so far is kept.
    QTest::newRow("unterminated quote") << "\"a b" << QStringList { "a b" };
    // Backslashes before a quote are halved. An odd one left over makes the quote literal, so here
    // no quoting starts and the blank splits. With an even number the quote keeps its meaning: two
    // give one backslash and open a quoted part, three give one backslash and a literal quote.
    QTest::newRow("one backslash before quote") << "\\\"a b" << QStringList { "\"a", "b" };
    QTest::newRow("two backslashes before quote") << "\\\\\"a b\"" << QStringList { "\\a b" };
    QTest::newRow("three backslashes before quote") << "\\\\\\\"a b" << QStringList { "\\\"a", "b" };
    QTest::newRow("four backslashes before quote") << "\\\\\\\\\"a b\"" << QStringList { "\\\\a b" };
    QTest::newRow("escaped quotes inside quotes")
        << "\"say \\\"hi\\\" now\"" << QStringList { "say \"hi\" now" };
    // Backslashes not followed by a quote are kept as they are, with no halving.
    QTest::newRow("backslashes elsewhere") << "a\\\\b\\c" << QStringList { "a\\\\b\\c" };
    QTest::newRow("trailing backslash") << "a\\" << QStringList { "a\\" };
    QTest::newRow("trailing backslashes then blank") << "a\\\\ b" << QStringList { "a\\\\", "b" };
    // The two backslashes stand before the closing quote, so they become one and the quote still
    // closes.
    QTest::newRow("quoted directory ending in backslash") << "\"c:\\dir\\\\\"" << QStringList { "c:\\dir\\" };
}

void TestShellOpen::splitCommandLine()
{
    QFETCH(QString, text);
    QFETCH(QStringList, arguments);
    // The leading colons are needed: the test slot has the same name and would hide the free
    // function.
    QCOMPARE(::splitCommandLine(text), arguments);
}

void TestShellOpen::hasUrlScheme_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("scheme");

    // A scheme is an ASCII letter followed by at least one more letter, digit, plus, minus or dot,
    // and then a colon.
    QTest::newRow("http") << "http://x" << true;
    QTest::newRow("upper case") << "HTTPS://X" << true;
    QTest::newRow("mailto") << "mailto:a@b" << true;
    QTest::newRow("ftp alone") << "ftp://" << true;
    QTest::newRow("all scheme characters") << "x-y+z.w:" << true;
    QTest::newRow("digit after letter") << "s3:bucket" << true;
    QTest::newRow("two letters") << "ab:" << true;

    QTest::newRow("empty") << "" << false;
    QTest::newRow("drive letter") << "c:\\foo" << false;
    // One letter is too short for a scheme, which keeps drive letters such as c: out.
    QTest::newRow("single letter") << "a:" << false;
    QTest::newRow("leading digit") << "1http:" << false;
    QTest::newRow("leading dash") << "-x:" << false;
    QTest::newRow("leading blank") << " http://x" << false;
    QTest::newRow("blank in scheme") << "ht tp://x" << false;
    QTest::newRow("no colon") << "http" << false;
    QTest::newRow("absolute path") << "/usr/bin" << false;
    QTest::newRow("relative name") << "notepad.exe" << false;
    // The slash comes before the colon and is no scheme character, so this remains a path.
    QTest::newRow("relative path with colon") << "dir/a:b" << false;
    QTest::newRow("dot relative with colon") << "./x:y" << false;
    // Long enough at two characters, so it is the non-ASCII first letter that rules it out.
    QTest::newRow("non-ASCII letter") << QString::fromUtf8("é1:") << false;
}

void TestShellOpen::hasUrlScheme()
{
    QFETCH(QString, text);
    QFETCH(bool, scheme);
    QCOMPARE(::hasUrlScheme(text), scheme);
}

void TestShellOpen::passesArguments_data()
{
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("quoted text is one argument") << "\"a b\"" << QStringList { "a b" };
    // Differs from splitCommandLine(), which turns the same text into one empty argument. Only
    // this exact text is special, as the row with two pairs shows.
    QTest::newRow("exactly two quotes give none") << "\"\"" << QStringList();
    QTest::newRow("empty text gives none") << "" << QStringList();
    QTest::newRow("other empty arguments stay") << "\"\" \"\"" << QStringList { "", "" };
    QTest::newRow("quoted blank stays") << "\" \"" << QStringList { " " };
    QTest::newRow("unquoted text splits") << "a  b" << QStringList { "a", "b" };
    QTest::newRow("quotes in quoted text") << "\"say \\\"hi\\\"\"" << QStringList { "say \"hi\"" };
    // A shell would expand the variable and the star and split at the semicolon; the program must
    // get the text untouched.
    QTest::newRow("shell characters are literal") << "\"$HOME; *\"" << QStringList { "$HOME; *" };
}

void TestShellOpen::passesArguments()
{
    QFETCH(QString, parameters);
    QFETCH(QStringList, arguments);

    QVERIFY(shellOpen(m_recorder, parameters, m_work));
    // shellOpen() can return before the program has written its record, so the test polls for up
    // to ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(recordComplete(), 10000);
    const Record record = readRecord(m_out);
    checkDetached(record);
    QCOMPARE(record.argv0, m_recorder);
    QCOMPARE(record.arguments, arguments);
    QCOMPARE(canonical(record.cwd), canonical(m_work));
}

void TestShellOpen::findsProgram_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("cwd");

    // The program column is the path expected as argv0, and cwd is where the program should run.
    // With an empty directory that is our own current directory.
    QTest::newRow("absolute") << m_recorder << m_work << m_recorder << m_work;
    QTest::newRow("absolute without directory") << m_recorder << "" << m_recorder << m_cwd;
    QTest::newRow("bare name in directory") << "rec" << m_work << m_work + "/rec" << m_work;
    QTest::newRow("relative path in directory") << "sub/rec" << m_work << m_work + "/sub/rec" << m_work;
    QTest::newRow("dot relative in directory") << "./rec" << m_work << m_work + "/rec" << m_work;
    QTest::newRow("bare name in PATH")
        << "solvane-test-rec" << m_work << m_pathBin + "/solvane-test-rec" << m_work;
    QTest::newRow("directory before PATH") << "shadow" << m_work << m_work + "/shadow" << m_work;
    QTest::newRow("PATH without directory") << "shadow"
                                            << "" << m_pathBin + "/shadow" << m_cwd;
    // Found in our own directory, since neither m_work nor PATH has it, yet it still runs in
    // m_work.
    QTest::newRow("bare name as given") << "cwdrec" << m_work << m_cwd + "/cwdrec" << m_work;
    QTest::newRow("relative as given without directory") << "./cwdrec"
                                                         << "" << m_cwd + "/cwdrec" << m_cwd;
}

void TestShellOpen::findsProgram()
{
    QFETCH(QString, file);
    QFETCH(QString, directory);
    QFETCH(QString, program);
    QFETCH(QString, cwd);

    // Filled beforehand so that the check for an empty string proves a successful call clears it.
    QString failure = QStringLiteral("left from before");
    QVERIFY(shellOpen(file, QStringLiteral("\"x y\""), directory, &failure));
    QVERIFY(failure.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(recordComplete(), 10000);
    const Record record = readRecord(m_out);
    checkDetached(record);
    QCOMPARE(record.argv0, program);
    QCOMPARE(record.arguments, QStringList { "x y" });
    QCOMPARE(canonical(record.cwd), canonical(cwd));
}

void TestShellOpen::opensWithDesktopHandler_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("cwd");

    QTest::newRow("document in directory") << "doc.txt" << m_work << m_work + "/doc.txt" << m_work;
    QTest::newRow("absolute document") << m_work + "/doc.txt"
                                       << "" << m_work + "/doc.txt" << m_cwd;
    QTest::newRow("directory") << "folder" << m_work << m_work + "/folder" << m_work;
    // The blank and the quotes must arrive unchanged within one argument. The given directory is
    // not used for an address, so the handler runs in m_cwd.
    QTest::newRow("http address") << "http://example.invalid/a b?c=\"d\"" << m_work
                                  << "http://example.invalid/a b?c=\"d\"" << m_cwd;
    QTest::newRow("mailto address") << "mailto:someone@example.invalid"
                                    << ""
                                    << "mailto:someone@example.invalid" << m_cwd;
}

void TestShellOpen::opensWithDesktopHandler()
{
    QFETCH(QString, file);
    QFETCH(QString, directory);
    QFETCH(QString, target);
    QFETCH(QString, cwd);

    // Parameters are given on purpose: the handler must receive the target alone, so "p q" may not
    // show up in the record.
    QVERIFY(shellOpen(file, QStringLiteral("\"p q\""), directory));
    QTRY_VERIFY_WITH_TIMEOUT(recordComplete(), 10000);
    const Record record = readRecord(m_out);
    checkDetached(record);
    QCOMPARE(record.argv0, m_pathBin + "/xdg-open");
    QCOMPARE(record.arguments, QStringList { target });
    QCOMPARE(canonical(record.cwd), canonical(cwd));
}

void TestShellOpen::reportsFailure_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<bool>("withoutDesktopHandler");
    QTest::addColumn<QString>("reason");

    QTest::newRow("empty file") << "" << m_work << false << "no file given";
    QTest::newRow("missing absolute") << m_work + "/missing" << m_work << false << "no such file";
    QTest::newRow("missing bare name") << "solvane-no-such-program" << m_work << false << "no such file";
    QTest::newRow("missing relative path") << "sub/missing" << m_work << false << "no such file";
    // The file exists under m_cwd. A bare name falls back to our own directory, but a path with a
    // slash does not once a directory is given.
    QTest::newRow("relative path not in own directory") << "cwdsub/rec" << m_work << false << "no such file";
    // The program itself exists, so only the directory can be the cause of the failure.
    QTest::newRow("missing working directory")
        << m_recorder << m_work + "/nowhere" << false << "no such working directory";
    QTest::newRow("working directory is a file")
        << m_recorder << m_work + "/doc.txt" << false << "no such working directory";
    QTest::newRow("executable that is no program") << "notaprogram" << m_work << false << "cannot start";
    // The document exists, and the failure comes from PATH being replaced by the empty directory.
    QTest::newRow("document without xdg-open") << "doc.txt" << m_work << true << "xdg-open not found";
    QTest::newRow("address without xdg-open") << "http://example.invalid/"
                                              << "" << true << "xdg-open not found";
}

void TestShellOpen::reportsFailure()
{
    QFETCH(QString, file);
    QFETCH(QString, directory);
    QFETCH(bool, withoutDesktopHandler);
    QFETCH(QString, reason);

    // Declared outside the condition so that the replaced PATH lasts through the call to
    // shellOpen().
    std::optional<ScopedEnvironment> path;
    if (withoutDesktopHandler)
        path.emplace("PATH", QFile::encodeName(m_emptyBin));

    StderrCapture capture;
    QString failure;
    // The result is kept and checked later, so the captured text is fetched before a failing check
    // can leave the function.
    const bool opened = shellOpen(file, QStringLiteral("\"\""), directory, &failure);
    const QString text = QString::fromLocal8Bit(capture.text());

    QVERIFY(!opened);
    // One newline, and that at the end, means exactly one line was printed.
    QCOMPARE(text.count(u'\n'), 1);
    QVERIFY(text.endsWith(u'\n'));
    // The file is quoted just as it was passed in, so an empty one gives: cannot open "": and then
    // the reason.
    const QString prefix = QCoreApplication::applicationName() + ": cannot open \"" + file + "\": ";
    QVERIFY2(text.startsWith(prefix), qPrintable(text));
    QVERIFY2(text.contains(reason), qPrintable(text));
    // What the caller is handed to tell the user is that line without the program's name.
    QCOMPARE(QCoreApplication::applicationName() + ": " + failure + "\n", text);
}

// Runs under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestShellOpen)
#include "tst_shellopen.moc"
