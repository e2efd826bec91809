// The program as the recovery test runs it in a process of its own: the whole composition root on
// the desktop fakes, in the program folder given first.
//   recovery_probe type FOLDER RELAY     opens a release, types into it and into the post, says
//                                        "ready" once the recovery files are on disk, then runs on
//                                        until it is killed
//   recovery_probe restore FOLDER RELAY  starts again, answers Yes to every question and prints the
//                                        boxes shown and every form and post that came back
#include "generator/field_panel.h"
#include "generator/release_form.h"
#include "generator/section_chooser.h"
#include "post/post_window.h"
#include "recovery_fixture.h"
#include "shell/composition_root.h"
#include "shell/main_window.h"
#include "shell/recovery_folder.h"
#include "support/fake_platform.h"
#include "support/fake_tray_icon.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextStream>
#include <QTimer>

using namespace relquill;

namespace {

QString shown(QString text) {
    return text.replace(QLatin1Char('\r'), QStringLiteral("\\r"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

void describe(CompositionRoot& root, QTextStream& out);

int type(CompositionRoot& root, QTextStream& out) {
    emit root.sectionChooser().createRequested(QStringLiteral("Films"));
    ReleaseForm& form = *root.releaseForms().back();
    test::typeInto(form.panel(0)->edit(), QStringLiteral("Морские сказки"));
    form.panel(1)->comboBox()->setEditText(QStringLiteral("драма, комедия"));
    test::typeInto(form.panel(2)->memo(), QStringLiteral("Первая строка"));
    QTest::keyClick(form.panel(2)->memo(), Qt::Key_Return);
    test::typeInto(form.panel(2)->memo(), QStringLiteral("вторая"));
    form.templateList()->setCurrentIndex(0);
    QTest::mouseClick(form.generateButton(), Qt::LeftButton);
    PostWindow& post = *root.postWindow();
    post.editor()->moveCursor(QTextCursor::End);
    test::typeInto(post.editor(), QStringLiteral("от себя"));

    // Ready once both files are on disk; the kill may come at any moment after that.
    const QDir own(root.recoveryFolder().ownFolder());
    auto* poll = new QTimer(&root.mainWindow());
    QObject::connect(poll, &QTimer::timeout, [own, poll, &root, &out] {
        if (own.exists(QStringLiteral("form-0001.rqr")) && own.exists(QStringLiteral("post.rqr"))) {
            poll->stop();
            describe(root, out);
            out << "ready" << Qt::endl;
        }
    });
    poll->start(50);
    return QApplication::exec();
}

// Every form and the post as they stand, one line per item.
void describe(CompositionRoot& root, QTextStream& out) {
    for (const auto& form : root.releaseForms()) {
        out << "form: " << QString::fromStdString(form->sectionName()) << Qt::endl;
        out << "template: " << form->templateList()->currentText() << Qt::endl;
        out << "modified: " << (form->isModified() ? "yes" : "no") << Qt::endl;
        for (int i = 0; i < form->fieldCount(); ++i)
            out << QString::fromStdString(form->panel(i)->definition().identifier) << ": "
                << shown(form->panel(i)->value()) << Qt::endl;
    }
    if (PostWindow* post = root.postWindow()) {
        out << "post title: " << post->titleText() << Qt::endl;
        out << "post: " << shown(post->postText()) << Qt::endl;
        out << "post edited: " << (post->isEdited() ? "yes" : "no") << Qt::endl;
    }
}

int restore(CompositionRoot& root, test::FakePlatform& fakes, QTextStream& out) {
    for (const auto& box : fakes.messageBoxes.shown)
        out << "box: " << shown(box.text) << Qt::endl;
    describe(root, out);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.size() != 3)
        return 2;
    QTextStream out(stdout);
    test::FakePlatform fakes;
    fakes.messageBoxes.setNextAnswer(true);
    auto root = CompositionRoot::create(fakes.platform, arguments[1], {},
                                        std::make_unique<test::FakeTrayIcon>(), arguments[2]);
    if (!root || !root->start({}))
        return 3;
    return arguments[0] == QStringLiteral("type") ? type(*root, out) : restore(*root, fakes, out);
}
