// The Release form's "торрент…" against the real torrent module: the made torrent is read back with
// the tests' own bencode reader and every piece checked against the files.
#include "../torrent/bencode_reader.h"
#include "../torrent/file_gate.h"
#include "../torrent/test_folder.h"
#include "form_fixture.h"

#include "core/file_io.h"
#include "generator/field_panel.h"
#include "generator/form_torrent.h"
#include "generator/media_drop.h"
#include "generator/release_form.h"
#include "generator/torrent_bar.h"
#include "support/fake_platform.h"
#include "torrent/announce_dialog.h"
#include "torrent/torrent_support.h"
#include "widgets/status_line.h"

#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace relquill;
using relquill::test::ProgramFolder;
namespace fs = std::filesystem;

namespace {

const QString kAnnounce = QStringLiteral("https://tracker.example/announce?key=ЛИЧНЫЙ0123");

class FormTorrentTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.writeText("release/conf.ini", "[Фильмы]\r\nDir=кино\r\nAuthor=Вася\r\nPieceMin=512\r\n");
        folder.writeText("release/кино/null.ini",
                         "[title]\r\nName=Название\r\nType=word\r\n"
                         "[size]\r\nName=Размер\r\nType=word\r\nTorrent=%size% в %files% файлах\r\n"
                         "[hash]\r\nName=Хеш\r\nType=word\r\nTorrent=%infohash%\r\n"
                         "[list]\r\nName=Файлы\r\nType=text\r\nTorrent=%list%\r\n");
        values.set("curdir", folder.pathText());
        secrets.passwords[AnnounceDialog::secretKey()] = kAnnounce;
        support = std::make_unique<TorrentSupport>(secrets, boxes,
                                                   QStringList{QStringLiteral(RELQUILL_TORRENT_MODULE)});
        form = std::make_unique<ReleaseForm>(values, shell, dialogs, boxes);
        form->setTorrentSupport(support.get());
        form->show();
        form->openForSection(QStringLiteral("Фильмы"));
        ASSERT_EQ(form->fieldCount(), 4);
        release = folder.path() / "релизы" / "мой.rql";
        folder.writeBytes("релизы/мой.rql", "");
    }

    QString text(const fs::path& path) const { return QString::fromStdString(pathToUtf8(path)); }
    void saveRelease() { form->loadValues(text(release)); }
    fs::path torrentFile() const { return release.parent_path() / "Фильм (2008).torrent"; }
    QString field(int number) const { return form->panel(number)->value(); }

    // Clicks "торрент…" and waits for the form's last word on it.
    QString makeTorrent() {
        QSignalSpy status(form->torrent(), &FormTorrent::status);
        QTest::mouseClick(form->torrentBar()->makeButton(), Qt::LeftButton);
        const auto ended = [&] {
            return !status.isEmpty() && !status.last().at(0).toString().endsWith(QStringLiteral("…"));
        };
        EXPECT_TRUE(QTest::qWaitFor(ended, 30000));
        EXPECT_FALSE(form->torrent()->isMaking());
        return status.isEmpty() ? QString() : status.last().at(0).toString();
    }

    test::ReleaseFolder content;
    ProgramFolder folder;
    NamedValues values;
    test::FakeShellOpener shell;
    test::FakeFileDialogs dialogs;
    test::FakeMessageBoxes boxes;
    test::FakeSecretStore secrets;
    std::unique_ptr<TorrentSupport> support;
    std::unique_ptr<ReleaseForm> form;
    fs::path release;
};

TEST_F(FormTorrentTest, DroppedFolderMakesTheTorrentBesideTheReleaseAndFillsTheFields) {
    saveRelease();
    emit form->mediaDrop()->dropped(text(content.folder));
    const QString status = makeTorrent();
    EXPECT_TRUE(status.startsWith(QStringLiteral("Торрент сохранён: ") + text(torrentFile())))
        << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("Thumbs.db"))) << "what was left out is said";

    const std::string bytes = test::readAll(torrentFile());
    const test::Bencoded torrent = test::decodeBencode(bytes);
    EXPECT_EQ(torrent.at("announce").text, kAnnounce.toStdString());
    const test::Bencoded& info = torrent.at("info");
    EXPECT_EQ(info.at("private").integer, 1);
    EXPECT_EQ(info.at("name").text, "Фильм (2008)");
    EXPECT_EQ(info.at("piece length").integer, 512 * 1024) << "the section's PieceMin";
    EXPECT_EQ(test::verifyPieces(info, content.folder), "");
    EXPECT_EQ(test::listedFiles(info).size(), 5u);

    const QString infoHash = QString::fromStdString(test::hex(test::sha1(info.raw))).toUpper();
    EXPECT_EQ(field(2), infoHash);
    EXPECT_TRUE(field(1).endsWith(QStringLiteral(" в 5 файлах"))) << field(1).toStdString();
    EXPECT_TRUE(field(3).contains(QStringLiteral("Субтитры/рус.srt"))) << field(3).toStdString();
    EXPECT_EQ(field(0), QString());
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_TRUE(boxes.shown.empty());
}

// Nothing is dropped and the release has no file yet: the member picks the folder, then where the
// torrent goes (offered beside the folder); a name without .torrent gets it.
TEST_F(FormTorrentTest, WithoutDropOrReleaseFileTheMemberIsAsked) {
    const fs::path chosen = content.temp.file("раздача");
    dialogs.setNextPath(text(content.folder));
    dialogs.setNextPath(text(chosen));
    EXPECT_TRUE(makeTorrent().startsWith(QStringLiteral("Торрент сохранён")));
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_FALSE(dialogs.calls[0].save);
    EXPECT_TRUE(dialogs.calls[1].save);
    EXPECT_EQ(dialogs.calls[1].folder, text(content.temp.file("Фильм (2008).torrent")));
    const test::Bencoded torrent = test::decodeBencode(test::readAll(content.temp.file("раздача.torrent")));
    EXPECT_EQ(test::verifyPieces(torrent.at("info"), content.folder), "");
}

// Each way of saying no leaves everything as it was: no torrent, no field touched.
TEST_F(FormTorrentTest, EveryNoLeavesTheFormAndTheFilesAsTheyWere) {
    struct Case {
        const char* name;
        bool releaseFile;
        bool existing; // an older torrent lies there, and the member will not replace it
    };
    const Case cases[] = {{"folder dialog cancelled", false, false},
                          {"save dialog cancelled", false, false},
                          {"existing torrent kept", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.releaseFile)
            saveRelease();
        if (std::string(c.name) == "save dialog cancelled")
            dialogs.setNextPath(text(content.folder));
        if (c.existing)
            folder.writeBytes("релизы/Фильм (2008).torrent", "old");
        if (c.existing)
            emit form->mediaDrop()->dropped(text(content.folder));
        QTest::mouseClick(form->torrentBar()->makeButton(), Qt::LeftButton);
        QTest::qWait(50);
        EXPECT_FALSE(form->torrent()->isMaking());
        EXPECT_EQ(field(2), QString());
        if (c.existing) {
            EXPECT_EQ(test::readAll(torrentFile()), "old");
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_TRUE(boxes.shown[0].text.contains(text(torrentFile())));
        }
    }
    // Yes replaces it.
    boxes.setNextAnswer(true);
    EXPECT_TRUE(makeTorrent().startsWith(QStringLiteral("Торрент сохранён")));
    EXPECT_NE(test::readAll(torrentFile()), "old");
}

// A failure names the path and the reason in a box; no torrent is left and the fields stay.
TEST_F(FormTorrentTest, FailuresSayWhichFileAndWhyAndLeaveNoTorrent) {
    saveRelease();
    form->panel(2)->replaceValue(QStringLiteral("прежнее"));
    const fs::path empty = content.temp.file("пустая");
    fs::create_directories(empty);
    emit form->mediaDrop()->dropped(text(empty));
    EXPECT_EQ(makeTorrent(), QStringLiteral("Торрент не сделан"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(
        boxes.shown[0].text.contains(text(empty) + QStringLiteral(": в папке нет файлов для раздачи")))
        << boxes.shown[0].text.toStdString();
    EXPECT_FALSE(boxes.shown[0].text.contains(kAnnounce));
    EXPECT_FALSE(fs::exists(release.parent_path() / "пустая.torrent"));
    EXPECT_EQ(field(2), QStringLiteral("прежнее"));
    for (const auto& entry : fs::directory_iterator(release.parent_path()))
        EXPECT_EQ(entry.path().extension(), ".rql") << entry.path() << " left behind";
}

// A torrent that cannot be written says the system's reason, not a guess.
TEST_F(FormTorrentTest, AFailedWriteSaysTheSystemsReason) {
    const fs::path nowhere = content.temp.file("нет такой") / "раздача.torrent";
    dialogs.setNextPath(text(content.folder));
    dialogs.setNextPath(text(nowhere));
    EXPECT_EQ(makeTorrent(), QStringLiteral("Торрент не сделан"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.contains(
        text(nowhere) + QStringLiteral(": не удалось записать (нет такого файла или папки)")))
        << boxes.shown[0].text.toStdString();
    EXPECT_EQ(field(2), QString());
}

TEST_F(FormTorrentTest, StoppedMakingLeavesNoTorrent) {
    saveRelease();
    emit form->mediaDrop()->dropped(text(content.folder));
    QSignalSpy status(form->torrent(), &FormTorrent::status);
    // The hashing waits at one of the files until "стоп" is clicked, so it cannot end first.
    test::FileGate gate(content.folder / "Субтитры" / "рус.srt");
    QTest::mouseClick(form->torrentBar()->makeButton(), Qt::LeftButton);
    ASSERT_TRUE(form->torrent()->isMaking());
    EXPECT_TRUE(form->torrentBar()->cancelButton()->isVisible());
    EXPECT_FALSE(form->torrentBar()->makeButton()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.someoneWaits(); }, 30000));
    QTest::mouseClick(form->torrentBar()->cancelButton(), Qt::LeftButton);
    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->torrent()->isMaking(); }, 30000));
    EXPECT_EQ(status.last().at(0).toString(), QStringLiteral("Торрент не сделан: остановлен"));
    EXPECT_FALSE(fs::exists(torrentFile()));
    EXPECT_FALSE(form->torrentBar()->cancelButton()->isVisible());
    EXPECT_TRUE(form->torrentBar()->makeButton()->isEnabled());
}

// A form that closes, or whose changes are given up, stops its torrent: a result already on its way
// writes no .torrent, fills no field and asks nothing from the hidden window.
TEST_F(FormTorrentTest, AClosedFormStopsItsTorrentAndALateResultFillsNothing) {
    saveRelease();
    emit form->mediaDrop()->dropped(text(content.folder));
    ASSERT_TRUE(form->saveNow()); // the release keeps the media dropped: saved, nothing waits to be
    for (const bool givenUp : {false, true}) {
        SCOPED_TRACE(givenUp ? "changes given up" : "closed");
        form->show();
        boxes.shown.clear();
        if (givenUp) {
            form->panel(0)->replaceValue(QStringLiteral("Фильм"));
            boxes.setNextSaveAnswer(MessageBoxes::SaveAnswer::Discard);
        }
        QSignalSpy status(form->torrent(), &FormTorrent::status);
        QTest::mouseClick(form->torrentBar()->makeButton(), Qt::LeftButton);
        ASSERT_TRUE(form->torrent()->isMaking());
        form->close(); // the making goes on a thread: its result comes only after this
        EXPECT_FALSE(form->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->torrent()->isMaking(); }, 30000));
        EXPECT_EQ(status.last().at(0).toString(), QStringLiteral("Торрент не сделан: остановлен"));
        EXPECT_FALSE(fs::exists(torrentFile()));
        EXPECT_EQ(field(2), QString());
        EXPECT_FALSE(form->isModified());
        EXPECT_EQ(boxes.shown.size(), givenUp ? 1u : 0u) << "only the question whether to save";
    }

    // Closed while the member types the announce address: saving it afterwards starts nothing.
    form->show();
    secrets.passwords.clear();
    boxes.setNextAnswer(true);
    QTest::mouseClick(form->torrentBar()->makeButton(), Qt::LeftButton);
    AnnounceDialog* settings = support->settingsDialog();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(settings->isVisible());
    form->close();
    settings->addressEdit()->setText(kAnnounce);
    QTest::mouseClick(settings->saveButton(), Qt::LeftButton);
    EXPECT_EQ(secrets.passwords.value(AnnounceDialog::secretKey()), kAnnounce);
    EXPECT_FALSE(form->torrent()->isMaking());
}

// Without a stored announce address the member is asked: Yes opens the settings, and the torrent goes
// on once the address is saved there (into the secret store); No makes it without one.
TEST_F(FormTorrentTest, UnknownAnnounceAddressIsAskedForOnce) {
    saveRelease();
    secrets.passwords.clear();
    emit form->mediaDrop()->dropped(text(content.folder));
    boxes.setNextAnswer(true);
    QTest::mouseClick(form->torrentBar()->makeButton(), Qt::LeftButton);
    AnnounceDialog* settings = support->settingsDialog();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(settings->isVisible());
    EXPECT_FALSE(settings->isModal());
    settings->addressEdit()->setText(QStringLiteral("ftp://nope"));
    QTest::mouseClick(settings->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(settings->isVisible()) << "not an announce address";
    EXPECT_FALSE(boxes.shown.back().text.contains(QStringLiteral("nope")));
    QSignalSpy status(form->torrent(), &FormTorrent::status);
    settings->addressEdit()->setText(kAnnounce);
    QTest::mouseClick(settings->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(settings->isVisible());
    EXPECT_EQ(secrets.passwords.value(AnnounceDialog::secretKey()), kAnnounce);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !status.isEmpty() && !form->torrent()->isMaking(); }, 30000));
    EXPECT_EQ(test::decodeBencode(test::readAll(torrentFile())).at("announce").text, kAnnounce.toStdString());

    secrets.passwords.clear();
    boxes.setNextAnswer(false); // no address
    boxes.setNextAnswer(true);  // replace the torrent
    EXPECT_TRUE(makeTorrent().startsWith(QStringLiteral("Торрент сохранён")));
    EXPECT_EQ(test::decodeBencode(test::readAll(torrentFile())).find("announce"), nullptr);
}

// The announce address is settled before the member is asked where the torrent goes: a "no" to the
// address never comes after a file name was chosen for nothing.
TEST_F(FormTorrentTest, TheAnnounceAddressIsAskedBeforeTheSaveDialog) {
    secrets.passwords.clear();
    emit form->mediaDrop()->dropped(text(content.folder));
    std::size_t dialogsBeforeQuestion = 99;
    boxes.onShow = [&] { dialogsBeforeQuestion = dialogs.calls.size(); };
    boxes.setNextAnswer(false); // a torrent without an address
    dialogs.setNextPath(text(content.temp.file("раздача.torrent")));
    EXPECT_TRUE(makeTorrent().startsWith(QStringLiteral("Торрент сохранён")));
    EXPECT_EQ(dialogsBeforeQuestion, 0u);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_TRUE(dialogs.calls[0].save);
}

// A dropped file: "торрент…" offers its folder first (a release usually is one) and the file alone; a
// dropped folder makes its torrent at the click.
TEST_F(FormTorrentTest, ADroppedFileOffersItsFolderOrTheFileAlone) {
    saveRelease();
    emit form->mediaDrop()->dropped(text(content.folder / "Фильм.mkv"));
    QMenu* choice = form->torrentBar()->makeButton()->menu();
    ASSERT_NE(choice, nullptr);
    ASSERT_EQ(choice->actions().size(), 2);
    EXPECT_EQ(choice->actions()[0]->text(), QStringLiteral("папки «Фильм (2008)»"));
    EXPECT_EQ(choice->actions()[1]->text(), QStringLiteral("только файла «Фильм.mkv»"));

    QSignalSpy status(form->torrent(), &FormTorrent::status);
    const auto made = [&] {
        return QTest::qWaitFor(
            [&] {
                return !status.isEmpty() && !status.last().at(0).toString().endsWith(QStringLiteral("…"));
            },
            30000);
    };
    choice->actions()[0]->trigger();
    ASSERT_TRUE(made());
    EXPECT_EQ(test::decodeBencode(test::readAll(torrentFile())).at("info").at("name").text, "Фильм (2008)");

    status.clear();
    choice->actions()[1]->trigger();
    ASSERT_TRUE(made());
    const fs::path single = release.parent_path() / "Фильм.mkv.torrent";
    const test::Bencoded info = test::decodeBencode(test::readAll(single)).at("info");
    EXPECT_EQ(info.at("name").text, "Фильм.mkv");
    EXPECT_EQ(info.at("length").integer, 100 * 1024 + 7);

    emit form->mediaDrop()->dropped(text(content.folder));
    EXPECT_EQ(form->torrentBar()->makeButton()->menu(), nullptr);
}

// At the form's usual size the line under the fields shows the folder being made whole beside the
// progress, and a message too long for it loses its middle, never its end, with the whole of it as
// the tooltip.
TEST_F(FormTorrentTest, TheStatusLineIsNeverCutOff) {
    saveRelease();
    emit form->mediaDrop()->dropped(text(content.folder));
    ElidedLabel* line = form->statusLine()->line();
    test::FileGate gate(content.folder / "Субтитры" / "рус.srt");
    QTest::mouseClick(form->torrentBar()->makeButton(), Qt::LeftButton);
    ASSERT_TRUE(form->torrent()->isMaking());
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.someoneWaits(); }, 30000));
    QCoreApplication::processEvents();
    EXPECT_EQ(line->fullText(), QStringLiteral("Торрент: Фильм (2008)…"));
    EXPECT_FALSE(line->isElided()) << line->text().toStdString();
    const QRect progress(form->torrentBar()->progressBar()->mapTo(form.get(), QPoint()),
                         form->torrentBar()->progressBar()->size());
    const QRect text(line->mapTo(form.get(), QPoint()), line->size());
    EXPECT_FALSE(text.intersects(progress));
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->contentsRect().width());
    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->torrent()->isMaking(); }, 30000));
    QCoreApplication::processEvents();

    const QString full = form->mediaStatus();
    EXPECT_TRUE(full.startsWith(QStringLiteral("Торрент сохранён: "))) << full.toStdString();
    EXPECT_EQ(line->fullText(), full);
    ASSERT_TRUE(line->isElided()) << "a path, the fields filled and the files left out are long";
    EXPECT_EQ(line->toolTip(), full);
    EXPECT_TRUE(line->text().contains(QStringLiteral("…")));
    EXPECT_TRUE(full.endsWith(line->text().section(QStringLiteral("…"), -1))) << "the end stays";
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->contentsRect().width());
}

} // namespace
