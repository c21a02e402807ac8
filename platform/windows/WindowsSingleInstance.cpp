// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/windows/WindowsSingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QThread>
#include <QWinEventNotifier>

namespace {

// Settles which process on a settings store is the first and lets later ones wake it. The
// constructor turns the store's name into a base name; claim() adds one suffix for the mutex and
// one for the event, so processes meet only if they pass the same store name, letter case aside.
// The process that makes the mutex keeps both handles until its destructor runs, and the event
// reaches showRequested through the notifier.
std::wstring wide(const QString& text)
{
    return text.toStdWString();
}

}

WindowsSingleInstance::WindowsSingleInstance(const QString& storeName, QObject* parent)
    : SingleInstance(parent)
{
    // Registry names ignore letter case: so does the store's name here.
    const QByteArray hash
        = QCryptographicHash::hash(storeName.toLower().toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    m_basePath = QStringLiteral("Local\\Solvane-") + QString::fromLatin1(hash);
}

WindowsSingleInstance::~WindowsSingleInstance()
{
    // The notifier still watches the event, so it goes before the handle is closed.
    delete m_notifier;
    if (m_showEvent)
        CloseHandle(m_showEvent);
    if (m_mutex) {
        ReleaseMutex(m_mutex);
        CloseHandle(m_mutex);
    }
}

SingleInstance::Claim WindowsSingleInstance::claim()
{
    const std::wstring mutexName = wide(m_basePath + QLatin1String("-lock"));
    const std::wstring eventName = wide(m_basePath + QLatin1String("-show"));
    QDeadlineTimer deadline(ClaimMsecs);
    for (;;) {
        HANDLE mutex = CreateMutexW(nullptr, TRUE, mutexName.c_str());
        if (!mutex)
            return Claim::Unguarded;
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            m_mutex = mutex;
            m_showEvent = CreateEventW(nullptr, FALSE, FALSE, eventName.c_str());
            if (m_showEvent) {
                m_notifier = new QWinEventNotifier(m_showEvent, this);
                connect(m_notifier, &QWinEventNotifier::activated, this, &SingleInstance::showRequested);
            }
            return Claim::First;
        }
        // An open handle here would keep the mutex's name alive after the holder ends, and no
        // later turn of the loop could become the first.
        CloseHandle(mutex);
        // The holder makes its event right after the mutex: while it starts, ask again.
        if (HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName.c_str())) {
            const bool asked = SetEvent(event);
            CloseHandle(event);
            if (asked)
                return Claim::HandedOver;
        }
        if (deadline.hasExpired())
            return Claim::NoAnswer;
        QThread::msleep(50);
    }
}
