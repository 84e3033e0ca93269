// The system asks the program to end while the window is still starting:
// before its loop runs, while the start-up waits on the server or shows
// its error box. The request is never lost: the process ends once the
// connect in progress returns, and a start that failed writes no settings.

#include "ProgramaReal.h"

#include "fixtures/ProductEnvironment.h"
#include "support/TestServer.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

using apptest::ProgramaReal;
using fixtures::ProductEnvironment;

namespace {

ProductEnvironment::Options semBancos(int porta) {
    ProductEnvironment::Options opcoes;
    opcoes.mainDatabase = false;
    opcoes.archiveDatabase = false;
    opcoes.port = porta;
    return opcoes;
}

QProcessEnvironment semCliques() {
    QProcessEnvironment env;
    env.insert(QStringLiteral("CARGA_CLIQUES"), QString());
    return env;
}

const char* nome(int sinal) {
    return sinal == SIGTERM ? "SIGTERM" : "SIGINT";
}

} // namespace

TEST(SinalNaAbertura, ASignalWhileTheStartupErrorBoxIsUpEndsTheProgramWithoutSettings) {
    for (const int sinal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(nome(sinal));
        // kvr.ini names a port where nothing listens: the connect is refused
        // at once and the start-up shows its error box.
        ProductEnvironment env(semBancos(testsupport::freePort()));
        ProgramaReal programa(env.root(), {}, semCliques());
        ASSERT_TRUE(programa.esperaSaida(QStringLiteral("caixa: "), 60000)) << programa.saida().toStdString();
        programa.sinal(sinal);
        programa.terminouEmOrdem(10000);
        EXPECT_FALSE(QFile::exists(env.root() + QStringLiteral("CargaAnexos.ini")));
    }
}

// The probe waits on a server that takes the connection and never answers.
// The program ends when that connect gives up, without starting the next.
TEST(SinalNaAbertura, ASignalDuringAConnectToASilentServerEndsTheProgramWhenTheConnectReturns) {
    testsupport::SilentServer silencioso;
    ASSERT_TRUE(silencioso.listening());
    ProductEnvironment env(semBancos(silencioso.port()));
    ProgramaReal programa(env.root(), {}, semCliques());
    ASSERT_TRUE(programa.esperaEnquantoRoda([&] { return silencioso.connectionsTaken() >= 1; }, 60000))
        << programa.saida().toStdString();
    QElapsedTimer desdeOSinal;
    desdeOSinal.start();
    programa.sinal(SIGTERM);
    // One connect's timeout (15 s) and a margin; the probe and the main
    // connect one after the other would take twice that.
    programa.terminouEmOrdem(25000);
    EXPECT_LT(desdeOSinal.elapsed(), 25000);
    EXPECT_EQ(silencioso.connectionsTaken(), 1) << "a connect was started after the signal";
    EXPECT_FALSE(QFile::exists(env.root() + QStringLiteral("CargaAnexos.ini")));
}

// A good installation, the signal in the program's first moments: before
// the handlers are in place the system's default ends the process, after
// it the program ends in order; it never stays up.
TEST(SinalNaAbertura, ASignalInTheFirstMomentsEndsTheProgram) {
    ProductEnvironment env;
    for (int atraso = 0; atraso < 400; atraso += 10) {
        SCOPED_TRACE(atraso);
        ProgramaReal programa(env.root(), {}, semCliques());
        QThread::msleep(static_cast<unsigned long>(atraso));
        programa.sinal(SIGTERM);
        ASSERT_TRUE(programa.process.waitForFinished(30000)) << "the program did not end\n"
                                                             << programa.saida().toStdString();
        if (programa.process.exitStatus() == QProcess::NormalExit) {
            EXPECT_EQ(programa.process.exitCode(), 0) << programa.saida().toStdString();
        }
    }
}
