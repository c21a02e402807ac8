// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <cstdio>
#include <QByteArray>
#include <QTemporaryFile>
#include <unistd.h>

// Sends this process's standard error to a file while it lives.
class StderrCapture {
public:
    StderrCapture()
    {
        m_file.open();
        // Text buffered so far belongs to the old standard error; flushed after dup2 it would land
        // in the file.
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    QByteArray text()
    {
        // Ends the capture: its flush completes the file before the read, and later output is not
        // captured.
        restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    void restore()
    {
        // Already restored, as when the destructor follows text().
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};
