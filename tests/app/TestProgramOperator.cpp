// The operator the window works under comes from the command line as the
// program reads it, the same for the window as for the options: the first
// argument that is no option and not empty.

#include "ProgramaReal.h"
#include "workstation/import/ImportFixture.h"

#include <gtest/gtest.h>

using apptest::ProgramaReal;
using importtest::RunFixture;

TEST(OperadorDaLinhaDeComando, TheImportStampsTheOperatorTheCommandLineNames) {
    struct Caso {
        QStringList argumentos;
        QString login;
    };
    const Caso casos[] = {
        {{}, QStringLiteral("MASTER")},
        {{QStringLiteral("maria")}, QStringLiteral("maria")},
        {{QString(), QStringLiteral("maria")}, QStringLiteral("maria")},
        {{QStringLiteral("-h")}, QStringLiteral("-h")},
    };
    // Each run finds one new attachment to import.
    RunFixture f;
    f.env.main().execute(QStringLiteral("UPDATE GR_PARAMETROS SET V06_PGR = ?, V08_PGR = ?"),
                         {f.origem, f.env.contexto.vDirTemp});
    int numero = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.argumentos.join(QLatin1Char(' ')).toStdString());
        const QString nome = QStringLiteral("anexo%1.pdf").arg(++numero);
        f.serviceRequest(100 + numero, nome);
        f.file(nome);
        {
            ProgramaReal programa(f.env.root(), caso.argumentos);
            programa.terminouEmOrdem(120000);
        }
        const auto linhas = f.env.archive().select(
            QStringLiteral("SELECT LOGIN_INC_DOC FROM FT_DOCUMENTOS WHERE NOME_ARQ_DOC = ?"), {nome});
        ASSERT_EQ(linhas.size(), 1);
        EXPECT_EQ(linhas.first()[0].toString(), caso.login);
    }
    f.env.main() = platform::fb::Connection();
    f.env.archive() = platform::fb::Connection();
}
