#include "database/UDMArquivos.h"
#include "database/aguarde/EsperaAguarde.h"
#include "database/aguarde/aguarde.h"
#include "fixtures/ProductEnvironment.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

using fixtures::ProductEnvironment;

namespace {

// Records what the check asks of its wait form; can refuse to show it.
class EsperaGravada final : public JanelaEspera {
public:
    explicit EsperaGravada(bool falha = false) : m_falha(falha) {}
    void mostra(const QString& mensagem) override {
        chamadas.append(QStringLiteral("mostra ") + mensagem);
        if (m_falha) {
            throw std::runtime_error("the window system refused the form");
        }
    }
    void libera() noexcept override { chamadas.append(QStringLiteral("libera")); }

    QStringList chamadas;

private:
    bool m_falha;
};

void marcaCriacao(ProductEnvironment& env, const QString& valor) {
    env.main().execute(QStringLiteral("UPDATE GR_CAD_EMPRESA SET CRIOU_BCOANX_EMP = ") + valor);
}

} // namespace

TEST(VerificaBancoArquivo, AnswersWhetherTheCompanysArchiveWasCreatedAndAnswers) {
    ProductEnvironment env; // the archive made by CreateDataBase, which marks the company "S"
    EsperaAguarde espera;
    EXPECT_TRUE(env.dmArq.VerificaBancoArquivo(espera));
    EXPECT_EQ(frmaguarde, nullptr);
    EXPECT_TRUE(env.dmArq.ConARQ.connected()); // the archive was queried

    // Not created for this company: the archive is not even asked.
    for (const QString& valor : {QStringLiteral("NULL"), QStringLiteral("'s'")}) {
        env.dmArq.ConARQ.close();
        marcaCriacao(env, valor);
        EXPECT_FALSE(env.dmArq.VerificaBancoArquivo(espera)) << valor.toStdString();
        EXPECT_FALSE(env.dmArq.ConARQ.connected()) << valor.toStdString();
        EXPECT_EQ(frmaguarde, nullptr);
    }

    // The form comes up with its message before the checks and goes after.
    marcaCriacao(env, QStringLiteral("'S'"));
    EsperaGravada gravada;
    EXPECT_TRUE(env.dmArq.VerificaBancoArquivo(gravada));
    EXPECT_EQ(gravada.chamadas, (QStringList{QStringLiteral("mostra Verificando Banco de Anexos..."),
                                             QStringLiteral("libera")}));
}

TEST(VerificaBancoArquivo, IsFalseWithTheArchiveMissing) {
    ProductEnvironment::Options semArquivo;
    semArquivo.archiveDatabase = false;
    ProductEnvironment env(semArquivo);
    marcaCriacao(env, QStringLiteral("'S'"));
    EsperaAguarde espera;
    EXPECT_FALSE(env.dmArq.VerificaBancoArquivo(espera));
    EXPECT_EQ(frmaguarde, nullptr);

    EsperaGravada recusada(true);
    EXPECT_FALSE(env.dmArq.VerificaBancoArquivo(recusada));
    EXPECT_EQ(recusada.chamadas, (QStringList{QStringLiteral("mostra Verificando Banco de Anexos..."),
                                              QStringLiteral("libera")}));
    EXPECT_FALSE(env.dmArq.ConARQ.connected());
}
