#include "ProgramaComKvr.h"
#include "database/funcoes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Codes that create no folder, in both modes.
TEST(PegaCaminhoArq, AnswersTheCodesOfBothModesAsText) {
    const std::vector<Tabela> tabelas = {
        {"no archive section: the main section's values, its SO_Servidor ignored",
         R"([KVR]
Servidor=H
PORTACON=3050
SO_Servidor=LINUX
Caminho_Base_Dados=F:\Kvr7\Cidades\
Diretorio_Servidor=\\H\Kvr7\Cidades\
)",
         {{"B", R"(H/3050:F:\Kvr7\Cidades\QMT_DADOS\)"},
          {"D", R"(\\H\Kvr7\Cidades\\)"},
          {"BK", R"(F:\Kvr7\Cidades\QMT_DADOS\)"},
          // "KVR7" is looked for in capitals only: these folders are their own roots.
          {"TD", R"(\\H\Kvr7\Cidades\TABDEF\)"},
          {"TB", R"(H/3050:F:\Kvr7\Cidades\QMT_DADOSTABDEF\)"},
          {"X", ""},
          {"BKAD", ""},
          {"dllfb", R"(C:\Arquivos de programas\Firebird\Firebird_2_1\bin\fbclient.dll)"}}},
        {"archive section of its own; port and client library from the main section only",
         R"([KVR]
Servidor=principal
PORTACON=3055
Caminho_Base_Dados=C:\KVR7\Cidades\
CaminhoDLLCON=C:\FB\
DLLCON=fbclient.dll

[KVR_ANEXO]
Servidor=anx
SO_Servidor=WINDOWS
Caminho_Base_Dados=E:\KVR7\Anexos\Base\
Diretorio_Servidor=\\anx\KVR7\Anexos\
PORTACON=9999
CaminhoDLLCON=X:\
)",
         {{"B", R"(anx/3055:E:\KVR7\Anexos\Base\\)"},
          {"D", R"(\\anx\KVR7\Anexos\\)"},
          {"TD", R"(\\anx\KVR7\TABDEF\)"},
          {"TB", R"(anx/3055:E:\KVR7\TABDEF\)"},
          {"BK", R"(E:\KVR7\Anexos\Base\\)"},
          {"DLLFB", R"(C:\FB\fbclient.dll)"}}},
        {"archive values present but empty fall back to the main section",
         R"([KVR]
Servidor=principal
SO_Servidor=LINUX
Caminho_Base_Dados=/srv/KVR7/dados/
Diretorio_Servidor=\\principal\KVR7\

[KVR_ANEXO]
Servidor=
SO_Servidor=
Caminho_Base_Dados=
Diretorio_Servidor=
)",
         {{"B", "principal/3050:/srv/KVR7/dados/QMT_DADOS/"},
          {"TB", "principal/3050:/srv/KVR7/TABDEF/"},
          {"BK", "/srv/KVR7/dados/QMT_DADOS/"},
          {"TD", R"(\\principal\KVR7\TABDEF\)"}}},
        {"archive SO_Servidor empty and absent from the main section",
         R"([KVR]
Servidor=principal
Caminho_Base_Dados=C:\KVR7\
[KVR_ANEXO]
SO_Servidor=
)",
         {{"B", R"(principal/3050:C:\KVR7\QMT_DADOS\)"}}},
        {"\"windows\" in lower case is not \"WINDOWS\"",
         R"([KVR_ANEXO]
Servidor=anx
SO_Servidor=windows
Caminho_Base_Dados=/dados/KVR7/anexos/
)",
         {{"B", "anx/3050:/dados/KVR7/anexos//"}, {"TB", "anx/3050:/dados/KVR7/TABDEF/"}}},
        {"local mode",
         R"([KVR]
Caminho_Base_Dados=C:\KVR7\Cidades\
[KVR_ANEXO]
Caminho_Base_Dados=C:\KVR7\Cidades\Base\
Diretorio_Servidor=\\outro\KVR7\
)",
         {{"B", R"(localhost/3050:C:\KVR7\Cidades\Base\\)"},
          {"D", R"(C:\KVR7\Cidades\Base\\)"},
          {"bk", R"(C:\KVR7\Cidades\Base\\)"},
          {"TB", R"(localhost/3050:C:\KVR7\TABDEF\)"},
          {"TD", R"(C:\KVR7\TABDEF\)"},
          {"DLLFB", R"(C:\Arquivos de programas\Firebird\Firebird_2_1\bin\fbclient.dll)"}}},
        {"local mode, kvr7 in lower case is no root",
         R"([KVR_ANEXO]
Caminho_Base_Dados=c:\kvr7\base\
)",
         {{"TD", R"(c:\kvr7\base\TABDEF\)"}, {"TB", R"(localhost/3050:c:\kvr7\base\TABDEF\)"}}},
        {"no configuration file",
         nullptr,
         {{"B", R"(localhost/3050:QMT_DADOS\)"},
          {"D", R"(QMT_DADOS\)"},
          {"TD", R"(QMT_DADOSTABDEF\)"},
          {"DLLFB", R"(C:\Arquivos de programas\Firebird\Firebird_2_1\bin\fbclient.dll)"}}},
    };
    for (const Tabela& tabela : tabelas) {
        ProgramaComKvr programa;
        if (tabela.ini != nullptr) {
            programa.escreve(t(tabela.ini), QStringLiteral("Kvr.ini"));
        }
        for (const Caso& caso : tabela.casos) {
            EXPECT_EQ(PegaCaminhoArq(t(caso.codigo)), t(caso.resposta))
                << tabela.descricao << ", code " << caso.codigo;
        }
        EXPECT_TRUE(QDir(programa.pasta()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
            << tabela.descricao << ": no folder is created by these codes";
    }
}

struct CasoPasta {
    const char* ini;
    const char* codigo;
    const char* resposta; // "%1" is the test's folder
    const char* criada;   // relative to it; nullptr: nothing is created
};

TEST(PegaCaminhoArq, CreatesTheBackupFolder) {
    // The server's view and this workstation's view of one installation.
    const char* servidor = R"([KVR_ANEXO]
Servidor=anx
Caminho_Base_Dados=D:\KVR7\Anexos\
Diretorio_Servidor=%1/KVR7/Anexos/
)";
    // The backup folder of local mode hangs under the database folder,
    // never under the installation folder.
    const char* local = R"([KVR_ANEXO]
Caminho_Base_Dados=%1/KVR7/base/
Diretorio_Servidor=%1/outra/KVR7/
)";
    const CasoPasta casos[] = {
        {servidor, "BD", R"(%1/KVR7\BCKP\)", "KVR7/BCKP"},
        {servidor, "bb", R"(D:\KVR7\BCKP\)", "KVR7/BCKP"},
        {servidor, "X", "", nullptr},
        {local, "BD", R"(%1/KVR7\BCKP\)", "KVR7/BCKP"},
        {local, "BB", R"(%1/KVR7\BCKP\)", "KVR7/BCKP"},
        {local, "X", R"(%1/KVR7\BCKP\)", "KVR7/BCKP"},
        {local, "B", R"(localhost/3050:%1/KVR7/base/\)", nullptr},
    };
    for (const CasoPasta& caso : casos) {
        ProgramaComKvr programa;
        programa.escreve(t(caso.ini));
        programa.criaPastas(
            {QStringLiteral("KVR7/Anexos"), QStringLiteral("KVR7/base"), QStringLiteral("outra/KVR7")});
        QStringList esperadas = programa.pastasSob();
        if (caso.criada != nullptr) {
            ASSERT_FALSE(programa.existePasta(t(caso.criada)));
            esperadas.append(t(caso.criada));
            esperadas.sort();
        }
        EXPECT_EQ(PegaCaminhoArq(t(caso.codigo)), programa.local(t(caso.resposta))) << caso.codigo;
        EXPECT_EQ(programa.pastasSob(), esperadas) << caso.codigo;
    }
}

TEST(PegaCaminhoArq, AMissingRootRaisesTheFolderError) {
    const struct {
        const char* ini;
        const char* codigo;
    } casos[] = {
        {"[KVR_ANEXO]\nServidor=anx\nDiretorio_Servidor=%1/KVR7/Anexos/\n", "BD"},
        {"[KVR_ANEXO]\nServidor=anx\nDiretorio_Servidor=%1/KVR7/Anexos/\n", "BB"},
        {"[KVR_ANEXO]\nCaminho_Base_Dados=%1/KVR7/base/\n", "BD"},
    };
    for (const auto& caso : casos) {
        ProgramaComKvr programa;
        programa.escreve(t(caso.ini));
        try {
            const QString resposta = PegaCaminhoArq(t(caso.codigo));
            ADD_FAILURE() << caso.codigo << " answered " << resposta.toStdString();
        } catch (const ErroDiretorio& erro) {
            EXPECT_EQ(erro.mensagem(), programa.erroPasta(R"(%1/KVR7\BCKP\)", "%1/KVR7/BCKP/"));
        }
        EXPECT_TRUE(programa.pastasSob().isEmpty()) << caso.codigo;
    }
}

TEST(PegaCaminhoArq, ReadsTheFileAgainAtEveryCall) {
    ProgramaComKvr programa;
    programa.escreve(QStringLiteral("[KVR]\nServidor=principal\nCaminho_Base_Dados=C:\\KVR7\\\n"));
    EXPECT_EQ(PegaCaminhoArq(QStringLiteral("B")), QStringLiteral("principal/3050:C:\\KVR7\\QMT_DADOS\\"));
    programa.escreve(QStringLiteral("[KVR]\nServidor=principal\n[KVR_ANEXO]\nServidor=anx\n"
                                    "Caminho_Base_Dados=/anexos/\nSO_Servidor=LINUX\n"));
    EXPECT_EQ(PegaCaminhoArq(QStringLiteral("B")), QStringLiteral("anx/3050:/anexos//"));
}

} // namespace
