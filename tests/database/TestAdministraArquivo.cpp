// The administrator's command-line operations on the archive database:
// what each one does and says.

#include "database/AdministraArquivo.h"
#include "database/OperatorContext.h"
#include "database/UDMArquivos.h"
#include "fixtures/ProductEnvironment.h"

#include "platform/firebird/Connection.h"

#include <gtest/gtest.h>

using fixtures::ProductEnvironment;
using Operacao = AdministraArquivo::Operacao;

namespace {

// Output sink for one run. The stream writes into texto, so the whole report can be read back as a
// string once executa returns. texto must be declared before stream, because members are built in
// declaration order and the stream takes texto's address.
struct Saida {
    QString texto;
    QTextStream stream{&texto};
};

// The administrator's run has a context of its own; the environment's
// binding of the archive module is put back afterwards.
int executa(ProductEnvironment& env, Operacao operacao, Saida& saida) {
    // The run gets a fresh context whose user is "admin", not env.contexto. The check after the
    // run confirms that the archive module's binding points at the environment's context again.
    OperatorContext contexto;
    contexto.vUsuario = QStringLiteral("admin");
    const int resultado = AdministraArquivo(env.tdm, env.dmArq, contexto).executa(operacao, saida.stream);
    EXPECT_EQ(env.dmArq.binding().contexto, &env.contexto);
    return resultado;
}

} // namespace

// The environment is built without an archive database, so the first CreateDataBase has a file to
// create.
TEST(AdministraArquivo, CreatesTheArchiveOnceAndSaysWhyASecondTimeFails) {
    ProductEnvironment::Options semArquivo;
    semArquivo.archiveDatabase = false;
    ProductEnvironment env(semArquivo);

    Saida primeira;
    EXPECT_EQ(executa(env, Operacao::CreateDataBase, primeira), 0) << primeira.texto.toStdString();
    EXPECT_TRUE(primeira.texto.contains(QStringLiteral("CreateDataBase: OK")))
        << primeira.texto.toStdString();
    EXPECT_TRUE(primeira.texto.contains(env.archiveDatabaseString())) << primeira.texto.toStdString();
    // All three archive tables must exist after creation: the count over the three names must be
    // exactly 3.
    EXPECT_EQ(env.archive()
                  .select(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN "
                                         "('FT_IMAGENS', 'FT_DOCUMENTOS', 'FT_CAD_EMPRESA')"))
                  .first()[0]
                  .toInt(),
              3);
    EXPECT_EQ(env.main()
                  .select(QStringLiteral("SELECT CRIOU_BCOANX_EMP FROM GR_CAD_EMPRESA"))
                  .first()[0]
                  .toString(),
              QStringLiteral("S"));
    // A successful creation leaves the archive module's own connection closed.
    EXPECT_FALSE(env.dmArq.ConARQ.connected());

    // The file exists now: the failure, and the server's own reason.
    Saida segunda;
    // A second creation over the existing file returns 1. The text after "ERROR: CreateDataBase: "
    // must be longer than ten characters once trimmed, so a bare prefix with an empty reason
    // fails. This command-line path must show no dialog.
    EXPECT_EQ(executa(env, Operacao::CreateDataBase, segunda), 1);
    const QString prefixo = QStringLiteral("ERROR: CreateDataBase: ");
    const qsizetype at = segunda.texto.indexOf(prefixo);
    ASSERT_GE(at, 0) << segunda.texto.toStdString();
    EXPECT_GT(segunda.texto.mid(at + prefixo.size()).trimmed().size(), 10) << segunda.texto.toStdString();
    EXPECT_TRUE(env.dialogs.shown().empty());
}

TEST(AdministraArquivo, UpgradeAddsWhatIsMissingOrSaysWhyTheArchiveCannotBeReached) {
    ProductEnvironment env;
    // A column is dropped from the created archive. The test's archive connection is then replaced
    // by a default-constructed one before the upgrade runs, and the check after the upgrade reads
    // through env.archive() again.
    env.archive().execute(QStringLiteral("ALTER TABLE FT_IMAGENS DROP COMPACTA_IMG"));
    env.archive() = platform::fb::Connection();

    Saida saida;
    EXPECT_EQ(executa(env, Operacao::AtualizarBanco, saida), 0) << saida.texto.toStdString();
    EXPECT_TRUE(saida.texto.contains(QStringLiteral("AtualizarBanco: OK"))) << saida.texto.toStdString();
    EXPECT_EQ(env.archive()
                  .select(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                                         "'FT_IMAGENS' AND RDB$FIELD_NAME = 'COMPACTA_IMG'"))
                  .first()[0]
                  .toInt(),
              1);

    // An archive section that names a folder without the database.
    env.writeKvrIni(env.defaultKvrIni().replace(
        QStringLiteral("Caminho_Base_Dados=") + env.root() + QStringLiteral("QMT_DADOS\r\n"),
        QStringLiteral("Caminho_Base_Dados=") + env.root() + QStringLiteral("nenhum\r\n")));
    // With Caminho_Base_Dados pointed at a folder holding no database, the upgrade returns 1. Its
    // text names the full database path under that folder, joined with "/".
    Saida falha;
    EXPECT_EQ(executa(env, Operacao::AtualizarBanco, falha), 1);
    EXPECT_TRUE(falha.texto.contains(QStringLiteral("ERROR: AtualizarBanco: "))) << falha.texto.toStdString();
    EXPECT_TRUE(falha.texto.contains(env.root() + QStringLiteral("nenhum/KVRARQUIVOS.FDB")))
        << falha.texto.toStdString();
}
