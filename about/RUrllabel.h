// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "platform/widgets/LabelControl.h"

#include <functional>
#include <QColor>
#include <QString>

class QEnterEvent;

// A handler bound to an event, called with the control as sender; empty when unassigned.
using TNotifyEvent = std::function<void(QObject* sender)>;

// A label that works as a hyperlink: blue, underlined, with the hand cursor. While the
// pointer is over it the text may take a highlight colour; a click builds an address
// from its properties and hands it to the desktop shell to open.
//
// Its own properties are declared in the order in which a form applies them, after the
// inherited ones: UrlType comes before MailSubject, so a mail link's stored subject is
// accepted while its form is built.
class TRUrllabel : public LabelControl {
    Q_OBJECT
    Q_PROPERTY(TNotifyEvent OnMouseEnter READ OnMouseEnter WRITE setOnMouseEnter DESIGNABLE false)
    Q_PROPERTY(TNotifyEvent OnMouseLeave READ OnMouseLeave WRITE setOnMouseLeave DESIGNABLE false)
    Q_PROPERTY(bool DetectMouse READ DetectMouse WRITE setDetectMouse)
    Q_PROPERTY(TUrlType UrlType READ UrlType WRITE setUrlType)
    Q_PROPERTY(QString URL READ URL WRITE setURL)
    Q_PROPERTY(QString CustomUrlType READ CustomUrlType WRITE setCustomUrlType)
    Q_PROPERTY(QColor ActiveColor READ ActiveColor WRITE setActiveColor)
    Q_PROPERTY(QString MailSubject READ MailSubject WRITE setMailSubject)
public:
    enum TUrlType { Http, Mail, Ftp, Custom };
    Q_ENUM(TUrlType)

    explicit TRUrllabel(QWidget* parent = nullptr);

    TNotifyEvent OnMouseEnter() const { return m_onMouseEnter; }
    void setOnMouseEnter(const TNotifyEvent& handler) { m_onMouseEnter = handler; }
    TNotifyEvent OnMouseLeave() const { return m_onMouseLeave; }
    void setOnMouseLeave(const TNotifyEvent& handler) { m_onMouseLeave = handler; }

    bool DetectMouse() const { return m_detectMouse; }
    void setDetectMouse(bool on) { m_detectMouse = on; }
    TUrlType UrlType() const { return m_urlType; }
    void setUrlType(TUrlType type) { m_urlType = type; }
    QString URL() const { return m_url; }
    // Stores the text only when it differs from the current one.
    void setURL(const QString& url);
    QString CustomUrlType() const { return m_customUrlType; }
    void setCustomUrlType(const QString& prefix) { m_customUrlType = prefix; }
    QColor ActiveColor() const { return m_activeColor; }
    void setActiveColor(const QColor& color) { m_activeColor = color; }
    QString MailSubject() const { return m_mailSubject; }
    // Stores the subject only while the type is Mail; otherwise shows a message and
    // keeps the subject it had.
    void setMailSubject(const QString& subject);

    // The address a click opens.
    QString address() const;

protected:
    // Opens the address; the base click (clicked(), an assigned handler) never runs.
    void Click() override;

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    TNotifyEvent m_onMouseEnter;
    TNotifyEvent m_onMouseLeave;
    bool m_detectMouse = true;
    TUrlType m_urlType = Http;
    QString m_customUrlType;
    QColor m_activeColor;
    QString m_mailSubject;
    QString m_url;
};

using TUrlType = TRUrllabel::TUrlType;

// The address of a link: the type's prefix, then the URL (and for mail "?Subject=" and
// the subject), joined as they stand: nothing is trimmed, escaped or checked.
QString linkAddress(
    TUrlType type, const QString& url, const QString& customUrlType, const QString& mailSubject);
