// What a start offers back from the recovery folder: a bounded number of records, the newest first,
// nothing lost beyond the bound, and release files named by a record only when they can be trusted.
#include "recovery_fixture.h"
#include "shell_fixture.h"

#include "core/recovery_record.h"
#include "generator/field_panel.h"
#include "generator/release_file.h"
#include "generator/release_form.h"
#include "post/post_window.h"
#include "shell/recovery_keeper.h"

#include <QDirIterator>
#include <QMap>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>

namespace relquill {
namespace {

using test::ShellTest;
namespace fs = std::filesystem;

// Puts hand-made records into the recovery folder and then starts the program on it. Tests call
// leave() first and restart() afterwards, since the offer is made during start-up; what was
// restored is then read from m_root.
class RecoveryOfferTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The records made by form() name the section Films, so it has to exist before the program
        // starts.
        test::writeFilmsSection(m_folder.path());
    }
    QString path(const QString& name) const { return m_folder.filePath(name); }
    // A record left by a program that is gone, written `age` minutes ago.
    void leave(const QString& name, const RecoveryRecord& record, int age) {
        const QString file = path(QStringLiteral("recovery/") + name);
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(serializeRecovery(record)));
        // Closed before the time is set: bytes still in the buffer would be written later and make
        // the file look new again.
        out.close();
        fs::last_write_time(file.toStdString(), fs::file_time_type::clock::now() - std::chrono::minutes(age));
    }
    // An empty releaseFile stands for a form that was not tied to a file.
    static RecoveryRecord form(const std::string& title, const std::string& releaseFile = {}) {
        RecoveryRecord record;
        record.section = "Films";
        record.releaseFile = releaseFile;
        record.values = {{"title", title}};
        return record;
    }
    static RecoveryRecord post(const std::string& text) {
        RecoveryRecord record;
        record.kind = RecoveryRecord::Kind::Post;
        record.text = text;
        return record;
    }
    // Panel 0 is the title, the first field of the section. The titles keep the order of
    // releaseForms(), which the tests compare with newest first.
    QStringList restoredTitles() const {
        QStringList titles;
        for (const auto& form : m_root->releaseForms())
            titles << form->panel(0)->value();
        return titles;
    }
    // Starts again, answering Yes, and says the question asked.
    QString restart() {
        // There is no program before the first call. Later calls end the running one as a normal
        // exit, after which the next start is expected to offer only what was still waiting.
        if (m_root)
            m_root->recoveryKeeper().endCleanly();
        // The old program goes before the new one starts on the same folder. The message boxes are
        // then replaced, so that shown[0] is this start's question, and the answer is set last
        // because the replacement would discard it.
        m_root.reset();
        m_fakes.messageBoxes = test::FakeMessageBoxes();
        m_fakes.messageBoxes.setNextAnswer(true);
        startProgram();
        // An empty result means that no question was asked.
        return m_fakes.messageBoxes.shown.empty() ? QString() : m_fakes.messageBoxes.shown[0].text;
    }
};

TEST_F(RecoveryOfferTest, TheNewestAreOfferedAndTheRestWaitForTheNextStart) {
    // 25 forms of two runs, r24 the newest.
    for (int i = 0; i < 25; ++i) {
        // Even numbers go to run-1-1 and odd ones to run-2-1, so the right order needs sorting
        // across runs. Ages fall from 100 minutes for r00 to 76 for r24.
        leave(QStringLiteral("run-%1-1/form-%2.rqr").arg(i % 2 + 1).arg(i, 4, 10, QLatin1Char('0')),
              form(QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0')).toStdString()), 100 - i);
    }
    EXPECT_EQ(restart(), QStringLiteral("Восстановить несохранённые релизы (20)?\n"
                                        "(ещё 5 не показано: они останутся до следующего запуска)"));
    QStringList newest;
    // From 24 down to 5 makes the 20 titles of the first offer; r04 to r00 are the 5 left waiting.
    for (int i = 24; i >= 5; --i)
        newest << QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(restoredTitles(), newest);

    EXPECT_EQ(restart(), QStringLiteral("Восстановить несохранённые релизы (5)?"));
    EXPECT_EQ(restoredTitles(), (QStringList{"r04", "r03", "r02", "r01", "r00"}));
    EXPECT_TRUE(restart().isEmpty()) << "all taken";
}

// The old post is newer than form "a" (20 minutes against 30), yet it is the one held back: posts
// share a single window, so a second post waits even though four records are far below the bound.
TEST_F(RecoveryOfferTest, OneWindowTakesTheNewestPostAndAnOlderOneWaits) {
    leave(QStringLiteral("run-1-1/form-0001.rqr"), form("a"), 30);
    leave(QStringLiteral("run-1-1/post.rqr"), post("old post"), 20);
    leave(QStringLiteral("run-2-2/form-0001.rqr"), form("b"), 10);
    leave(QStringLiteral("run-2-2/post.rqr"), post("new post"), 5);

    EXPECT_EQ(restart(), QStringLiteral("Восстановить несохранённые релизы (3)?\n"
                                        "(ещё 1 не показано: они останутся до следующего запуска)"));
    EXPECT_EQ(restoredTitles(), (QStringList{"b", "a"}));
    ASSERT_NE(m_root->postWindow(), nullptr);
    EXPECT_EQ(m_root->postWindow()->recoveryRecord().text, "new post");

    EXPECT_EQ(restart(), QStringLiteral("Восстановить несохранённые релизы (1)?"));
    ASSERT_NE(m_root->postWindow(), nullptr);
    EXPECT_EQ(m_root->postWindow()->recoveryRecord().text, "old post");
}

TEST_F(RecoveryOfferTest, ARecordsReleaseFileIsKeptOnlyWhenItIsAReleaseOfItsSection) {
    const auto write = [this](const QString& name, const std::string& section) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The title "before" differs from every case title, so a save over one of these files
        // would show.
        file.write(QByteArray::fromStdString(serializeRelease(section, {{"title", "before"}}).value()));
    };
    write(QStringLiteral("good.rql"), "Films");
    write(QStringLiteral("music.rql"), "Music");
    write(QStringLiteral("victim.txt"), "Films"); // a release inside, but not by name
    write(QStringLiteral("target.rql"), "Films");
    // The link leads to a proper release of the right section, so being a link is the only thing
    // against it.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("target.rql")), path(QStringLiteral("link.rql"))));
    QDir().mkpath(path(QStringLiteral("folder.rql")));
    struct Case {
        const char* title;
        const char* file;
        bool kept;
    };
    const Case cases[] = {
        {"good", "good.rql", true},        {"another section", "music.rql", false},
        {"not .rql", "victim.txt", false}, {"a link", "link.rql", false},
        {"missing", "missing.rql", false}, {"a folder", "folder.rql", false},
    };
    // The falling age also serves as the file name, form-100 down to form-95, which keeps the six
    // records apart.
    int age = 100;
    for (const Case& c : cases) {
        leave(QStringLiteral("run-1-1/form-%1.rqr").arg(age),
              form(c.title, path(QString::fromUtf8(c.file)).toStdString()), age);
        --age;
    }
    restart();
    // A refused file costs the form only its path: all six forms must still come back.
    ASSERT_EQ(m_root->releaseForms().size(), std::size(cases));

    QMap<QString, QByteArray> before;
    // Only files directly in the program folder are read, so folder.rql is left out. link.rql is
    // read through to its target.
    for (QDirIterator it(m_folder.path(), {"*.rql", "*.txt"}, QDir::Files); it.hasNext();) {
        QFile file(it.next());
        before[it.filePath()] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    for (const auto& form : m_root->releaseForms()) {
        const QString title = form->panel(0)->value();
        // Forms are matched to their cases by title, so the order of restoring does not matter
        // here.
        const auto c = std::find_if(std::begin(cases), std::end(cases),
                                    [&title](const Case& c) { return title == QString::fromUtf8(c.title); });
        ASSERT_NE(c, std::end(cases));
        SCOPED_TRACE(c->title);
        EXPECT_EQ(form->releaseFilePath().isEmpty(), !c->kept) << form->releaseFilePath().toStdString();
        // The list of calls grows over the loop, so each form is measured against the count before
        // its own click: no new dialog for a kept path, one for the rest.
        const std::size_t asked = m_fakes.fileDialogs.calls.size();
        m_fakes.fileDialogs.setNextPath(QString()); // the save dialog, if it comes, is cancelled
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        EXPECT_EQ(m_fakes.fileDialogs.calls.size(), asked + (c->kept ? 0 : 1)) << "the first save asks where";
    }
    // The kept path was really written: its title has changed from "before" to "good".
    EXPECT_EQ(readReleaseValue(path(QStringLiteral("good.rql")).toStdString(), "title"), "good");
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!it.key().endsWith(QStringLiteral("good.rql"))) {
            QFile file(it.key());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), it.value()) << it.key().toStdString() << " is untouched";
        }
    }
}

} // namespace
} // namespace relquill
