#pragma once

#include "ImportDoubles.h"

#include "fixtures/ProductEnvironment.h"
#include "platform/datasets/MemoryTable.h"
#include "workstation/import/ImportRun.h"
#include "workstation/import/ResultLog.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace importtest {

// A whole run without a window on the product's databases: the fake screen
// stands for the controls, the attachments lie in `folder` under the
// program folder, and no backup copies are made.
struct RunFixture {
    explicit RunFixture(fixtures::ProductEnvironment::Options options = {},
                        const QString& folder = QStringLiteral("anexos/"))
        : env(options), log(view, cdsLog),
          run(env.tdm, env.dmArq, env.contexto, log, view, cdsLog, screen, [this] {
              if (pump) {
                  pump();
              }
          }) {
        screen.view = &view;
        origem = env.root() + folder;
        QDir().mkpath(origem);
        QDir().mkpath(env.root() + QStringLiteral("temp/"));
        screen.origem = origem;
        env.contexto.vDirTemp = env.root() + QStringLiteral("temp/");
        env.contexto.vArquivoLog = env.root() + QStringLiteral("LOG_ERROS_IMP_ARQ.XML");
        log.setCheckResolve([this] { return resolve; });
        if (options.mainDatabase) {
            env.main().execute(QStringLiteral("UPDATE GR_PARAMETROS SET V12_PGR = 'S'"));
        }
    }

    // A service request of company 1 and exercise 2024.
    void serviceRequest(int cod) {
        env.main().execute(QStringLiteral("UPDATE OR INSERT INTO AG_CADSS (COD_EMP_CSS, COD_CSS, EXERC_CSS) "
                                          "VALUES (1, ?, 2024) MATCHING (COD_EMP_CSS, COD_CSS, EXERC_CSS)"),
                           {cod});
    }
    void serviceAttachment(int parent, int cod, const QString& arquivo) {
        env.main().execute(
            QStringLiteral("INSERT INTO AG_ANEXOS_SS (COD_EMP_ANS, COD_SS_ANS, EXERC_SS_ANS, COD_ANS, "
                           "ARQUIVO_ANS) VALUES (1, ?, 2024, ?, ?)"),
            {parent, cod, arquivo});
    }
    // The request with one more attachment, numbered after all the others.
    void serviceRequest(int cod, const QString& arquivo) {
        serviceRequest(cod);
        serviceAttachment(cod, count(env.main(), QStringLiteral("SELECT COUNT(*) FROM AG_ANEXOS_SS")) + 1,
                          arquivo);
    }
    // A file of the source folder; answers its path.
    QString file(const QString& name, const QByteArray& content = QByteArray("conteudo de teste")) {
        QFile f(origem + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(name);
        f.write(content);
        return origem + name;
    }
    int count(platform::fb::Connection& db, const QString& sql) { return db.select(sql).first()[0].toInt(); }

    // The lines the run wrote for the attachment of record `registro`
    // named `nome`, after its record line and up to the next row or title.
    QStringList linesOf(const QString& registro, const QString& nome) const {
        const QStringList texts = view.texts();
        const qsizetype start = texts.indexOf(QStringLiteral("Registro nº: ") + registro +
                                              QStringLiteral(" - Nome do Arquivo: ") + nome);
        if (start < 0) {
            return {QStringLiteral("(no record line)")};
        }
        QStringList out;
        for (qsizetype i = start + 1; i < texts.size(); ++i) {
            if (!texts[i].startsWith(QStringLiteral("==> "))) {
                break;
            }
            out.append(texts[i]);
        }
        return out;
    }

    fixtures::ProductEnvironment env;
    RecordingView view;
    platform::data::MemoryTable cdsLog;
    FakeScreen screen;
    ResultLog log;
    ImportRun run;
    std::function<void()> pump; // called wherever the run pumps window events
    bool resolve = false;       // the "CheckResolve" box
    QString origem;             // the source folder
};

} // namespace importtest
