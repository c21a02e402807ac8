// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "support/RecordingPlatform.h"
#include "support/StoredLayout.h"
#include "support/StoreRoom.h"

#include "app/Unit1.h"
#include "platform/Application.h"
#include "platform/text/TimeFormat.h"
#include "platform/widgets/ImageControl.h"
#include "platform/widgets/LabelControl.h"
#include "settings/Schedule.h"
#include "settings/Settings.h"

#include <memory>
#include <optional>
#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The clock window on a store prepared through the store's own interface, with an injected clock and
// recorders in place of the shell and the error report.
class TestClockWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void layout();
    void builtInPicturesWithoutASkin();
    void startUpFromStore_data();
    void startUpFromStore();
    void startUpPosition_data();
    void startUpPosition();
    void startUpGoesOnAfterAnError_data();
    void startUpGoesOnAfterAnError();
    void destructionFreesTheStore();

    void tickShowsTheTime();
    void timeSeparatorOfEveryLocale_data();
    void timeSeparatorOfEveryLocale();
    void tick_data();
    void tick();
    void badStartTimeIsReportedOnce_data();
    void badStartTimeIsReportedOnce();
    void launchReadsTheStoreAtTheMatch();
    void secondBeforeTheMinutePreparesTheLaunch_data();
    void secondBeforeTheMinutePreparesTheLaunch();
    void preparedLaunchIsDroppedByAChange();
    void unreadableProgramLineIsReportedOnce();
    void launchOnceThenTheApplicationEnds();
    void closeEndsTheApplication();
    void launchUnderAStartUpErrorBox();
    void tickBeforeTheStartTimeIsReadReportsNothing();
    void tickGoesOnUnderAModalLoop_data();
    void tickGoesOnUnderAModalLoop();
    void launchUnderTheTickErrorBox();

private:
    std::unique_ptr<TForm1> createWindow();
    // One tick, then what it left for the event loop (its error report).
    static void tick(TForm1& form);
    // Runs the application's message loop until something ends it; 1 when nothing did.
    static int runApplication();
    void setClock(const QTime& time);

    std::unique_ptr<StoreRoom> m_room;
    std::unique_ptr<ScopedRecordingPlatform> m_platform;
    // The font and width of the Time field, measured once.
    std::optional<std::pair<QFont, int>> m_timeField;
};

void TestClockWindow::init()
{
    m_room = std::make_unique<StoreRoom>(SettingsTable::StoreName);
    m_platform = std::make_unique<ScopedRecordingPlatform>();
    setClock(QTime(12, 0, 0));
}

void TestClockWindow::cleanup()
{
    m_platform.reset();
    m_room.reset();
}

std::unique_ptr<TForm1> TestClockWindow::createWindow()
{
    return std::make_unique<TForm1>();
}

int TestClockWindow::runApplication()
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    return QCoreApplication::exec();
}

void TestClockWindow::tick(TForm1& form)
{
    form.handleTick();
    QCoreApplication::sendPostedEvents();
}

void TestClockWindow::setClock(const QTime& time)
{
    (*m_platform)->now = QDateTime(QDate(2026, 12, 18), time);
}

void TestClockWindow::builtInPicturesWithoutASkin()
{
    // A skin directory without bitmaps: the window keeps its own pictures and icon.
    QTemporaryDir emptySkin;
    QVERIFY(emptySkin.isValid());
    m_room->write(QStringLiteral("Options"), QStringLiteral("skindir"), emptySkin.path());
    auto form = createWindow();
    auto own = [](const char* file) {
        return QImage(QStringLiteral(":/images/") + QLatin1String(file))
            .convertToFormat(QImage::Format_RGB32);
    };
    auto shown = [](const ImageControl* image) {
        return image->picture().toImage().convertToFormat(QImage::Format_RGB32);
    };
    QVERIFY(!own("Back.bmp").isNull());
    QCOMPARE(shown(form->Image5), own("Back.bmp"));
    QCOMPARE(shown(form->Image1), own("header.bmp"));
    // The hide picture is kept as its box shows it, scaled from 17 x 17 into 15 x 16.
    QImage scaledMin(form->Image2->size(), QImage::Format_RGB32);
    QPainter painter(&scaledMin);
    painter.drawPixmap(scaledMin.rect(), QPixmap::fromImage(own("Min.bmp")));
    painter.end();
    QCOMPARE(shown(form->Image2), scaledMin);
    QCOMPARE(shown(form->Image3), own("Close.bmp"));
    QCOMPARE(form->Image5->geometry(), QRect(QPoint(0, 16), own("Back.bmp").size()));
    // The icon is the built-in picture with its background transparent: over that colour
    // it is the bitmap again.
    QImage icon = own("icon.bmp");
    icon.fill(icon.pixel(0, 0));
    QPainter(&icon).drawImage(0, 0, form->windowIcon().pixmap(32).toImage());
    QCOMPARE(icon, own("icon.bmp"));
    QCOMPARE(qAlpha(form->windowIcon().pixmap(32).toImage().pixel(0, 0)), 0);
}

void TestClockWindow::layout()
{
    auto form = createWindow();
    QCOMPARE(form->size(), QSize(174, 144));
    QVERIFY(form->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(form->Label1->text(), QStringLiteral("Time"));
    QCOMPARE(form->Label2->text(), QStringLiteral("Start time"));
    QCOMPARE(form->Label4->text(), QStringLiteral("Program"));
    QCOMPARE(form->Start->toolTip(), QStringLiteral("Click to set up start time"));
    QCOMPARE(form->Prog->toolTip(), QStringLiteral("Click to set up program"));
    QVERIFY(form->Time->toolTip().isEmpty());
    // Every control stands where the stored layout puts it (a label that sizes itself to its
    // text keeps its corner), inside the window; apart from the two backdrops (the header
    // strip and the background picture) no two overlap.
    const QList<StoredControl> stored = storedLayout(QStringLiteral("Unit1.ui"));
    QVERIFY2(stored.size() > 10, "resources/Unit1.ui unread: is SOLVANE_SOURCE_DIR set?");
#ifdef Q_OS_WIN
    // Wine's MS Sans Serif is not Windows' own: its texts are of other widths than those
    // the stored layout was made with, so a heading centred over its field keeps its centre
    // there, not its corner.
    const QHash<QString, QWidget*> centredOver { { QStringLiteral("Label1"), form->Time },
        { QStringLiteral("Label2"), form->Start }, { QStringLiteral("Label4"), form->Prog } };
#else
    const QHash<QString, QWidget*> centredOver;
#endif
    QList<QWidget*> foreground;
    for (const StoredControl& control : stored.mid(1)) {
        QWidget* widget = form->findChild<QWidget*>(control.name);
        QVERIFY2(widget && widget->parentWidget() == form.get(), qPrintable(control.name));
        const auto* label = qobject_cast<LabelControl*>(widget);
        if (QWidget* field = centredOver.value(control.name)) {
            QVERIFY2(qAbs(widget->geometry().center().x() - field->geometry().center().x()) <= 1,
                qPrintable(control.name));
            QCOMPARE(widget->y(), control.geometry.y());
        } else if (label && label->autoSize())
            QVERIFY2(widget->pos() == control.geometry.topLeft(), qPrintable(control.name));
        else
            QVERIFY2(widget->geometry() == control.geometry, qPrintable(control.name));
        QVERIFY2(form->rect().contains(widget->geometry()), qPrintable(control.name));
        if (widget != form->Image1 && widget != form->Image5)
            foreground << widget;
    }
    for (QWidget* control : std::as_const(foreground)) {
        for (QWidget* other : std::as_const(foreground))
            QVERIFY2(control == other || !control->geometry().intersects(other->geometry()),
                qPrintable(control->objectName() + QLatin1Char('/') + other->objectName()));
    }
    QCOMPARE(form->Time->font().pixelSize(), 16);
    QCOMPARE(form->Prog->font().pixelSize(), 8);
    QCOMPARE(form->Label1->font().pixelSize(), 11);
    QCOMPARE(form->color(), QColor(192, 192, 192));

    // Creation order is the stacking order, bottom first.
    QStringList order;
    for (QObject* child : form->children())
        if (child->isWidgetType() && child != form->PopupMenu1)
            order << child->objectName();
    QCOMPARE(order,
        QStringList({ "Image5", "Time", "Image1", "Image2", "Image3", "Label1", "Label2", "Start", "Label4",
            "Prog" }));

    // Every caption fits the box it is given, the widest time of day included.
    form->Time->setText(formatClockText(QTime(20, 48, 58), QLatin1Char(':')));
    form->Start->setText(QStringLiteral("20:48"));
    for (LabelControl* label : { form->Label1, form->Label2, form->Label4, form->Start, form->Time })
        QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
            qPrintable(label->objectName()));

    QStringList items;
    for (QAction* action : form->PopupMenu1->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(items, QStringList({ "Maximize", "-", "About", "Close" }));
    // The tray icon is made at the first hide, when Qt can see the tray there then.
    QVERIFY(!form->TrayIconData);
    QVERIFY((*m_platform)->errors.isEmpty());
}

void TestClockWindow::startUpFromStore_data()
{
    QTest::addColumn<QStringList>("store");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("prog");

    QTest::newRow("fresh store") << QStringList() << "07:00"
                                 << "Click to set up program ";
    QTest::newRow("7 and 5") << QStringList { "Options/hour=7", "Options/min=5" } << "07:05"
                             << "Click to set up program ";
    QTest::newRow("empty hour") << QStringList { "Options/hour=", "Options/min=00" } << ":00"
                                << "Click to set up program ";
    QTest::newRow("hour 123 kept") << QStringList { "Options/hour=123" } << "123:00"
                                   << "Click to set up program ";
    QTest::newRow("program line") << QStringList { "Options/file=notepad.exe", "Options/params=a.txt" }
                                  << "07:00"
                                  << "notepad.exe a.txt";
    QTest::newRow("empty file is not the default") << QStringList { "Options/file=" } << "07:00"
                                                   << " ";
    QTest::newRow("names in other letter case")
        << QStringList { "OPTIONS/HOUR=9", "OPTIONS/Min=45" } << "09:45"
        << "Click to set up program ";
}

void TestClockWindow::startUpFromStore()
{
    QFETCH(QStringList, store);
    QFETCH(QString, start);
    QFETCH(QString, prog);
    m_room->write(store);
    const QString before = m_room->dump();

    auto form = createWindow();
    QCOMPARE(form->Start->text(), start);
    QCOMPARE(form->Prog->text(), prog);
    QCOMPARE(form->Time->text(), QString());
    QCOMPARE(form->schedule().hour().text() + QLatin1Char(':') + form->schedule().minute().text(), start);
    QCOMPARE(form->Start->fontColor(), QColor(0, 255, 0));
    QCOMPARE(form->Start->color(), QColor(0, 0, 0));
    QVERIFY((*m_platform)->errors.isEmpty());
    // Start-up writes nothing; a fresh store leaves only the empty store behind.
    if (store.isEmpty())
        QVERIFY(m_room->names().isEmpty());
    else
        QCOMPARE(m_room->dump(), before);
    QVERIFY(m_room->exists());
}

void TestClockWindow::startUpPosition_data()
{
    QTest::addColumn<QStringList>("store");
    QTest::addColumn<QPoint>("position");
    QTest::newRow("nothing stored") << QStringList() << QPoint(0, 0);
    QTest::newRow("top 300 left 500")
        << QStringList { "MainForm/top=300", "MainForm/left=500" } << QPoint(500, 300);
    QTest::newRow("as the close picture writes it")
        << QStringList { "Mainform/Left=40", "Mainform/Top=60" } << QPoint(40, 60);
    QTest::newRow("off the screen, used unchanged")
        << QStringList { "MainForm/top=-5000", "MainForm/left=90000" } << QPoint(90000, -5000);
    QTest::newRow("not numbers") << QStringList { "MainForm/top=7 ", "MainForm/left=abc" } << QPoint(0, 0);
}

void TestClockWindow::startUpPosition()
{
    QFETCH(QStringList, store);
    QFETCH(QPoint, position);
    m_room->write(store);
    auto form = createWindow();
    QCOMPARE(form->pos(), position);
}

void TestClockWindow::startUpGoesOnAfterAnError_data()
{
    QTest::addColumn<QStringList>("store");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("prog");
    QTest::newRow("bad colour name") << QStringList { "Options/TextColor=Lemon", "Options/hour=8" }
                                     << "'clLemon' is not a valid integer value"
                                     << "Click to set up program ";
    QTest::newRow("unreadable file value")
        << QStringList { "Options/file", "Options/hour=8" } << "Invalid data type for 'file'" << QString();
}

void TestClockWindow::startUpGoesOnAfterAnError()
{
    QFETCH(QStringList, store);
    QFETCH(QString, error);
    QFETCH(QString, prog);
    m_room->write(store);
    auto form = createWindow();
    QCOMPARE((*m_platform)->errors, QStringList { error });
    QCOMPARE(form->Prog->text(), prog);
    QCOMPARE(form->Start->text(), QStringLiteral("08:00"));
}

void TestClockWindow::destructionFreesTheStore()
{
    auto form = createWindow();
    QVERIFY(Settings);
    QCOMPARE(Form1, form.get());
    form.reset();
    QVERIFY(!Settings);
    QVERIFY(!Form1);
}

void TestClockWindow::tickShowsTheTime()
{
    auto form = createWindow();
    setClock(QTime(9, 8, 7));
    tick(*form);
#ifdef Q_OS_WIN
    // On Windows the separator is the user's regional setting, which main() cannot set.
    const QChar stop = systemTimeSeparator();
#else
    // The locale main() sets separates with a full stop.
    const QChar stop = u'.';
#endif
    QCOMPARE(form->Time->text(), formatClockText(QTime(9, 8, 7), stop));
    QCOMPARE(ClockHour, QStringLiteral("09"));
    QCOMPARE(ClockMinute, QStringLiteral("08"));
    QVERIFY(form->Timer1->isActive());
    QCOMPARE(form->Timer1, (*m_platform)->ticker.data());
    // The ticker drives the tick.
    setClock(QTime(9, 8, 8));
    (*m_platform)->ticker->tick();
    QCOMPARE(form->Time->text(), formatClockText(QTime(9, 8, 8), stop));
}

void TestClockWindow::timeSeparatorOfEveryLocale_data()
{
    QTest::addColumn<QString>("locale");
    // What a user can set LC_TIME to on this machine, and a few names that any machine's Qt knows.
    QStringList names { "C", "POSIX", "fr_CA.UTF-8", "fi_FI.UTF-8", "en_US.UTF-8", "de_CH.UTF-8" };
    QProcess process;
    process.start(QStringLiteral("locale"), { QStringLiteral("-a") });
    if (process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit)
        names += QString::fromLocal8Bit(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    names.removeDuplicates();
    for (const QString& name : std::as_const(names))
        QTest::newRow(qPrintable(name)) << name;
}

void TestClockWindow::timeSeparatorOfEveryLocale()
{
    QFETCH(QString, locale);
    const QChar separator = timeSeparator(QLocale(locale));
    QVERIFY2(!separator.isLetterOrNumber() && !separator.isSpace() && separator != u'\'',
        qPrintable(QStringLiteral("'%1' from \"%2\"")
                       .arg(separator)
                       .arg(QLocale(locale).timeFormat(QLocale::ShortFormat))));
    if (locale.startsWith(QLatin1String("fr_CA")))
        QCOMPARE(separator, QChar(u':'));

    // The widest time of day with this separator fits the Time field.
    if (!m_timeField) {
        auto form = createWindow();
        m_timeField = std::make_pair(form->Time->font(), form->Time->width());
    }
    QCOMPARE(m_timeField->second, 65);
    const QFontMetrics metrics(m_timeField->first);
    auto widest = [&](int count) {
        QString best;
        for (int n = 0; n < count; ++n) {
            const QString text = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
            if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(best))
                best = text;
        }
        return best;
    };
    const QString sixty = widest(60);
    const QString text = widest(24) + separator + sixty + separator + sixty;
    QVERIFY2(metrics.horizontalAdvance(text) <= m_timeField->second, qPrintable(text));
}

void TestClockWindow::tick_data()
{
    QTest::addColumn<QString>("hour");
    QTest::addColumn<QString>("minute");
    QTest::addColumn<QTime>("clock");
    QTest::addColumn<bool>("launch");
    // The decision's own cases (the minute's ends, hours that are no time of day) are
    // the pure comparison's, in tst_tick; here the window acts on it.
    QTest::newRow("07:30:00") << "07"
                              << "30" << QTime(7, 30, 0) << true;
    QTest::newRow("07:31:00") << "07"
                              << "30" << QTime(7, 31, 0) << false;
}

void TestClockWindow::tick()
{
    QFETCH(QString, hour);
    QFETCH(QString, minute);
    QFETCH(QTime, clock);
    QFETCH(bool, launch);
    auto form = createWindow();
    form->schedule().setStartTime(hour, minute);
    setClock(clock);
    tick(*form);
    QCOMPARE((*m_platform)->launches.size(), launch ? 1 : 0);
    QVERIFY((*m_platform)->errors.isEmpty());
    QCOMPARE(form->Timer1->isActive(), !launch);
}

void TestClockWindow::badStartTimeIsReportedOnce_data()
{
    QTest::addColumn<QString>("hour");
    QTest::addColumn<QString>("minute");
    QTest::addColumn<QStringList>("errors");
    QTest::newRow("letters") << "abc"
                             << "00" << QStringList { "'abc' is not a valid integer value" };
    QTest::newRow("empty hour") << ""
                                << "00" << QStringList { "'' is not a valid integer value" };
    QTest::newRow("trailing blank") << "7 "
                                    << "00" << QStringList { "'7 ' is not a valid integer value" };
    // As every start time is, padded: a stored "x" is "0x".
    QTest::newRow("bad minute, within its hour")
        << "07"
        << "x" << QStringList { "'0x' is not a valid integer value" };
    QTest::newRow("out of range, no report") << "60"
                                             << "-1" << QStringList {};
}

void TestClockWindow::badStartTimeIsReportedOnce()
{
    QFETCH(QString, hour);
    QFETCH(QString, minute);
    QFETCH(QStringList, errors);
    auto form = createWindow();
    form->schedule().setStartTime(hour, minute);
    for (int second = 0; second < 5; ++second) {
        setClock(QTime(7, 0, second));
        tick(*form);
    }
    QCOMPARE((*m_platform)->errors, errors);
    QVERIFY((*m_platform)->launches.isEmpty());
    QCOMPARE(form->Time->text(), formatClockText(QTime(7, 0, 4), systemTimeSeparator()));
    // Another bad text is reported in its turn.
    form->schedule().setStartTime(QStringLiteral("zz"), minute);
    tick(*form);
    QCOMPARE((*m_platform)->errors.size(), errors.size() + 1);
}

void TestClockWindow::launchReadsTheStoreAtTheMatch()
{
    m_room->write(QStringList { "Options/hour=7", "Options/min=30", "Options/file=old" });
    auto form = createWindow();
    QCOMPARE(form->Prog->text(), QStringLiteral("old "));
    // Stored after start-up, as the Options dialog does: the launch uses what is stored then.
    Settings->WriteString("Options", "file", "/usr/bin/recorder");
    Settings->WriteString("Options", "params", "a b");
    Settings->WriteString("Options", "dir", "/tmp/work dir");
    setClock(QTime(7, 30, 0));
    tick(*form);
    QCOMPARE((*m_platform)->launches.size(), 1);
    const auto launch = (*m_platform)->launches.first();
    QCOMPARE(launch.file, QStringLiteral("/usr/bin/recorder"));
    QCOMPARE(launch.parameters, QStringLiteral("\"a b\""));
    QCOMPARE(launch.directory, QStringLiteral("/tmp/work dir"));
    QCOMPARE(launch.showCommand, 5);
}

void TestClockWindow::secondBeforeTheMinutePreparesTheLaunch_data()
{
    QTest::addColumn<QString>("hour");
    QTest::addColumn<QString>("minute");
    QTest::addColumn<QDateTime>("clock");
    // The instant prepared for; none when that tick prepares nothing.
    QTest::addColumn<QDateTime>("at");
    const QDate day(2026, 12, 18);
    QTest::newRow("07:29:59") << "7"
                              << "30" << QDateTime(day, QTime(7, 29, 59, 400))
                              << QDateTime(day, QTime(7, 30));
    QTest::newRow("into the next hour")
        << "08"
        << "00" << QDateTime(day, QTime(7, 59, 59)) << QDateTime(day, QTime(8, 0));
    QTest::newRow("into the next day")
        << "0"
        << "0" << QDateTime(day, QTime(23, 59, 59)) << QDateTime(day.addDays(1), QTime(0, 0));
    QTest::newRow("07:29:58") << "07"
                              << "30" << QDateTime(day, QTime(7, 29, 58)) << QDateTime();
    QTest::newRow("another minute's 59th second") << "07"
                                                  << "30" << QDateTime(day, QTime(7, 28, 59)) << QDateTime();
    QTest::newRow("no time of day") << "24"
                                    << "00" << QDateTime(day, QTime(23, 59, 59)) << QDateTime();
}

void TestClockWindow::secondBeforeTheMinutePreparesTheLaunch()
{
    QFETCH(QString, hour);
    QFETCH(QString, minute);
    QFETCH(QDateTime, clock);
    QFETCH(QDateTime, at);
    m_room->write({ "Options/hour=" + hour, "Options/min=" + minute, "Options/file=/usr/bin/recorder",
        "Options/params=a b", "Options/dir=/tmp/work dir" });
    auto form = createWindow();
    (*m_platform)->now = clock;
    tick(*form);
    QVERIFY((*m_platform)->launches.isEmpty());
    QVERIFY((*m_platform)->errors.isEmpty());
    if (!at.isValid()) {
        QVERIFY((*m_platform)->prepared.isEmpty());
        return;
    }
    QCOMPARE((*m_platform)->prepared.size(), 1);
    const auto prepared = (*m_platform)->prepared.first();
    QCOMPARE(prepared.at, at);
    // What the minute's tick then asks for, so that it takes the prepared open.
    (*m_platform)->now = at;
    tick(*form);
    QCOMPARE((*m_platform)->launches.size(), 1);
    const auto launch = (*m_platform)->launches.first();
    QCOMPARE(prepared.launch.file, launch.file);
    QCOMPARE(prepared.launch.parameters, launch.parameters);
    QCOMPARE(prepared.launch.directory, launch.directory);
    QCOMPARE(launch.parameters, QStringLiteral("\"a b\""));
}

void TestClockWindow::preparedLaunchIsDroppedByAChange()
{
    m_room->write(QStringList { "Options/hour=7", "Options/min=30" });
    auto form = createWindow();
    form->show();
    setClock(QTime(7, 29, 59));
    tick(*form);
    QCOMPARE((*m_platform)->prepared.size(), 1);
    const int cancels = (*m_platform)->preparedCancels;
    // The Options dialog's close sets both.
    form->schedule().setProgram(QStringLiteral("/bin/true"), QString());
    QVERIFY((*m_platform)->preparedCancels > cancels);
    const int afterProgram = (*m_platform)->preparedCancels;
    form->schedule().setStartTime(QStringLiteral("07"), QStringLiteral("30"));
    QVERIFY((*m_platform)->preparedCancels > afterProgram);
    const int afterStartTime = (*m_platform)->preparedCancels;
    form->close();
    QVERIFY((*m_platform)->preparedCancels > afterStartTime);
}

void TestClockWindow::unreadableProgramLineIsReportedOnce()
{
    m_room->write(QStringList { "Options/hour=7", "Options/min=30", "Options/dir" });
    auto form = createWindow();
    for (int second = 0; second < 3; ++second) {
        setClock(QTime(7, 30, second));
        tick(*form);
    }
    QCOMPARE((*m_platform)->errors, QStringList { "Invalid data type for 'dir'" });
    QVERIFY((*m_platform)->launches.isEmpty());
    QVERIFY(!form->isClosed());
    // Mended within the minute, the next tick launches.
    Settings->WriteString("Options", "dir", "/tmp");
    tick(*form);
    QCOMPARE((*m_platform)->launches.size(), 1);
    QVERIFY(form->isClosed());
}

void TestClockWindow::launchOnceThenTheApplicationEnds()
{
    auto form = createWindow();
    form->show();
    form->schedule().setStartTime(QStringLiteral("07"), QStringLiteral("00"));
    setClock(QTime(7, 0, 0));
    QTimer::singleShot(0, [this] { (*m_platform)->ticker->tick(); });
    QCOMPARE(runApplication(), 0);
    QCOMPARE((*m_platform)->launches.size(), 1);
    QCOMPARE((*m_platform)->launches.first().parameters, QStringLiteral("\"\""));
    QCOMPARE((*m_platform)->launches.first().file, QString());
    QVERIFY(!form->isVisible());
    QVERIFY(!form->Timer1->isActive());
    // A tick that was already on its way does nothing after the close.
    (*m_platform)->ticker->tick();
    QCOMPARE((*m_platform)->launches.size(), 1);
}

void TestClockWindow::closeEndsTheApplication()
{
    auto form = createWindow();
    form->show();
    QWidget other;
    other.show();
    QTimer::singleShot(0, form.get(), [&] { form->close(); });
    QCOMPARE(runApplication(), 0);
    QVERIFY(!form->isVisible());
    QVERIFY((*m_platform)->launches.isEmpty());
}

void TestClockWindow::launchUnderAStartUpErrorBox()
{
    // The tick goes on under the error box of a failed start-up step, and may fire the launch then.
    m_room->write(QStringList {
        "Options/TextColor=Lemon", "Options/hour=7", "Options/min=0", "Options/file=/bin/prog" });
    setClock(QTime(7, 0, 30));
    (*m_platform)->onReport = [](const QString&) { Form1->handleTick(); };
    auto form = createWindow();
    QCOMPARE((*m_platform)->errors, QStringList { "'clLemon' is not a valid integer value" });
    QCOMPARE((*m_platform)->launches.size(), 1);
    QCOMPARE((*m_platform)->launches.first().file, QStringLiteral("/bin/prog"));
    QVERIFY(form->isClosed());
    QVERIFY(!form->Timer1->isActive());
}

void TestClockWindow::tickBeforeTheStartTimeIsReadReportsNothing()
{
    // The error box of the program line's step comes before the start time is read.
    // A new window's start time is empty until it is read.
    m_room->write(QStringList { "Options/file", "Options/hour=9" });
    (*m_platform)->onReport = [](const QString&) { Form1->handleTick(); };
    auto form = createWindow();
    QCOMPARE((*m_platform)->errors, QStringList { "Invalid data type for 'file'" });
    (*m_platform)->onReport = nullptr;
    tick(*form);
    QCOMPARE((*m_platform)->errors.size(), 1);
    // A start time that is really bad is still reported, once the window exists.
    form->schedule().setStartTime(QString(), form->schedule().minute().text());
    tick(*form);
    QCOMPARE((*m_platform)->errors.last(), QStringLiteral("'' is not a valid integer value"));
}

void TestClockWindow::tickGoesOnUnderAModalLoop_data()
{
    QTest::addColumn<QString>("hour");
    QTest::addColumn<QString>("modal");
    QTest::addColumn<QStringList>("errors");
    QTest::newRow("the tick's own error box") << "abc"
                                              << "" << QStringList { "'abc' is not a valid integer value" };
    QTest::newRow("another handler's error box")
        << "99"
        << "error box" << QStringList { "Failed to set data for 'Top'" };
    QTest::newRow("a dialog") << "99"
                              << "dialog" << QStringList {};
    QTest::newRow("a popup menu") << "99"
                                  << "menu" << QStringList {};
}

void TestClockWindow::tickGoesOnUnderAModalLoop()
{
    QFETCH(QString, hour);
    QFETCH(QString, modal);
    QFETCH(QStringList, errors);
    // Each report holds its loop open for 3 s, as a box does until OK is pressed.
    (*m_platform)->reportHoldMsecs = 3000;
    setClock(QTime(12, 0, 0, 990));
    (*m_platform)->startClock();
    auto form = createWindow();
    form->schedule().setStartTime(hour, QStringLiteral("00"));

    int dialogs = 0; // dialogs and menus whose loop is running
    if (modal == QLatin1String("error box"))
        QTimer::singleShot(20, [] { reportError(QStringLiteral("Failed to set data for 'Top'")); });
    if (modal == QLatin1String("dialog")) {
        QTimer::singleShot(20, [&] {
            QDialog dialog;
            QTimer::singleShot(3000, &dialog, &QDialog::accept);
            ++dialogs;
            dialog.exec();
            --dialogs;
        });
    }
    if (modal == QLatin1String("menu")) {
        QTimer::singleShot(20, [&] {
            QMenu menu;
            menu.addAction(QStringLiteral("Maximize"));
            QTimer::singleShot(3000, &menu, &QMenu::close);
            ++dialogs;
            menu.exec(QPoint(0, 0));
            --dialogs;
        });
    }
    QSet<QString> shownUnderTheLoop;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        if ((*m_platform)->openReports > 0 || dialogs > 0)
            shownUnderTheLoop.insert(form->Time->text());
    });
    watch.start(50);
    QTimer::singleShot(3500, [] { QCoreApplication::exit(0); });
    QCOMPARE(runApplication(), 0);

    // Three seconds under the loop show at least three different times.
    QVERIFY2(shownUnderTheLoop.size() >= 3, qPrintable(QStringList(shownUnderTheLoop.values()).join(u' ')));
    QCOMPARE((*m_platform)->errors, errors);
    QVERIFY((*m_platform)->launches.isEmpty());
}

void TestClockWindow::launchUnderTheTickErrorBox()
{
    // At the start minute the program line cannot be read; the user mends the file while
    // the box is open, and the next tick launches.

    m_room->write(
        QStringList { "Options/hour=7", "Options/min=30", "Options/file=/bin/prog", "Options/dir" });
    (*m_platform)->reportHoldMsecs = 3000;
    (*m_platform)->onReport = [&](const QString&) {
        m_room->write(QStringLiteral("Options"), QStringLiteral("dir"), QStringLiteral("/tmp"));
    };
    setClock(QTime(7, 29, 59, 990));
    (*m_platform)->startClock();
    auto form = createWindow();
    QElapsedTimer running;
    running.start();
    QCOMPARE(runApplication(), 0);

    QCOMPARE((*m_platform)->errors, QStringList { "Invalid data type for 'dir'" });
    QCOMPARE((*m_platform)->launches.size(), 1);
    QCOMPARE((*m_platform)->launches.first().directory, QStringLiteral("/tmp"));
    QCOMPARE((*m_platform)->launches.first().file, QStringLiteral("/bin/prog"));
    QVERIFY(form->isClosed());
    // The end of the application ended the box's loop too, long before its 3 s.
    QCOMPARE((*m_platform)->reportHeldMsecs.size(), 1);
    QVERIFY2((*m_platform)->reportHeldMsecs.first() < 2500,
        qPrintable(QString::number((*m_platform)->reportHeldMsecs.first())));
    QVERIFY(running.elapsed() < 2500);
    QTest::qWait(1200);
    QCOMPARE((*m_platform)->launches.size(), 1);
}

int main(int argc, char** argv)
{
    // A fixed time separator other than the colon, so that the shown time can be compared
    // with a literal and shows that the locale's separator is used.
    qunsetenv("LC_ALL");
    qputenv("LC_TIME", "fi_FI.UTF-8");
    QApplication app(argc, argv);
    initApplication();
    TestClockWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_clockwindow.moc"
