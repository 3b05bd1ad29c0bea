#include "platform/qt_application.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>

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

}  // namespace platform
