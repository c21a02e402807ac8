// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "app/CommandLine.h"
#include "platform/linux/MessageFilter.h"

#include <QTest>

// Checks how a list of arguments comes down to one request, what the version and help texts
// contain, and which Qt messages the filter lets through. The request type is declared to the
// meta-type system because the test table stores it in a column and QFETCH reads it back. For the
// filter, a recording handler is installed underneath and collects in passedOn what still arrives.
Q_DECLARE_METATYPE(CommandLineRequest)

class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void request_data();
    void request();
    void versionNamesTheRelease();
    void filterDropsOnlyTheRuntimeDirectoryNotice();
};

void TestCommandLine::request_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLineRequest>("request");

    const auto run = CommandLineRequest::Run;
    const auto help = CommandLineRequest::Help;
    const auto version = CommandLineRequest::Version;
    QTest::newRow("nothing") << QStringList {} << run;
    QTest::newRow("--help") << QStringList { "--help" } << help;
    QTest::newRow("-h") << QStringList { "-h" } << help;
    QTest::newRow("-?") << QStringList { "-?" } << help;
    QTest::newRow("--version") << QStringList { "--version" } << version;
    QTest::newRow("-v") << QStringList { "-v" } << version;
    // Help is asked for second here and still wins, so the order of the arguments does not decide.
    QTest::newRow("help wins over version") << QStringList { "--version", "--help" } << help;
    QTest::newRow("after other arguments") << QStringList { "notes.txt", "--bogus", "--version" } << version;
    QTest::newRow("unknown option") << QStringList { "--bogus" } << run;
    QTest::newRow("positional argument") << QStringList { "help" } << run;
    // Qt's own single-dash options must not read as bundles of letters.
    QTest::newRow("-reverse") << QStringList { "-reverse" } << run;
    QTest::newRow("-platform xcb") << QStringList { "-platform", "xcb" } << run;
    // A bare "--" ends the options, so the "--help" after it is an ordinary argument.
    QTest::newRow("after --") << QStringList { "--", "--help" } << run;
}

void TestCommandLine::request()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLineRequest, request);
    // The rows leave out the program name, which comes first in a real argument list.
    arguments.prepend(QStringLiteral("solvane"));
    QCOMPARE(commandLineRequest(arguments), request);
}

void TestCommandLine::versionNamesTheRelease()
{
    QCOMPARE(versionText(), QStringLiteral("solvane 1.0.0.0\n"));
    QVERIFY(helpText().contains(QLatin1String("--version")));
}

namespace {
// At file scope because a Qt message handler is a plain function and cannot carry state of its
// own.
QStringList passedOn;
void recordMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    passedOn.append(message);
}
}

void TestCommandLine::filterDropsOnlyTheRuntimeDirectoryNotice()
{
    const QtMessageHandler testHandler = qInstallMessageHandler(recordMessage);
    // Installed after recordMessage, so that the filter has it as the handler to pass messages on
    // to.
    installMessageFilter();
    qWarning("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-test'");
    // Shares the "QStandardPaths:" start with the dropped notice but reports a different problem,
    // so it must get through.
    qWarning("QStandardPaths: wrong permissions on runtime directory /tmp/x, 0755 instead of 0700");
    qWarning("something else");
    // Has the dropped notice's opening words but arrives as a debug message, so the text alone
    // must not decide.
    qDebug("QStandardPaths: XDG_RUNTIME_DIR not set (as a debug line)");
    // Put back before the comparison, so that Qt Test's own handler is in place again when the
    // result is reported.
    qInstallMessageHandler(testHandler);

    const QStringList expected {
        "QStandardPaths: wrong permissions on runtime directory /tmp/x, 0755 instead of 0700",
        "something else", "QStandardPaths: XDG_RUNTIME_DIR not set (as a debug line)"
    };
    // Of four messages sent, three must arrive, in the order of sending.
    QCOMPARE(passedOn, expected);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
