// The window's start-up when the main database's server cannot be had: a
// server that never answers, and a kvr.ini that is missing or lacks its
// section, so that the resolvers fall back to their defaults.

#include "JanelaDeTeste.h"
#include "fixtures/ProductEnvironment.h"

#include "support/TempDir.h"
#include "support/TestServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

using fixtures::ProductEnvironment;

namespace {

ProductEnvironment::Options semBancos(int porta = testsupport::sandboxPort()) {
    ProductEnvironment::Options opcoes;
    opcoes.mainDatabase = false;
    opcoes.archiveDatabase = false;
    opcoes.port = porta;
    return opcoes;
}

// Shows the window and answers its one error box; the box's text.
QString textoDaAbertura(ProductEnvironment& env) {
    env.dialogs.answerNext(platform::DialogButton::Ok);
    TFPrin janela(env.tdm, env.dmArq, QString());
    janela.show();
    EXPECT_TRUE(janela.isVisible());
    EXPECT_EQ(env.dialogs.shown().size(), 1U);
    return env.dialogs.shown().empty() ? QString() : env.dialogs.shown().back().text;
}

} // namespace

// The administrator probe and the main attach both wait on the silent
// host; each gives up after the connect timeout, so the operator sees the
// error box well before the client library's minutes. The bound is a guard.
TEST(AberturaSemServidor, AServerThatNeverAnswersGivesTheErrorBox) {
    testsupport::SilentServer silencioso;
    ASSERT_TRUE(silencioso.listening());
    ProductEnvironment env(semBancos(silencioso.port()));
    QElapsedTimer relogio;
    relogio.start();
    const QString texto = textoDaAbertura(env);
    EXPECT_LT(relogio.elapsed(), 120 * 1000);
    EXPECT_FALSE(texto.isEmpty());
    EXPECT_EQ(env.dialogs.shown().at(0).kind, platform::DialogKind::ErrorBox);
}

// Without kvr.ini, or without its [KVR] section, the resolvers send the
// connection to their defaults; the error box then also names the file
// that was looked for and what was wrong with it.
TEST(AberturaSemServidor, AMissingKvrIniOrSectionIsNamedBesideTheConnectionError) {
    struct Caso {
        const char* descricao;
        const char* ini; // nullptr: no file
        QString aviso;   // after the file's path
    };
    const Caso casos[] = {
        {"no file", nullptr, QStringLiteral("Arquivo de configuração não encontrado: %1")},
        {"another section only", "[KVR_ANEXO]\r\nServidor=anexos\r\n",
         QStringLiteral("Arquivo de configuração sem a seção [KVR]: %1")},
        {"a section of a similar name", "[KVR7]\r\nServidor=principal\r\n",
         QStringLiteral("Arquivo de configuração sem a seção [KVR]: %1")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        ProductEnvironment env(semBancos());
        // The defaults put the reports folder under the current folder.
        testsupport::TempDir atual;
        const QString antes = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(atual.path()));
        const QString ini = env.root() + QStringLiteral("kvr.ini");
        QFile::remove(ini);
        if (caso.ini != nullptr) {
            env.writeKvrIni(QString::fromLatin1(caso.ini));
        }
        const QString erro = testsupport::erroDaConexao(env.tdm);
        const QString texto = textoDaAbertura(env);
        QDir::setCurrent(antes);
        EXPECT_EQ(texto, erro + QLatin1Char('\n') + caso.aviso.arg(QDir::toNativeSeparators(ini)))
            << texto.toStdString();
    }
}
