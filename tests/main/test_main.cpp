// The main of every test executable: a QApplication on Qt's offscreen platform exists before the first
// test, so tests can build real widgets and workers can reach the UI thread.

#include <gtest/gtest.h>

#include <cstdio>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QWidget>

#include "platform/certificate_trust.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // the embedded browser needs it
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The tests trust the simulator's certificate authority, as the demo does; loopback servers of
    // the tests' own present certificates it signed.
    QFile authority(QStringLiteral(QUORVIK_SIM_CA_FILE));
    if (!authority.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read the simulator's certificate authority %s\n", QUORVIK_SIM_CA_FILE);
        return 1;
    }
    platform::trustCertificateAuthority(authority.readAll().toStdString());
    const int result = RUN_ALL_TESTS();
    // A window the program keeps after its close (the login window, until the next one opens) goes
    // before the application: the embedded browser's pages must end before its profile.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) windows.append(window);
    for (const QPointer<QWidget>& window : windows) delete window.data();
    return result;
}
