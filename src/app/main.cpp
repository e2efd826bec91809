#include "core/file_io.h"
#include "core/program_layout.h"
#include "platform/dbus_desktop_notifier.h"
#include "platform/font_configuration_warmup.h"
#include "platform/icmp_pinger.h"
#include "platform/module_html_view.h"
#include "platform/module_secret_store.h"
#include "platform/platform.h"
#include "platform/qt_desktop_services.h"
#include "platform/qt_sound_player.h"
#include "platform/qt_translations.h"
#include "shell/composition_root.h"

#include <QApplication>

int main(int argc, char** argv) {
    relquill::FontConfigurationWarmup fonts;
    // No Qt::AA_ShareOpenGLContexts here, although the web engine wants a shared OpenGL context: with
    // it the application object would make that context (and load the whole OpenGL stack) at once. The
    // web engine module makes it as it loads, with the first page (ModuleHtmlViewFactory).
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("relquill")); // also the X11 window class
    // Wayland's app id: the compositor finds relquill.desktop, and so the icon, by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("relquill"));
    // The tray keeps the program alive while its window is hidden.
    QApplication::setQuitOnLastWindowClosed(false);
    const relquill::QtTranslations qtTexts; // standard buttons and dialogs in the desktop's language

    relquill::QtMessageBoxes messageBoxes;
    relquill::QtShellOpener shell(&messageBoxes);
    relquill::QtClipboard clipboard;
    relquill::QtFileDialogs fileDialogs;
    // The heavy parts are modules beside the program (or in ../lib/relquill), loaded with first use.
    relquill::ModuleSecretStore secretStore({}, &messageBoxes);
    relquill::QtSoundPlayer sound(QStringList{}, &messageBoxes);
    relquill::IcmpPinger pinger;
    relquill::ModuleHtmlViewFactory htmlViews(messageBoxes, shell);
    relquill::DbusDesktopNotifier notifier;
    relquill::Platform platform{messageBoxes, shell,  clipboard, fileDialogs, secretStore,
                                sound,        pinger, htmlViews, notifier};

    fonts.wait(); // the windows are built next
    const QStringList arguments = QApplication::arguments().mid(1);
    // Portable beside its data, or installed with a data folder of the member's own.
    const relquill::ProgramLayout layout = relquill::ProgramLayout::prepare(
        relquill::pathFromUtf8(QApplication::applicationDirPath().toStdString()),
        relquill::ProgramLayout::defaultDataHome());
    auto root = relquill::CompositionRoot::create(
        platform, QString::fromStdString(relquill::pathToUtf8(layout.programFolder)), arguments);
    if (!root)
        return 0;
    root->setEndHandler([] { QCoreApplication::exit(0); });
    // What the data folder's preparation found, once the program runs (not in a start that hands
    // its file over).
    const auto tellAboutTheDataFolder = [&messageBoxes, &layout] {
        if (const std::string problem = layout.problemText(); !problem.empty())
            messageBoxes.inform(QString::fromStdString(problem), QStringLiteral("relquill"),
                                relquill::MessageBoxes::Icon::Error);
        if (const std::string newer = layout.newerBesideText(); !newer.empty())
            messageBoxes.inform(QString::fromStdString(newer), QStringLiteral("relquill"),
                                relquill::MessageBoxes::Icon::Information);
    };
    if (!root->start(arguments, tellAboutTheDataFolder))
        return 0;
    return app.exec();
}
