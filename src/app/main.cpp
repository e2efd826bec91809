#include "platform/icmp_pinger.h"
#include "platform/keychain_secret_store.h"
#include "platform/module_html_view.h"
#include "platform/platform.h"
#include "platform/qt_desktop_services.h"
#include "platform/qt_sound_player.h"
#include "shell/composition_root.h"

#include <QApplication>

int main(int argc, char** argv) {
    // The web engine, loaded with the first page shown, wants this before the application object.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("relquill"));
    // The tray keeps the program alive while its window is hidden.
    QApplication::setQuitOnLastWindowClosed(false);

    relquill::QtMessageBoxes messageBoxes;
    relquill::QtShellOpener shell;
    relquill::QtClipboard clipboard;
    relquill::QtFileDialogs fileDialogs;
    relquill::KeychainSecretStore secretStore;
    relquill::QtSoundPlayer sound;
    relquill::IcmpPinger pinger;
    relquill::ModuleHtmlViewFactory htmlViews(
        messageBoxes, shell,
        relquill::ModuleHtmlViewFactory::defaultModuleFiles(QApplication::applicationDirPath()));
    relquill::Platform platform{messageBoxes, shell, clipboard, fileDialogs,
                                secretStore,  sound, pinger,    htmlViews};

    const QStringList arguments = QApplication::arguments().mid(1);
    auto root = relquill::CompositionRoot::create(platform, QApplication::applicationDirPath(), arguments);
    if (!root)
        return 0;
    root->setEndHandler([] { QCoreApplication::exit(0); });
    if (!root->start(arguments) || root->hasEnded())
        return 0;
    return app.exec();
}
