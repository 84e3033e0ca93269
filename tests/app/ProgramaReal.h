#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace apptest {

// The real CargaAnexos started in a program folder of the test's own (it
// reads kvr.ini and writes its settings beside itself), without a display,
// with the operator library of ConduzJanela.cpp in it. `ambiente` adds to
// or overrides the environment (CARGA_CLIQUES, CARGA_RESPONDE). Whatever
// the test does, the process is gone when this object is.
class ProgramaReal {
public:
    explicit ProgramaReal(const QString& pasta, const QStringList& argumentos = {},
                          const QProcessEnvironment& ambiente = {}) {
        const QString executavel = pasta + QStringLiteral("CargaAnexos");
        if (!QFile::exists(executavel)) {
            EXPECT_TRUE(QFile::copy(QStringLiteral(CARGA_APP), executavel));
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(CARGA_CONDUZ_JANELA));
        for (const QString& nome : ambiente.keys()) {
            env.insert(nome, ambiente.value(nome));
        }
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(pasta);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(executavel, argumentos);
        EXPECT_TRUE(process.waitForStarted(10000)) << process.errorString().toStdString();
    }
    ~ProgramaReal() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
    ProgramaReal(const ProgramaReal&) = delete;
    ProgramaReal& operator=(const ProgramaReal&) = delete;

    // Everything the program printed so far.
    QString saida() {
        m_saida += QString::fromLocal8Bit(process.readAll());
        return m_saida;
    }
    bool rodando() const { return process.state() == QProcess::Running; }

    // Waits until the program printed `texto`, or ended, or the time is up.
    bool esperaSaida(const QString& texto, int ms) {
        const QDeadlineTimer prazo(ms);
        while (!saida().contains(texto)) {
            if (!rodando() || prazo.hasExpired()) {
                return saida().contains(texto);
            }
            process.waitForReadyRead(50);
        }
        return true;
    }
    // Waits until `condicao` holds while the program runs; false when the
    // program ended or the time ran out first.
    template <typename Condicao>
    bool esperaEnquantoRoda(Condicao&& condicao, int ms) {
        const QDeadlineTimer prazo(ms);
        while (rodando() && !prazo.hasExpired()) {
            if (condicao()) {
                return true;
            }
            QThread::msleep(20);
        }
        return false;
    }

    void sinal(int numero) { ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), numero), 0); }

    // Ended within `ms` with status 0, as "&Sair" ends it.
    void terminouEmOrdem(int ms) {
        ASSERT_TRUE(process.waitForFinished(ms)) << "the program did not end\n" << saida().toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << saida().toStdString();
        EXPECT_EQ(process.exitCode(), 0) << saida().toStdString();
    }

    QProcess process;

private:
    QString m_saida;
};

} // namespace apptest
