// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <ctime>
#include <QByteArrayView>
#include <QString>

// A seam for tests at the store's file operations. The program never sets a hook.
namespace StoreFileFaults {
// Asked before every file system call that a read or a write makes, with the call's name:
// 0 runs the call, a positive errno makes it fail with that errno, and Skip leaves out a
// "lock flock" as if it had succeeded, so the write runs without the lock.
constexpr int Skip = -1;
using Hook = int (*)(const char* operation);
void setHook(Hook hook);
// When set, a write hands the file's new bytes to this in place of the atomic replacement
// through a temporary file; it answers whether they were written.
using Replace = bool (*)(const QString& file, QByteArrayView bytes);
void setReplace(Replace replace);
// When set, the wall clock by which a store judges whether its file has been left alone
// long enough that an unchanged stat shows unchanged content.
using Clock = timespec (*)();
void setClock(Clock clock);
// How many times the stores of this process have parsed a file's text.
quint64 parseCount();
}
