// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "support/RecordingPlatform.h"

#include "about/RUrllabel.h"

#include "ui_urllabelform.h"

#include <memory>
#include <QEnterEvent>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

// The hyperlink label: its defaults, the address a click opens, the colour it takes
// while the pointer is over it, and the rules of its subject and URL.
class TestUrlLabel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void newLabelLooksLikeALinkAndOpensHttp();
    void address_data();
    void address();
    void assignedClickHandlerNeverRuns();
    void colourStates_data();
    void colourStates();
    void activeColorTakesEffectAtTheNextEnter();
    void mailSubjectOnlyWhileMail();
    void urlStoredOnlyWhenItDiffers();
    void formAppliesTypeBeforeSubject();

private:
    // The one address the platform was asked to open since the last call.
    QString openedAddress();
    static void enter(QWidget* widget);
    static void leave(QWidget* widget);

    std::unique_ptr<ScopedRecordingPlatform> m_platform;
};

void TestUrlLabel::init()
{
    m_platform = std::make_unique<ScopedRecordingPlatform>();
}

void TestUrlLabel::cleanup()
{
    m_platform.reset();
}

QString TestUrlLabel::openedAddress()
{
    auto& launches = (*m_platform)->launches;
    if (launches.size() != 1)
        return QStringLiteral("<%1 launches>").arg(launches.size());
    const RecordingPlatform::Launch launch = launches.takeFirst();
    if (!launch.parameters.isEmpty() || !launch.directory.isEmpty() || launch.showCommand != SW_SHOWNORMAL)
        return QStringLiteral("<opened with parameters, a directory or a show command other than normal>");
    return launch.file;
}

void TestUrlLabel::enter(QWidget* widget)
{
    const QPointF inside(2, 2);
    QEnterEvent event(inside, widget->mapTo(widget->window(), inside), widget->mapToGlobal(inside));
    QCoreApplication::sendEvent(widget, &event);
}

void TestUrlLabel::leave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

void TestUrlLabel::newLabelLooksLikeALinkAndOpensHttp()
{
    TRUrllabel label;
    QCOMPARE(label.fontColor(), QColor(0, 0, 255));
    QVERIFY(label.font().underline());
    QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(label.DetectMouse());
    QCOMPARE(label.ActiveColor(), QColor(255, 0, 0));
    QCOMPARE(label.UrlType(), TRUrllabel::Http);
    QVERIFY(label.URL().isEmpty() && label.CustomUrlType().isEmpty() && label.MailSubject().isEmpty());
    QVERIFY(!label.OnMouseEnter() && !label.OnMouseLeave());

    label.resize(60, 15);
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(openedAddress(), QStringLiteral("http://"));
}

void TestUrlLabel::address_data()
{
    QTest::addColumn<TUrlType>("type");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("expected");

    QTest::newRow("http") << TRUrllabel::Http << ""
                          << "www.example.org/a"
                          << ""
                          << "http://www.example.org/a";
    QTest::newRow("http over a scheme") << TRUrllabel::Http << ""
                                        << "https://example.org"
                                        << ""
                                        << "http://https://example.org";
    QTest::newRow("http ignores prefix and subject") << TRUrllabel::Http << "news:"
                                                     << "example.org"
                                                     << "s"
                                                     << "http://example.org";
    QTest::newRow("mail, empty subject") << TRUrllabel::Mail << ""
                                         << "team@example.org"
                                         << ""
                                         << "mailto:team@example.org?Subject=";
    QTest::newRow("mail, blanks and ampersand") << TRUrllabel::Mail << ""
                                                << " a b@example.org "
                                                << " Q & A  "
                                                << "mailto: a b@example.org ?Subject= Q & A  ";
    QTest::newRow("mail, empty url") << TRUrllabel::Mail << ""
                                     << ""
                                     << ""
                                     << "mailto:?Subject=";
    QTest::newRow("ftp") << TRUrllabel::Ftp << ""
                         << "ftp.example.org/pub x&y"
                         << ""
                         << "ftp://ftp.example.org/pub x&y";
    QTest::newRow("custom") << TRUrllabel::Custom << "news:"
                            << "comp.lang"
                            << ""
                            << "news:comp.lang";
    QTest::newRow("custom, empty prefix") << TRUrllabel::Custom << ""
                                          << "example.org/x?a=1&b=%20"
                                          << ""
                                          << "example.org/x?a=1&b=%20";
}

// Through a real click on the label: the address reaches the shell exactly as built.
void TestUrlLabel::address()
{
    QFETCH(TUrlType, type);
    QFETCH(QString, prefix);
    QFETCH(QString, url);
    QFETCH(QString, subject);
    QFETCH(QString, expected);

    TRUrllabel label;
    label.resize(60, 15);
    label.setUrlType(TRUrllabel::Mail);
    label.setMailSubject(subject);
    label.setUrlType(type);
    label.setURL(url);
    label.setCustomUrlType(prefix);
    QVERIFY((*m_platform)->messages.isEmpty());

    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(openedAddress(), expected);
    QCOMPARE(linkAddress(type, url, prefix, subject), expected);
}

void TestUrlLabel::assignedClickHandlerNeverRuns()
{
    TRUrllabel label;
    label.resize(60, 15);
    label.setURL(QStringLiteral("example.org"));
    QSignalSpy onClick(&label, &LabelControl::clicked);

    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(openedAddress(), QStringLiteral("http://example.org"));
    QCOMPARE(onClick.count(), 0);

    // A press that is released outside the label is no click.
    QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(200, 5));
    QVERIFY((*m_platform)->launches.isEmpty());
}

void TestUrlLabel::colourStates_data()
{
    QTest::addColumn<bool>("detectMouse");
    QTest::addColumn<QList<QColor>>("colours");

    const QColor green(0, 128, 0), red(255, 0, 0), blue(0, 0, 255);
    // The colour before the first enter, then after each of enter, leave, enter, leave.
    QTest::newRow("following the pointer") << true << QList<QColor> { green, red, blue, red, blue };
    QTest::newRow("detect mouse off") << false << QList<QColor> { green, green, green, green, green };
}

void TestUrlLabel::colourStates()
{
    QFETCH(bool, detectMouse);
    QFETCH(QList<QColor>, colours);

    TRUrllabel label;
    label.setFontColor(colours[0]);
    label.setDetectMouse(detectMouse);
    QStringList calls;
    label.setOnMouseEnter([&](QObject* sender) {
        calls << QStringLiteral("enter %1 %2").arg(sender == &label).arg(label.fontColor().name());
    });
    label.setOnMouseLeave([&](QObject* sender) {
        calls << QStringLiteral("leave %1 %2").arg(sender == &label).arg(label.fontColor().name());
    });

    QCOMPARE(label.fontColor(), colours[0]);
    enter(&label);
    QCOMPARE(label.fontColor(), colours[1]);
    leave(&label);
    QCOMPARE(label.fontColor(), colours[2]);
    enter(&label);
    QCOMPARE(label.fontColor(), colours[3]);
    leave(&label);
    QCOMPARE(label.fontColor(), colours[4]);

    // Each handler runs after the colour has changed, with the label as sender.
    const QStringList expected { QStringLiteral("enter 1 ") + colours[1].name(),
        QStringLiteral("leave 1 ") + colours[2].name(), QStringLiteral("enter 1 ") + colours[3].name(),
        QStringLiteral("leave 1 ") + colours[4].name() };
    QCOMPARE(calls, expected);
}

void TestUrlLabel::activeColorTakesEffectAtTheNextEnter()
{
    TRUrllabel label;
    label.setActiveColor(QColor(255, 255, 0));
    enter(&label);
    QCOMPARE(label.fontColor(), QColor(255, 255, 0));

    // While the pointer stays over the label, a new active colour waits for the next enter.
    label.setActiveColor(QColor(0, 255, 255));
    QCOMPARE(label.fontColor(), QColor(255, 255, 0));
    leave(&label);
    enter(&label);
    QCOMPARE(label.fontColor(), QColor(0, 255, 255));

    // Switching the detection off while over the label leaves it in the active colour.
    label.setDetectMouse(false);
    leave(&label);
    QCOMPARE(label.fontColor(), QColor(0, 255, 255));
}

void TestUrlLabel::mailSubjectOnlyWhileMail()
{
    const QString refusal = QStringLiteral("Must be only on MAIL type");
    auto& messages = (*m_platform)->messages;
    TRUrllabel label;
    label.resize(60, 15);
    label.setURL(QStringLiteral("team@example.org"));

    // The box blocks the assignment; while it is up the subject is still the old one.
    QStringList seenUnderTheBox;
    (*m_platform)->onMessage = [&](const QString&) { seenUnderTheBox << label.MailSubject(); };

    label.setMailSubject(QStringLiteral("first"));
    QCOMPARE(messages, QStringList { refusal });
    QCOMPARE(label.MailSubject(), QString());

    label.setUrlType(TRUrllabel::Mail);
    label.setMailSubject(QStringLiteral("Q & A"));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(label.MailSubject(), QStringLiteral("Q & A"));

    // Back to Http: the subject is kept, and every assignment, the empty one too, is refused.
    label.setUrlType(TRUrllabel::Http);
    QCOMPARE(label.MailSubject(), QStringLiteral("Q & A"));
    label.setMailSubject(QString());
    QCOMPARE(messages, (QStringList { refusal, refusal }));
    QCOMPARE(seenUnderTheBox, (QStringList { QString(), QStringLiteral("Q & A") }));
    QCOMPARE(label.MailSubject(), QStringLiteral("Q & A"));

    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(openedAddress(), QStringLiteral("http://team@example.org"));
    label.setUrlType(TRUrllabel::Mail);
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(openedAddress(), QStringLiteral("mailto:team@example.org?Subject=Q & A"));
}

void TestUrlLabel::urlStoredOnlyWhenItDiffers()
{
    TRUrllabel label;
    label.setText(QStringLiteral("Caption"));
    const QString first = QStringLiteral("example.org");
    label.setURL(first);
    const QChar* stored = label.URL().constData();

    // The same text in another string: nothing is stored, the first string stays shared.
    label.setURL(QString(first.constData(), first.size()));
    QCOMPARE(label.URL().constData(), stored);

    label.setURL(QStringLiteral("Example.org"));
    QCOMPARE(label.URL(), QStringLiteral("Example.org"));
    QCOMPARE(label.text(), QStringLiteral("Caption"));
}

// A form applies the label's own properties after the inherited ones, in the order they
// are declared: the type before the subject, so a mail link keeps its stored subject and
// any other link refuses it while the form is built.
void TestUrlLabel::formAppliesTypeBeforeSubject()
{
    const QMetaObject& meta = TRUrllabel::staticMetaObject;
    QStringList own;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        own << QString::fromLatin1(meta.property(i).name());
    QCOMPARE(own,
        (QStringList { "OnMouseEnter", "OnMouseLeave", "DetectMouse", "UrlType", "URL", "CustomUrlType",
            "ActiveColor", "MailSubject" }));

    // The box is held open with its own event loop while the form is being built.
    (*m_platform)->messageHoldMsecs = 20;
    QWidget form;
    Ui::UrlLabelForm ui;
    ui.setupUi(&form);
    QCOMPARE(ui.MailLink->MailSubject(), QStringLiteral("Hello there"));
    QCOMPARE((*m_platform)->messages, QStringList { QStringLiteral("Must be only on MAIL type") });
    QCOMPARE(ui.HttpLink->MailSubject(), QString());

    // The layout's green font holds until the pointer first enters.
    QCOMPARE(ui.HttpLink->fontColor(), QColor(0, 128, 0));
    QVERIFY(ui.HttpLink->font().underline());
    enter(ui.HttpLink);
    QCOMPARE(ui.HttpLink->fontColor(), QColor(255, 0, 0));
    leave(ui.HttpLink);
    QCOMPARE(ui.HttpLink->fontColor(), QColor(0, 0, 255));

    QTest::mouseClick(ui.MailLink, Qt::LeftButton);
    QCOMPARE(openedAddress(), QStringLiteral("mailto:team@example.org?Subject=Hello there"));
}

QTEST_MAIN(TestUrlLabel)
#include "tst_urllabel.moc"
