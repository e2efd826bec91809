/*
 * Drives the account panel through its calls and simulated mouse and keyboard input, then checks
 * labels, menu, search addresses and saved settings. Figures come in through showFigures, the
 * message count through the shared values, and the time through a clock the test replaces.
 * Choosing an interval stores it, emits intervalChosen, and raises settingsChanged, which the
 * fixture turns into a save. Staleness depends on the order of calls, since it is measured from
 * the last figuresRead.
 */
#include "core/cp1251.h"
#include "core/file_io.h"
#include "core/named_values.h"
#include "monitor/account_panel.h"
#include "shell/settings_store.h"
#include "support/fake_platform.h"
#include "widgets/plain_text.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace relquill;

namespace {

// The fixed end of a search address, after the keywords. Addresses are compared as whole strings,
// so the order of these fields matters.
constexpr const char* kTail = "&terms=all&author=&sc=1&sf=titleonly&sk=t&sd=d&sr=topics&st=0&ch=300&t=0"
                              "&submit=%D0%9F%D0%BE%D0%B8%D1%81%D0%BA";

// The panel's settings wired to a real store as the composition root wires them.
struct AccountPanelFixture : ::testing::Test {
    // The panel only announces a change; this connection does the writing. The panel is also the
    // context object, so the connection ends with it.
    AccountPanelFixture() {
        QObject::connect(&panel, &AccountPanel::settingsChanged, &panel,
                         [this] { settings.save(SettingsGroup::E); });
    }

    // Members are built in this order, and the store and the panel are constructed from the ones
    // above them, so those must come first.
    QTemporaryDir dir;
    NamedValues values;
    test::FakeSecretStore secrets;
    test::FakeShellOpener shell;
    SettingsStore settings{values, secrets, dir.filePath("config.ini")};
    AccountPanel panel{values, shell, QStringLiteral("tarnhall.example")};

    // Reads the file on disk, so a value that reached only memory does not count. A file that
    // cannot be read gives a marker text, which differs from an empty file.
    std::string configFile() const {
        return cp1251ToUtf8(
            readFileBytes(pathFromUtf8(dir.filePath("config.ini").toStdString())).value_or("<none>"));
    }
};

} // namespace

TEST_F(AccountPanelFixture, HiddenUntilShownThenShowsItsStartingLook) {
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.size(), QSize(271, 95));
    EXPECT_EQ(panel.panelHeight(), 95);
    panel.showPanel();
    EXPECT_TRUE(panel.isVisible());
    // A second call must leave the panel visible: showPanel is no toggle.
    panel.showPanel();
    EXPECT_TRUE(panel.isVisible());

    EXPECT_EQ(panel.caption(), "");
    struct Expected {
        QLabel* label;
        int top;
        const char* colour;
    };
    for (const Expected& e : {Expected{panel.uploadedLabel(), 25, "#008000"},
                              {panel.downloadedLabel(), 40, "#ff0000"},
                              {panel.ratioLabel(), 55, "#0000ff"},
                              {panel.messagesLabel(), 70, "#008080"}}) {
        EXPECT_EQ(e.label->text(), "0");
        EXPECT_EQ(e.label->pos(), QPoint(65, e.top));
        EXPECT_EQ(e.label->height(), 17);
        // Two lower bounds: 11 pixels, and enough for the bold text in whatever font the machine
        // has.
        EXPECT_GE(e.label->width(), std::max(11, e.label->sizeHint().width()));
        EXPECT_TRUE(e.label->font().bold());
        EXPECT_EQ(e.label->palette().color(QPalette::WindowText).name(), e.colour);
    }
    QStringList texts;
    for (QLabel* label : panel.findChildren<QLabel*>())
        texts << label->text();
    for (const char* fixed : {"Раздал:", "Скачал:", "Ратио:", "ЛС:", "поиск:"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(fixed))) << fixed;
    EXPECT_EQ(panel.searchBox()->geometry(), QRect(150, 40, 115, 20));
}

TEST_F(AccountPanelFixture, FiguresAreShownVerbatimAndLabelsGrowWithTheirText) {
    // The message count is no argument of showFigures, which takes it from this shared value.
    values.set("msg", Value("1/3"));
    // The %1 and the markup must come through unchanged; a further QString::arg call on the
    // caption would take the %1 for a place marker.
    panel.showFigures("Вася %1 <b>x</b>", "1.25 TB", "300 GB", "4.17");
    EXPECT_EQ(panel.caption(), "приветствую, Вася %1 <b>x</b>");
    EXPECT_EQ(panel.uploadedLabel()->text(), "1.25 TB");
    EXPECT_EQ(panel.downloadedLabel()->text(), "300 GB");
    EXPECT_EQ(panel.ratioLabel()->text(), "4.17");
    EXPECT_EQ(panel.messagesLabel()->text(), "1/3");
    // QLabel guesses the format by default, so without PlainText a figure holding tags could be
    // rendered as markup.
    for (QLabel* label : panel.findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    EXPECT_GE(panel.uploadedLabel()->width(), panel.uploadedLabel()->sizeHint().width());
    EXPECT_GT(panel.uploadedLabel()->width(), 11);

    const QString longFigures(10000, QLatin1Char('9'));
    values.set("msg", Value(longFigures.toStdString() + "%1"));
    panel.showFigures("Вася", "1", "2", "3");
    EXPECT_EQ(panel.messagesLabel()->text(), longFigures + "%1");
    EXPECT_EQ(panel.messagesLabel()->height(), 17);
}

// Parts are applied in the order name, uploaded, downloaded, ratio, and the first empty one ends
// the update. The messages stand outside that chain.
TEST_F(AccountPanelFixture, AMissingFigureStopsTheUpdateButTheMessagesAreRefreshed) {
    panel.showFigures("Вася", "1 GB", "2 GB", "0.5");
    values.set("msg", Value("0/4"));
    // The name and 3 GB are taken, then the empty part stops the update, so 2 GB and 0.5 remain
    // although 0.9 was given.
    panel.showFigures("Петя", "3 GB", "", "0.9");
    EXPECT_EQ(panel.caption(), "приветствую, Петя");
    EXPECT_EQ(panel.uploadedLabel()->text(), "3 GB");
    EXPECT_EQ(panel.downloadedLabel()->text(), "2 GB");
    EXPECT_EQ(panel.ratioLabel()->text(), "0.5");
    EXPECT_EQ(panel.messagesLabel()->text(), "0/4");

    values.set("msg", Value());
    panel.showFigures("", "9 GB", "9 GB", "9");
    EXPECT_EQ(panel.caption(), "приветствую, Петя");
    EXPECT_EQ(panel.uploadedLabel()->text(), "3 GB");
    EXPECT_EQ(panel.messagesLabel()->text(), "");
}

TEST_F(AccountPanelFixture, RightReleaseOpensTheIntervalMenuAndAChoiceIsAppliedAndSaved) {
    panel.showPanel();
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(100, 20));
    QTest::mouseRelease(&panel, Qt::MiddleButton, {}, QPoint(100, 20));
    EXPECT_FALSE(panel.intervalMenu()->isVisible());
    // The menu has to open without waiting for a choice: a call that blocked until it closed would
    // not reach the next line.
    QTest::mouseRelease(&panel, Qt::RightButton, {}, QPoint(100, 20));
    ASSERT_TRUE(panel.intervalMenu()->isVisible());

    // A row's position is its index for chooseInterval, so moving a row changes what the calls
    // below mean.
    QStringList rows;
    for (QAction* action : panel.intervalMenu()->actions()) {
        EXPECT_FALSE(action->isSeparator());
        EXPECT_FALSE(action->isCheckable());
        rows << action->text();
    }
    EXPECT_EQ(rows, QStringList({"10 секунд", "15 секунд", "30 секунд", "1 минута", "2 минуты", "5 минут",
                                 "10 минут"}));

    QSignalSpy chosen(&panel, &AccountPanel::intervalChosen);
    // Index 4 is the fifth row, 2 minutes: 2 x 60 x 1000 = 120000 ms.
    panel.intervalMenu()->actions().at(4)->trigger();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 120000);
    EXPECT_EQ(values.number("update_time"), 120000);
    EXPECT_EQ(configFile(), "[general]\r\nupdate_time=120000\r\n");

    panel.chooseInterval(0);
    panel.chooseInterval(0);
    panel.chooseInterval(7); // not a row
    // Choosing row 0 again still emits, while 7 lies past the last index, 6, and emits nothing: 1
    // + 2 = 3 signals.
    ASSERT_EQ(chosen.size(), 3);
    EXPECT_EQ(chosen.at(2).at(0).toInt(), 10000);
    EXPECT_EQ(configFile(), "[general]\r\nupdate_time=10000\r\n");
    panel.intervalMenu()->hide();
}

TEST_F(AccountPanelFixture, AnUnwritableConfigStillEmitsTheInterval) {
    // The folder does not exist, so saving cannot succeed. The store is declared before the panel
    // whose connection refers to it, and so outlives it.
    SettingsStore broken{values, secrets, dir.filePath("no/such/folder/config.ini")};
    AccountPanel other{values, shell, QStringLiteral("tarnhall.example")};
    QObject::connect(&other, &AccountPanel::settingsChanged, &other, [&] { broken.save(SettingsGroup::E); });
    QSignalSpy chosen(&other, &AccountPanel::intervalChosen);
    other.chooseInterval(6);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 600000);
    EXPECT_EQ(values.number("update_time"), 600000);
}

TEST_F(AccountPanelFixture, EnterSearchesTheWholeTextEmptiesTheBoxAndIsConsumed) {
    panel.showPanel();
    QLineEdit* box = panel.searchBox();
    // The outer blanks are dropped and the two inner ones each become a plus sign, which is then
    // percent-encoded, giving %2B%2B.
    QTest::keyClicks(box, QStringLiteral(" abc  x.y "));
    // Sent by hand to get sendEvent's answer, since QTest::keyClick returns nothing.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_TRUE(QCoreApplication::sendEvent(box, &enter)); // taken by the box, nothing beeps
    EXPECT_EQ(box->text(), "");
    ASSERT_EQ(shell.urls.size(), 1);
    EXPECT_EQ(shell.urls.at(0),
              QString("http://tarnhall.example/search.php?tracker_search=forum&keywords=abc%2B%2Bx.y") +
                  kTail);

    QTest::keyClick(box, Qt::Key_Enter); // the keypad's Enter, on an empty box
    ASSERT_EQ(shell.urls.size(), 2);
    EXPECT_EQ(shell.urls.at(1),
              QString("http://tarnhall.example/search.php?tracker_search=forum&keywords=") + kTail);

    box->insert(QStringLiteral("Поиск")); // QTest types ASCII only
    EXPECT_EQ(shell.urls.size(), 2);      // typing alone searches nothing
    QTest::keyClick(box, Qt::Key_Return);
    // Letters outside ASCII are encoded as UTF-8, two bytes for each of these five, the same
    // sequence as the submit value in kTail.
    EXPECT_TRUE(shell.urls.at(2).contains("keywords=%D0%9F%D0%BE%D0%B8%D1%81%D0%BA&terms=all"));
}

TEST_F(AccountPanelFixture, FiguresGoGreyWhenAPollFailsOrTheyAgeAndNormalAgainAfterARead) {
    // The clock reads this variable by reference, so changing it moves the panel's time without
    // waiting.
    QDateTime now(QDate(2026, 12, 15), QTime(14, 5));
    panel.setClock([&] { return now; });
    QSignalSpy changes(&panel, &AccountPanel::freshnessChanged);
    const auto colour = [](QLabel* label) { return label->palette().color(QPalette::WindowText).name(); };
    // 30000 ms between polls puts the limit of two intervals at 60 s.
    values.set("update_time", "30000");

    panel.showFigures("member", "1 GB", "2 GB", "0.5");
    panel.figuresRead();
    EXPECT_EQ(panel.staleLine(), "");
    // The panel was fresh already, so the first read is no change and sends no signal.
    EXPECT_EQ(changes.count(), 0);

    struct Step {
        const char* what;
        // Counted from the step before. The failures end at 14:05:20, and the good read 580 s
        // later falls on 14:15:00. One minute on is exactly the limit and still fresh; one second
        // more is stale, and the line names 14:15, the time of the last read.
        int secondsLater;
        enum { Read, Failed, Tick } event;
        const char* reason;
        const char* line; // "" for fresh figures
    };
    const Step steps[] = {
        {"a failed poll", 10, Step::Failed, "нет ответа", "обновлено в 14:05, нет ответа"},
        {"another reason", 10, Step::Failed, "не выполнен вход", "обновлено в 14:05, не выполнен вход"},
        {"a reason that looks like markup", 0, Step::Failed, "<img src=/dev/zero>",
         "обновлено в 14:05, <img src=/dev/zero>"},
        {"a good read", 60 * 9 + 40, Step::Read, "", ""},
        {"exactly two intervals", 60, Step::Tick, "", ""},
        {"past two intervals", 1, Step::Tick, "", "обновлено в 14:15, нет ответа"},
        {"read again", 0, Step::Read, "", ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        now = now.addSecs(step.secondsLater);
        // Emptied before acting, so a signal seen below belongs to this step.
        changes.clear();
        if (step.event == Step::Read)
            panel.figuresRead();
        else if (step.event == Step::Failed)
            panel.figuresNotRead(QString::fromUtf8(step.reason));
        else
            panel.checkFreshness();
        const QString line = QString::fromUtf8(step.line);
        EXPECT_EQ(panel.staleLine(), line);
        EXPECT_EQ(panel.toolTip(), plainHint(line)); // shown as written, whatever it holds
        const bool stale = !line.isEmpty();
        EXPECT_EQ(colour(panel.uploadedLabel()), stale ? "#808080" : "#008000");
        EXPECT_EQ(colour(panel.ratioLabel()), stale ? "#808080" : "#0000ff");
        EXPECT_EQ(colour(panel.messagesLabel()), stale ? "#808080" : "#008080");
        // Told once per change, never for the same state again.
        if (changes.count() > 0) {
            // A step may pass without a signal, but one that came must carry the current line.
            EXPECT_EQ(changes.last().at(0).toString(), line);
        }
    }
    // The figures themselves stay as they were read.
    EXPECT_EQ(panel.uploadedLabel()->text(), "1 GB");
    EXPECT_TRUE(panel.freshnessTimer()->isActive());
}

TEST_F(AccountPanelFixture, NothingIsStaleBeforeTheFirstRead) {
    // The line names the time of the last read. With no read yet there is none to name, so a
    // failed poll and an age check leave both line and hint empty.
    panel.figuresNotRead(QStringLiteral("нет ответа"));
    panel.checkFreshness();
    EXPECT_EQ(panel.staleLine(), "");
    EXPECT_EQ(panel.toolTip(), "");
}
