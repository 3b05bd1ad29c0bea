#include "platform/application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>

#include "platform/linux/qt_application.h"

namespace platform {

void prepareApplication() {
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    // Mesa writes compiled shaders under the user's cache folder unless told not to.
    qputenv("MESA_SHADER_CACHE_DISABLE", "true");
}

bool setUpApplication() {
    // Qt's file dialog saves its history into the user's settings when it closes, even on cancel. The
    // user scope points below a file, where no folder can be made, so nothing is ever written.
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null/settings"));
    }
    // Qt's widgets and dialogs, and the embedded browser's menus. Each translator lives as long as the
    // application, which owns it.
    bool loaded = true;
    for (const char* catalogue : {"qtbase_zh_CN", "qtwebengine_zh_CN"}) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QLatin1String(catalogue), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
            QCoreApplication::installTranslator(translator)) {
            continue;
        }
        delete translator;
        loaded = false;
    }
    return loaded;
}

namespace {

// The one QApplication of the process, made and ended by Application.
QApplication* application = nullptr;

}  // namespace

Application::Application(int& argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // the embedded browser needs it
    // The name of the installed desktop entry (packaging/), so the desktop pairs the windows with the
    // entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quorvik.Quorvik"));
    prepareApplication();
    application = new QApplication(argc, argv);
    setUpApplication();
    // The window whose closing ends the program quits the loop itself (platform/window.h).
    QApplication::setQuitOnLastWindowClosed(false);
}

Application::~Application() {
    delete application;
    application = nullptr;
}

void Application::run() { QApplication::exec(); }

}  // namespace platform
