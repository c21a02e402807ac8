// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "about/RUrllabel.h"

#include "platform/Platform.h"

#include <QCoreApplication>
#include <QEnterEvent>

namespace {

// The colour after the pointer has left: always this one, not the colour the font had before.
const QColor LeaveColor(0, 0, 255);

}

TRUrllabel::TRUrllabel(QWidget* parent)
    : LabelControl(parent)
    , m_activeColor(255, 0, 0)
{
    setFontColor(QColor(0, 0, 255));
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab and followed with Enter or Space, as a click follows it.
    setActivatable(true);
    setLink(true);
}

void TRUrllabel::setURL(const QString& url)
{
    if (url != m_url)
        m_url = url;
}

void TRUrllabel::setMailSubject(const QString& subject)
{
    if (m_urlType == Mail) {
        m_mailSubject = subject;
        return;
    }
    platform().showMessage(QCoreApplication::translate("TRUrllabel", "Must be only on MAIL type"));
}

QString TRUrllabel::address() const
{
    return linkAddress(m_urlType, m_url, m_customUrlType, m_mailSubject);
}

void TRUrllabel::Click()
{
    // The outcome is not looked at: a link nothing can open fails silently.
    platform().shellExecute(address(), QString(), QString(), SW_SHOWNORMAL);
}

void TRUrllabel::enterEvent(QEnterEvent* event)
{
    if (m_detectMouse)
        setFontColor(m_activeColor);
    LabelControl::enterEvent(event);
    if (m_onMouseEnter)
        m_onMouseEnter(this);
}

void TRUrllabel::leaveEvent(QEvent* event)
{
    if (m_detectMouse)
        setFontColor(LeaveColor);
    LabelControl::leaveEvent(event);
    if (m_onMouseLeave)
        m_onMouseLeave(this);
}

QString linkAddress(
    TUrlType type, const QString& url, const QString& customUrlType, const QString& mailSubject)
{
    switch (type) {
    case TRUrllabel::Http:
        return QStringLiteral("http://") + url;
    case TRUrllabel::Mail:
        return QStringLiteral("mailto:") + url + QStringLiteral("?Subject=") + mailSubject;
    case TRUrllabel::Ftp:
        return QStringLiteral("ftp://") + url;
    case TRUrllabel::Custom:
        return customUrlType + url;
    }
    return url;
}
