// The chat window's controls, offscreen, with a recording HTML view.
#include "chat/chat_client.h"
#include "chat/chat_user_delegate.h"
#include "chat/chat_user_model.h"
#include "chat/chat_window.h"
#include "core/named_values.h"
#include "support/fake_html_view.h"
#include "support/fake_platform.h"
#include "support/test_chat/test_chat_server.h"

#include <QImage>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace relquill {
namespace {

using test::TestChatServer;

class ChatWindowTest : public ::testing::Test {
protected:
    ChatWindowTest() { values.set("chat_host_name", "127.0.0.1"); }

    // Connects the window's chat to the test server and waits for authorisation.
    void connectToServer(TestChatServer& server) {
        // The port and the reply have to be in place before the start handler runs, and the spy
        // has to exist by then as well, or the signal could be missed.
        window.client().setPort(server.port());
        server.setAuthReply("1000");
        QSignalSpy authorised(&window.client(), &ChatClient::authorised);
        // Stands in for the two-second start timer, which nothing has started.
        window.connectionStartTick();
        ASSERT_TRUE(QTest::qWaitFor([&] { return authorised.count() == 1; }, 5000));
    }

    QStringList names() const {
        QStringList list;
        for (const std::string& name : window.users().users().names())
            list << QString::fromStdString(name);
        return list;
    }
    std::vector<int> icons() const { return window.users().users().icons(); }
    int selectedRow() const {
        const QModelIndexList selected = window.userList()->selectionModel()->selectedIndexes();
        // -1 stands for no selection, so a test can tell it from row 0.
        return selected.isEmpty() ? -1 : selected.first().row();
    }

    // The window is given the three members above it, so it has to be declared last: it is built
    // after them and destroyed before them.
    NamedValues values;
    test::FakeMessageBoxes boxes;
    test::FakeHtmlView view;
    ChatWindow window{values, boxes, view, "/opt/relquill/"};
};

TEST_F(ChatWindowTest, LayoutAtStart) {
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(view.widgetCalls, 0); // the HTML view is taken on first use
    EXPECT_EQ(window.windowTitle(), "quickchat");
    // The outer size is 8 pixels wider and 27 higher than the client area: 575 - 8 = 567 and 377 -
    // 27 = 350.
    EXPECT_EQ(window.size(), QSize(567, 350)) << "575 x 377 with a sizing frame";
    // Equal limits would mean a window of fixed size.
    EXPECT_NE(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(window.connected(), 0);
    EXPECT_FALSE(window.connectionStartTimer().isActive()); // nothing starts the chat
    EXPECT_EQ(window.connectionStartTimer().interval(), 2000);
    EXPECT_TRUE(window.connectionStartTimer().isSingleShot());

    window.show();
    // The positions below are only settled once the window has been shown and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.messagePanel()->height(), 66);
    EXPECT_EQ(window.messagePanel()->width(), 567);
    // The message panel lies along the bottom edge, from y = 284, and the user panel along the
    // right one, from x = 375.
    EXPECT_EQ(window.messagePanel()->y(), 350 - 66);
    EXPECT_EQ(window.userPanel()->width(), 192);
    EXPECT_EQ(window.userPanel()->x(), 567 - 192);
    EXPECT_EQ(window.sendButton()->text(), "отправить");
    EXPECT_EQ(window.sendButton()->size(), QSize(70, 55));
    const QRect messageBox = window.messageBox()->geometry();
    EXPECT_EQ(messageBox.size(), QSize(470, 55));
    // QRect::right() is the last column inside the rectangle, so 1 leads to the first column
    // outside it, and 5 is the gap to the button.
    EXPECT_EQ(window.sendButton()->pos(), QPoint(messageBox.right() + 1 + 5, messageBox.top()));
    EXPECT_EQ(window.statusButton()->text(), "В сети");
    EXPECT_EQ(window.statusButton()->size(), QSize(95, 20));
    EXPECT_GT(window.userList()->height(), 200);
    EXPECT_EQ(window.messageBox()->lineWrapMode(), QPlainTextEdit::WidgetWidth);

    // The log area shows about:blank first; the view's widget sits in the window.
    EXPECT_EQ(view.shown, QStringList{"about:blank"});
    EXPECT_TRUE(window.isAncestorOf(view.widget()));
    EXPECT_EQ(view.widget()->width(), 567 - 192);

    // A wider window leaves the message box and the button as they are.
    window.resize(900, 500);
    // Lets pending layout work finish before the positions are read again.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.messageBox()->geometry(), messageBox);
    EXPECT_EQ(window.sendButton()->pos(), QPoint(messageBox.right() + 1 + 5, messageBox.top()));
}

TEST_F(ChatWindowTest, OpenAddsTheNoticeEachTime) {
    window.open();
    window.open();
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(view.pages.size(), 2);
    EXPECT_EQ(view.shown.first(), "about:blank");
    EXPECT_EQ(view.baseFolders.first(), "/opt/relquill/");
    const QString page = view.lastPage();
    // A page holds the whole log, so the second one contains the notice of both calls, each with
    // its own time stamp.
    EXPECT_EQ(page.count(ChatWindow::noticeText()), 2);
    EXPECT_EQ(page.count(QRegularExpression(R"(\[\d\d:\d\d:\d\d\])")), 2);
    EXPECT_TRUE(ChatWindow::noticeText().startsWith("Извините, но данный модуль"));
    EXPECT_TRUE(ChatWindow::noticeText().endsWith("\r\n\r\nС уважением, Morvane."));
    EXPECT_EQ(page, QString::fromStdString(window.log().page()));
    EXPECT_EQ(view.scrolledPages, view.pages) << "every new log is scrolled to its end";

    // The input from the closing main window changes nothing; the title-bar close only hides.
    window.messageBox()->setPlainText("draft");
    window.close();
    EXPECT_TRUE(window.isVisible());
    // ChatWindow has a close() of its own, which hides the one of QWidget. The cast selects the
    // QWidget version, the one that acts like the title bar.
    static_cast<QWidget&>(window).close();
    EXPECT_FALSE(window.isVisible());
    // Closing must neither delete the window nor count towards ending the application, since the
    // same object is opened again below with its draft intact.
    EXPECT_FALSE(window.testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_FALSE(window.testAttribute(Qt::WA_QuitOnClose));
    window.open();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.messageBox()->toPlainText(), "draft");
    // Three calls of open() in all; hiding the window does not empty the log.
    EXPECT_EQ(view.lastPage().count(ChatWindow::noticeText()), 3);
}

TEST_F(ChatWindowTest, ActivationFocusesTheMessageBox) {
    window.open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Moves the focus away from the message box first; otherwise the last check would pass without
    // activation doing anything.
    window.userList()->setFocus();
    // A second window has to take over the activation, so that the chat window can be activated
    // anew.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(window.messageBox()->hasFocus());
}

TEST_F(ChatWindowTest, EnterSendsAndEmptiesTheBox) {
    window.show();
    QPlainTextEdit* box = window.messageBox();
    QTest::keyClicks(box, "hello");
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(box->toPlainText(), "hello\n"); // Ctrl+Enter breaks the line and does not send
    QTest::keyClicks(box, "world");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->toPlainText(), ""); // emptied even though nothing can be delivered

    TestChatServer server;
    connectToServer(server);
    QTest::keyClicks(box, "a");
    // Key_Enter is the key on the number pad. It follows the same rules as Return: with Ctrl it
    // breaks the line.
    QTest::keyClick(box, Qt::Key_Enter, Qt::ControlModifier);
    QTest::keyClicks(box, "b");
    // Shift does not hold back sending; only Ctrl does.
    QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(box->toPlainText(), "");
    QTest::keyClicks(box, "clicked");
    QTest::mouseClick(window.sendButton(), Qt::LeftButton);
    EXPECT_EQ(box->toPlainText(), "");
    // Exactly two: the text entered before the connection was dropped and does not follow later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.framesOf("msg").size() == 2; }, 5000));
    // The box holds a plain line feed, and the message goes out with CR LF.
    EXPECT_EQ(server.framesOf("msg")[0].data, "a\r\nb");
    EXPECT_EQ(server.framesOf("msg")[1].data, "clicked");
    EXPECT_EQ(window.connected(), 1);
    // The window writes nothing to the log itself.
    EXPECT_FALSE(QString::fromStdString(window.log().page()).contains("clicked"));
}

TEST_F(ChatWindowTest, StatusMenu) {
    TestChatServer server;
    window.show();
    connectToServer(server);
    QTest::mouseClick(window.statusButton(), Qt::LeftButton);
    // The click has to return while the menu is open, since the rows are triggered from the lines
    // below.
    EXPECT_TRUE(window.statusMenu()->isVisible());
    const QList<QAction*> rows = window.statusMenu()->actions();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->text(), "в сети");
    EXPECT_EQ(rows[1]->text(), "отошел");
    // The second row sends "dnd" and the first one "on". Waiting after each keeps the frames in a
    // known order for the index checks.
    rows[1]->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.framesOf("status").size() == 1; }, 5000));
    rows[0]->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.framesOf("status").size() == 2; }, 5000));
    EXPECT_EQ(server.framesOf("status")[0].data, "dnd");
    EXPECT_EQ(server.framesOf("status")[1].data, "on");
    EXPECT_EQ(window.statusButton()->text(), "В сети");
    window.statusMenu()->hide();
}

TEST_F(ChatWindowTest, UserListRules) {
    ChatClient& client = window.client();
    emit client.userPresent("on", "anna");
    emit client.userPresent("dnd", "Борис");
    // Names and icons are two separate lists. A status other than "on" (0) or "dnd" (1) adds a
    // name only, so four users leave three icons, and the entries after carl no longer line up
    // with the rows.
    emit client.userPresent("away", "carl"); // a name without an icon entry
    emit client.userPresent("on", "dora");
    EXPECT_EQ(names(), (QStringList{"anna", "Борис", "carl", "dora"}));
    EXPECT_EQ(icons(), (std::vector<int>{0, 1, 0}));

    // Names are compared without regard to case. The match is selected as well, and the icon at
    // its row changes from 0 to 1.
    emit client.userStatusChanged("dnd", "ANNA");
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(icons(), (std::vector<int>{1, 1, 0}));
    emit client.userStatusChanged("busy", "anna"); // selected, icon unchanged
    EXPECT_EQ(icons(), (std::vector<int>{1, 1, 0}));
    // A name that is not in the list clears the selection and changes no icon.
    emit client.userStatusChanged("on", "nobody");
    EXPECT_EQ(selectedRow(), -1);
    EXPECT_EQ(icons(), (std::vector<int>{1, 1, 0}));
    // dora is row 3, while the icon entries end at 2, so there is nothing to change.
    emit client.userStatusChanged("dnd", "dora"); // dora has no icon entry of her own
    EXPECT_EQ(icons(), (std::vector<int>{1, 1, 0}));

    // Ignoring case has to work for Cyrillic too. Row 1 goes from both lists, which turns the
    // icons 1, 1, 0 into 1, 0.
    emit client.userLeft("борис");
    EXPECT_EQ(names(), (QStringList{"anna", "carl", "dora"}));
    EXPECT_EQ(icons(), (std::vector<int>{1, 0}));
    emit client.userLeft("nobody");
    EXPECT_EQ(names(), (QStringList{"anna", "carl", "dora"}));
    // dora has moved up to row 2, and the two remaining icon entries are 0 and 1.
    emit client.userLeft("dora"); // the row goes; there is no icon entry to remove
    EXPECT_EQ(names(), (QStringList{"anna", "carl"}));
    EXPECT_EQ(icons(), (std::vector<int>{1, 0}));

    // Authorisation empties both lists, so users have to be announced after it.
    emit client.authorised();
    EXPECT_TRUE(names().isEmpty());
    EXPECT_TRUE(icons().empty());
}

TEST_F(ChatWindowTest, ListRowsShowTheIconEntryOfTheirPosition) {
    ChatClient& client = window.client();
    // Three names and two icon entries, 1 and 0. Row 0 gets the 1, row 1 the 0 that carl added,
    // and row 2 has no entry left.
    emit client.userPresent("dnd", "anna");
    emit client.userPresent("away", "boris");
    emit client.userPresent("on", "carl");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.userList()->visualRect(window.users().index(1)).height(), 20);

    const QImage image = window.userList()->viewport()->grab().toImage();
    // Rows are 20 pixels high and the icon starts 2 pixels in from the left and the top. The
    // sample is pixel (4, 8) of the icon, the same one taken from the delegate's own icons below;
    // for row 1 that is (6, 30) in the picture.
    const auto iconPixel = [&](int row) { return image.pixelColor(2 + 4, row * 20 + 2 + 8); };
    ChatUserDelegate delegate;
    const QColor away = delegate.statusIcon(1).toImage().pixelColor(4, 8);
    const QColor online = delegate.statusIcon(0).toImage().pixelColor(4, 8);
    // If both icons had the same colour at this point, the comparisons below would prove nothing.
    ASSERT_NE(away, online);
    EXPECT_EQ(iconPixel(0), away);
    EXPECT_EQ(iconPixel(1), online); // boris shows carl's entry
    // A row without an entry shows neither icon.
    EXPECT_NE(iconPixel(2), online);
    EXPECT_NE(iconPixel(2), away);
    EXPECT_FALSE(delegate.userIcon().isNull());
    EXPECT_EQ(delegate.userIcon().size(), QSize(16, 16));
}

TEST_F(ChatWindowTest, DoubleClickAddressesTheUser) {
    emit window.client().userPresent("on", "anna");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QPlainTextEdit* box = window.messageBox();

    window.addressSelectedUser();
    EXPECT_EQ(box->toPlainText(), "<> "); // nothing selected

    // visualRect is in viewport coordinates, so the clicks below go to the viewport and not to the
    // list itself.
    const QPoint item = window.userList()->visualRect(window.users().index(0)).center();
    struct Case {
        const char* before;
        const char* after;
    };
    // Text that does not end in a line break gets one before the name, so each address starts on
    // its own line. "hello" gains a break, "hello\n" does not, and "<anna> " does because it ends
    // in a space.
    const Case cases[] = {
        {"", "<anna> "},
        {"hello", "hello\n<anna> "},
        {"hello\n", "hello\n<anna> "},
        {"<anna> ", "<anna> \n<anna> "},
    };
    for (const Case& c : cases) {
        box->setPlainText(c.before);
        // The single click selects the row, and the double click then addresses the selected user.
        QTest::mouseClick(window.userList()->viewport(), Qt::LeftButton, {}, item);
        QTest::mouseDClick(window.userList()->viewport(), Qt::LeftButton, {}, item);
        EXPECT_EQ(box->toPlainText(), c.after) << c.before;
    }
}

TEST_F(ChatWindowTest, ConversationReachesTheLogAndTheList) {
    TestChatServer server;
    // Opened before connecting, so that the notice comes first in the log; the order is checked
    // below.
    window.open();
    connectToServer(server);
    EXPECT_EQ(window.connected(), 1);

    // Sent only once connectToServer has seen the authorisation, because that signal clears the
    // list.
    server.sendFrame("conuser", "on;anna");
    ASSERT_TRUE(QTest::qWaitFor([&] { return names().size() == 1; }, 5000));
    server.sendFrame("msg", "anna;hi :)");
    // Waits for the picture tag and not just for "hi", so the page is read with the smiley already
    // replaced.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.lastPage().contains("hi <img"); }, 5000));
    const QString page = view.lastPage();
    EXPECT_TRUE(page.contains("<strong>anna</strong>"));
    EXPECT_TRUE(page.contains("<img src=\"file:///opt/relquill/img/icon_smile.gif\">"));
    const int connectedAt = page.indexOf("соединение установлено, авторизация");
    const int authorisedAt = page.indexOf("авторизация прошла успешно");
    EXPECT_LT(page.indexOf(ChatWindow::noticeText()), connectedAt);
    EXPECT_LT(connectedAt, authorisedAt);
    EXPECT_LT(authorisedAt, page.indexOf("<strong>anna</strong>"));

    server.sendFrame("status", "dnd;anna");
    // The status change replaces anna's 0 with 1 in place; a second entry would make the lists
    // unequal.
    ASSERT_TRUE(QTest::qWaitFor([&] { return icons() == std::vector<int>{1}; }, 5000));
    server.sendFrame("disuser", "anna");
    ASSERT_TRUE(QTest::qWaitFor([&] { return names().isEmpty(); }, 5000));

    server.closeClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.connected() == 0; }, 5000));
}

} // namespace
} // namespace relquill
