// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "app/CommandLine.h"

#include <cstdio>
#include <QCommandLineOption>
#include <QCommandLineParser>

// Sorts the command line into one of three requests and answers help and version as text on
// standard output. answerCommandLine decodes the raw arguments, has commandLineRequest classify
// them and prints the chosen text; when it returns false nothing was printed and the caller goes
// on to run the program. The arguments are handed over as a list, so no application object is
// needed.
CommandLineRequest commandLineRequest(const QStringList& arguments)
{
    QCommandLineParser parser;
    // Qt's own options (-platform, -reverse, ...) are single-dash words, not bundles of
    // letters: "-reverse" must not read as -v.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(
        QStringList { QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?") });
    const QCommandLineOption version(QStringList { QStringLiteral("v"), QStringLiteral("version") });
    parser.addOption(help);
    parser.addOption(version);
    // Unknown options and positional arguments are not errors here: they are ignored.
    parser.parse(arguments);
    // Help is tested first, so "--version --help" gives the help text whatever the order.
    if (parser.isSet(help))
        return CommandLineRequest::Help;
    if (parser.isSet(version))
        return CommandLineRequest::Version;
    return CommandLineRequest::Run;
}

QString helpText()
{
    return QStringLiteral("Usage: solvane [--help] [--version]\n"
                          "\n"
                          "Program timer: a small clock window that opens the configured program or\n"
                          "document at the start time, then ends. Click the start time or the program\n"
                          "line of the clock window to set them up.\n"
                          "\n"
                          "  -h, --help     show this help and exit\n"
                          "  -v, --version  show the version and exit\n"
                          "\n"
                          "Settings are kept in $XDG_CONFIG_HOME/quorvel.ini (~/.config/quorvel.ini).\n"
                          "See solvane(1) for more.\n");
}

QString versionText()
{
    // The macro must expand to a plain string literal, since the three pieces are joined at
    // compile time.
    return QStringLiteral("solvane " SOLVANE_VERSION "\n");
}

bool answerCommandLine(int argc, char** argv)
{
    QStringList arguments;
    // The program name stays in as the first element: the parser skips that element, and without
    // it a leading "--help" would be lost.
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QString text;
    switch (commandLineRequest(arguments)) {
    case CommandLineRequest::Run:
        return false;
    case CommandLineRequest::Help:
        text = helpText();
        break;
    case CommandLineRequest::Version:
        text = versionText();
        break;
    }
    std::fputs(text.toLocal8Bit().constData(), stdout);
    // Flushed here, so the text is out before the caller learns that it may end.
    std::fflush(stdout);
    return true;
}
