// The demo's helper, run as the README runs it: from a shell without a
// display and without choosing Qt's platform.

#include "support/TempDir.h"
#include "support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int status = -1; // -1: it crashed or did not end
    QString out;
    QString err;
};

// Starts the helper with the display variables removed, waits up to 300000 ms (five minutes), and
// on timeout kills it and answers an Outcome whose status stays -1.
Outcome runHelper(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removing these leaves Qt with no display and no chosen platform, as in a bare shell.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        environment.remove(QString::fromLatin1(name));
    }
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(CARGA_DEMO_HELPER), arguments);
    Outcome outcome;
    if (!process.waitForFinished(300000)) {
        process.kill();
        // Waits again after the kill so the QProcess is not destroyed while its child still runs.
        process.waitForFinished();
        ADD_FAILURE() << "CargaAnexosDemo did not end";
        return outcome;
    }
    // A crash reports exit code 0 as well, so it is turned into -1 here.
    outcome.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    outcome.err = QString::fromLocal8Bit(process.readAllStandardError());
    return outcome;
}

} // namespace

TEST(DemoHelper, PreparesAnInstallationAndImportsInItWithoutADisplay) {
    testsupport::TempDir dir;
    const QString install = dir.file(QStringLiteral("kvr"));

    // The installation is prepared against the sandbox server's port, then a second run imports in
    // it.
    const Outcome prepared =
        runHelper({QStringLiteral("prepare"), install, QString::number(testsupport::sandboxPort())});
    ASSERT_EQ(prepared.status, 0) << prepared.err.toStdString();
    EXPECT_TRUE(prepared.out.contains(QStringLiteral("Demo installation ready")))
        << prepared.out.toStdString();
    for (const char* file :
         {"kvr.ini", "CargaAnexos.ini", "QMT_DADOS/KVRDADOS.FDB", "QMT_DADOS/KVRARQUIVOS.FDB"}) {
        EXPECT_TRUE(QFile::exists(QDir(install).filePath(QString::fromLatin1(file)))) << file;
    }

    const Outcome ran = runHelper({QStringLiteral("run"), install});
    EXPECT_EQ(ran.status, 0) << ran.err.toStdString();
    // The demo data is expected to finish with inconsistencies, so this message marks a completed
    // import.
    EXPECT_TRUE(ran.out.contains(QStringLiteral("Importação Finalizada com Inconsistências!")))
        << ran.out.toStdString();
}
