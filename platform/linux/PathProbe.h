// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QStringList>

// Whether the file system answers for each path (with the file's attributes or an error
// such as "no such file") within msecs. A folder on a dead network share or a hung FUSE
// mount holds whoever looks at it, without end and beyond the reach of signals: a thread
// that waits there keeps its whole process from ending. So the look is made by a child
// process, which is left behind (killed, to end once the file system answers) when it
// has no answer in time.
bool pathsAnswer(const QStringList& paths, int msecs);
