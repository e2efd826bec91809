#include "platform/qt_desktop_services.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace relquill {

namespace {
constexpr int kDesktopQueryWaitMs = 5000;

QMessageBox::Icon toQtIcon(MessageBoxes::Icon icon) {
    switch (icon) {
    case MessageBoxes::Icon::Error:
        return QMessageBox::Critical;
    case MessageBoxes::Icon::Question:
        return QMessageBox::Question;
    case MessageBoxes::Icon::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}
} // namespace

QString openFailureText(const QString& address) {
    return QStringLiteral("Не удалось открыть:\n%1\n\nАдрес можно выделить и скопировать.").arg(address);
}

void QtMessageBoxes::inform(const QString& text, const QString& caption, Icon icon) {
    QMessageBox box(toQtIcon(icon), caption, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);                       // a box may name an address from a data file
    box.setTextInteractionFlags(Qt::TextSelectableByMouse); // ... which the member may want to copy
    box.exec();
}

bool QtMessageBoxes::askYesNo(const QString& text, const QString& caption, Icon icon) {
    QMessageBox box(toQtIcon(icon), caption, text, QMessageBox::Yes | QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

MessageBoxes::SaveAnswer QtMessageBoxes::askToSave(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton);
    box.setTextFormat(Qt::PlainText); // the list of releases holds captions from section packs
    // Our own captions: Qt's translations may be missing, and these are the words the member knows.
    QPushButton* save = box.addButton(QStringLiteral("Сохранить"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("Не сохранять"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save)
        return SaveAnswer::Save;
    if (box.clickedButton() == discard)
        return SaveAnswer::Discard;
    return SaveAnswer::Cancel;
}

std::optional<QString> QtMessageBoxes::askText(const QString& text, const QString& caption,
                                               const QString& proposed) {
    QInputDialog dialog;
    dialog.setWindowTitle(caption);
    dialog.setLabelText(text);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(proposed);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

void QtShellOpener::openUrl(const QString& address) {
    open(QUrl(address), address);
}

void QtShellOpener::openDocument(const QString& path) {
    const QString absolute = QDir::current().absoluteFilePath(path);
    open(QUrl::fromLocalFile(absolute), QDir::toNativeSeparators(absolute));
}

QtShellOpener::QtShellOpener(MessageBoxes* boxes)
    : m_boxes(boxes)
    , m_running(std::make_unique<QObject>()) {}

QtShellOpener::~QtShellOpener() = default;

void QtShellOpener::open(const QUrl& url, const QString& shown) {
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    // xdg-open tells by its exit status whether a program took the address; Qt's own opener only
    // starts it, and a desktop without a browser would fail in silence.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty()) {
        openWith(opener, url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded), shown);
        return;
    }
#endif
    if (!QDesktopServices::openUrl(url))
        tellFailure(shown);
}

void QtShellOpener::openWith(const QString& opener, const QString& argument, const QString& shown) {
    // Runs beside the window: xdg-open may wait for a browser it started until that closes. One
    // still running when the program ends is stopped, the browser it started stays.
    auto* run = new QProcess(m_running.get());
    run->setProcessChannelMode(QProcess::ForwardedChannels); // its complaints stay in the log
    run->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(run, &QProcess::finished, run,
                     [this, run, shown](int code, QProcess::ExitStatus status) {
                         const QString address = shown; // the captured one goes with `run`
                         run->deleteLater();
                         if (status != QProcess::NormalExit || code != 0)
                             tellFailure(address);
                     });
    QObject::connect(run, &QProcess::errorOccurred, run, [this, run, shown](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return; // a crash ends in finished() as well
        const QString address = shown;
        run->deleteLater();
        tellFailure(address);
    });
    run->start(opener, {argument});
}

int QtShellOpener::runningOpeners() const {
    int running = 0;
    for (const QProcess* run : m_running->findChildren<QProcess*>(Qt::FindDirectChildrenOnly))
        running += run->state() != QProcess::NotRunning ? 1 : 0;
    return running;
}

void QtShellOpener::tellFailure(const QString& shown) {
    if (m_boxes)
        m_boxes->inform(openFailureText(shown), QStringLiteral("relquill"), MessageBoxes::Icon::Error);
}

void QtShellOpener::askCanOpenDocument(const QString& path, QObject* context,
                                       std::function<void(bool)> answer) {
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    // xdg-mime reads the desktop's lists of programs; it runs beside the window, never holding it up.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    auto* query = new QProcess(context);
    auto* deadline = new QTimer(query);
    deadline->setSingleShot(true);
    const auto reply = [query, deadline, answer = std::move(answer)](bool viewable) {
        deadline->stop();
        query->disconnect();
        query->deleteLater(); // a query still running is killed with it
        answer(viewable);
    };
    QObject::connect(deadline, &QTimer::timeout, query, [reply] { reply(false); });
    QObject::connect(query, &QProcess::finished, query,
                     [query, reply](int code, QProcess::ExitStatus status) {
                         reply(status == QProcess::NormalExit && code == 0 &&
                               !query->readAllStandardOutput().trimmed().isEmpty());
                     });
    QObject::connect(query, &QProcess::errorOccurred, query, [reply](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            reply(false); // no xdg-mime: nothing says the document would open
    });
    deadline->start(kDesktopQueryWaitMs);
    QMetaObject::invokeMethod(
        query,
        [query, name = type.name()] {
            query->start(QStringLiteral("xdg-mime"),
                         {QStringLiteral("query"), QStringLiteral("default"), name});
        },
        Qt::QueuedConnection);
#else
    (void)path;
    QMetaObject::invokeMethod(
        context, [answer = std::move(answer)] { answer(true); }, Qt::QueuedConnection);
#endif
}

void QtClipboard::setText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

QString QtClipboard::readText() const {
    return QGuiApplication::clipboard()->text();
}

QString QtFileDialogs::openFile(const QString& title, const QString& folder, const QString& filter) {
    // A typed name of a file that does not exist yet is taken as it is: opening it gives an empty
    // release, so the dialog must not insist on an existing file.
    QFileDialog dialog(nullptr, title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtFileDialogs::saveFile(const QString& title, const QString& folder, const QString& filter) {
    return QFileDialog::getSaveFileName(nullptr, title, folder, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString QtFileDialogs::openFolder(const QString& title, const QString& folder) {
    return QFileDialog::getExistingDirectory(nullptr, title, folder);
}

} // namespace relquill
