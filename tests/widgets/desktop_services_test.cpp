// The desktop's services as a member meets them: Qt's own texts in the member's language, and an
// address that the desktop cannot open named in a message the member can copy from.
#include "platform/qt_desktop_services.h"
#include "platform/qt_translations.h"
#include "support/fake_platform.h"

#include <gtest/gtest.h>

#include <optional>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace relquill {
namespace {

QString buttonText(QDialogButtonBox::StandardButton which) {
    QDialogButtonBox box(which);
    return box.button(which)->text().remove(QLatin1Char('&'));
}

TEST(QtTranslations, StandardButtonsSpeakTheDesktopsLanguageWhileInstalled) {
    {
        const QtTranslations russian(QLocale(QLocale::Russian, QLocale::Russia));
        ASSERT_FALSE(russian.installed().empty()) << "qt6-translations-l10n is not installed";
        EXPECT_EQ(buttonText(QDialogButtonBox::Yes), QStringLiteral("Да"));
        EXPECT_EQ(buttonText(QDialogButtonBox::No), QStringLiteral("Нет"));
        EXPECT_EQ(buttonText(QDialogButtonBox::Cancel), QStringLiteral("Отмена"));
    }
    EXPECT_EQ(buttonText(QDialogButtonBox::Yes), QStringLiteral("Yes")) << "removed with the object";

    const QtTranslations none(QLocale(QLocale::C));
    EXPECT_TRUE(none.installed().empty());
    EXPECT_EQ(buttonText(QDialogButtonBox::No), QStringLiteral("No"));
}

// A desktop whose xdg-open is a script of the test's: it records what it was given and ends with
// `exitCode` (3: no program for it, as on a desktop without a browser). With `exitCode` empty PATH
// holds no xdg-open at all.
class FakeDesktop {
public:
    explicit FakeDesktop(std::optional<int> exitCode)
        : m_oldPath(qgetenv("PATH")) {
        if (exitCode) {
            QFile script(m_folder.filePath(QStringLiteral("xdg-open")));
            EXPECT_TRUE(script.open(QIODevice::WriteOnly));
            script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\nexit %2\n")
                             .arg(given(), QString::number(*exitCode))
                             .toUtf8());
            script.close();
            script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        }
        // The script needs a shell and printf; without one, nothing but the empty folder.
        const QByteArray folder = QFile::encodeName(m_folder.path());
        qputenv("PATH", exitCode ? folder + ":/bin:/usr/bin" : folder);
    }
    ~FakeDesktop() { qputenv("PATH", m_oldPath); }
    FakeDesktop(const FakeDesktop&) = delete;
    FakeDesktop& operator=(const FakeDesktop&) = delete;

    QString given() const { return m_folder.filePath(QStringLiteral("given.txt")); }
    QStringList givenLines() const {
        QFile file(given());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_folder;
    QByteArray m_oldPath;
};

TEST(QtShellOpener, AnAddressNoProgramTakesIsNamedInAMessage) {
    const QString address = QStringLiteral("http://127.0.0.1:9/viewtopic.php?f=361&t=6571");
    const QString document = QStringLiteral("/nonexistent/help.chm");
    struct Case {
        const char* desktop;
        std::optional<int> exitCode;
        bool failureShown;
    };
    const Case cases[] = {
        {"xdg-open finds no program", 3, true},
        {"xdg-open's program fails", 4, true},
        {"xdg-open hands it over", 0, false},
        {"no xdg-open: Qt's own opener, which has nothing on this platform", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop);
        const FakeDesktop desktop(c.exitCode);
        test::FakeMessageBoxes boxes;
        QtShellOpener shell(&boxes);
        shell.openUrl(address);
        shell.openDocument(document);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shell.runningOpeners() == 0; }, 20000));
        QCoreApplication::processEvents();
        if (c.exitCode) { // the two openers run side by side
            QStringList given = desktop.givenLines();
            given.sort();
            EXPECT_EQ(given, (QStringList{document, address})) << given.join(QLatin1Char('|')).toStdString();
        }

        if (!c.failureShown) {
            EXPECT_TRUE(boxes.shown.empty());
            continue;
        }
        ASSERT_EQ(boxes.shown.size(), 2u);
        QStringList texts{boxes.shown[0].text, boxes.shown[1].text};
        texts.sort(); // the two openers may end in either order
        EXPECT_TRUE(texts.filter(address).size() == 1) << texts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(texts.filter(document).size() == 1) << texts.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(boxes.shown[0].question);
    }

    // A caller without message boxes keeps the old silence: no window of any kind comes up (one that
    // did would be closed here and named).
    const FakeDesktop bare(3);
    QString shownBySilent;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            shownBySilent = box->metaObject()->className();
            box->close();
        }
    });
    watch.start(20);
    QtShellOpener silent;
    silent.openUrl(address);
    EXPECT_TRUE(QTest::qWaitFor([&] { return silent.runningOpeners() == 0; }, 20000));
    QTest::qWait(100);
    EXPECT_TRUE(shownBySilent.isEmpty()) << shownBySilent.toStdString();
}

TEST(QtMessageBoxes, AMessageIsPlainSelectableText) {
    QtMessageBoxes boxes;
    Qt::TextFormat format = Qt::RichText;
    Qt::TextInteractionFlags flags;
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        format = box->textFormat();
        flags = box->textInteractionFlags();
        shown = box->text();
        box->accept();
    });
    boxes.inform(openFailureText(QStringLiteral("<b>http://127.0.0.1/</b>")), QStringLiteral("relquill"),
                 MessageBoxes::Icon::Error);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_TRUE(flags.testFlag(Qt::TextSelectableByMouse));
    EXPECT_TRUE(shown.contains(QStringLiteral("<b>http://127.0.0.1/</b>")));
}

} // namespace
} // namespace relquill
