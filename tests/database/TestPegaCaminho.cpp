#include "ProgramaComKvr.h"
#include "database/funcoes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const char* const kDllPadrao = R"(C:\Arquivos de programas\Firebird\Firebird_2_1\bin\)";

// The answers are texts in the installation's own form; none of these
// codes touches the disk.
TEST(PegaCaminho, AnswersEveryCodeOfBothModesAsText) {
    const std::vector<Tabela> tabelas = {
        {"server mode, Windows server",
         R"([KVR]
Ano=2016
Servidor=srv
Caminho_Base_Dados=D:\Kvr7\Cidades\
Diretorio_Servidor=\\srv\kvr7\Cidades\
Diretorio_SSE=\\srv\sse\
)",
         {{"D", R"(\\srv\kvr7\Cidades\QMT_DADOS\)"},
          {"B", R"(srv/3050:D:\Kvr7\Cidades\QMT_DADOS\)"},
          {"SRV", "srv/3050"},
          {"srv", "srv/3050"},
          {"DA", R"(\\srv\kvr7\Cidades\QMT_DADOS\)"},
          {"DA2017", R"(\\srv\kvr7\Cidades\QMT_DADOS\)"},
          {"BA", R"(srv/3050:D:\Kvr7\Cidades\QMT_DADOS\)"},
          {"ba2017", R"(srv/3050:D:\Kvr7\Cidades\QMT_DADOS\)"},
          {"TD", R"(\\srv\KVR7\TABDEF\)"},
          {"TB", R"(srv/3050:D:\KVR7\TABDEF\)"},
          {"BK", R"(D:\Kvr7\Cidades\QMT_DADOS\)"},
          {"AP", R"(\\srv\kvr7\Cidades\)"},
          {"EXE", R"(\\srv\KVR7\)"},
          {"IMA", ""},
          {"SB", ""},
          {"STB", ""},
          {"X", ""},
          {"dllfb", R"(C:\Arquivos de programas\Firebird\Firebird_2_1\bin\fbclient.dll)"},
          {"CDLLFB", kDllPadrao},
          {"PORTA", "3050"}}},
        {"server mode, LINUX servers",
         R"([KVR]
Servidor=srv
SO_Servidor=LINUX
PORTACON=3051
Caminho_Base_Dados=/opt/kvr7/
Diretorio_Servidor=\\srv\kvr7\
ServidorTabDef=tabsrv
SO_ServidorTabDef=LINUX
Caminho_TabDef=/opt/Kvr7/tabdef/
DLLCON=libfbclient.so
CaminhoDLLCON=/usr/lib/
)",
         {{"B", "srv/3051:/opt/kvr7/QMT_DADOS/"},
          {"BK", "/opt/kvr7/QMT_DADOS/"},
          {"SRV", "srv/3051"},
          {"TB", "tabsrv/3051:/opt/KVR7/TABDEF/"},
          {"D", R"(\\srv\kvr7\QMT_DADOS\)"},
          {"TD", R"(\\srv\KVR7\TABDEF\)"},
          {"DLLFB", "/usr/lib/libfbclient.so"},
          {"CDLLFB", "/usr/lib/"},
          {"PORTA", "3051"}}},
        {"server mode, \"Linux\" is not \"LINUX\"",
         R"([KVR]
Servidor=srv
SO_Servidor=Linux
SO_ServidorTabDef=linux
Caminho_Base_Dados=/opt/kvr7/
)",
         {{"B", R"(srv/3050:/opt/kvr7/QMT_DADOS\)"}, {"TB", R"(srv/3050:/opt/KVR7\TABDEF\)"}}},
        {"local mode, Windows",
         R"([KVR]
Ano=2016
Caminho_Base_Dados=e:\Apps\Kvr7\Cidades\
CaminhoDLLCON=C:\Firebird\
)",
         {{"B", R"(localhost/3050:e:\Apps\Kvr7\Cidades\QMT_DADOS\)"},
          {"SRV", "localhost/3050"},
          {"D", R"(e:\Apps\Kvr7\Cidades\QMT_DADOS\)"},
          {"BK", R"(e:\Apps\Kvr7\Cidades\QMT_DADOS\)"},
          {"TD", R"(e:\Apps\KVR7\TABDEF\)"},
          {"TB", R"(localhost/3050:e:\Apps\KVR7\TABDEF\)"},
          {"da", R"(e:\Apps\Kvr7\Cidades\QMT_DADOS\)"},
          {"BA2017", R"(e:\Apps\Kvr7\Cidades\QMT_DADOS\)"},
          {"AP", R"(e:\Apps\Kvr7\Cidades\)"},
          {"EXE", R"(e:\Apps\KVR7\)"},
          {"X", R"(e:\Apps\KVR7\TABDEF\)"},
          {"DLLFB", R"(C:\Firebird\fbclient.dll)"},
          {"cdllfb", R"(C:\Firebird\)"},
          {"PORTA", "3050"}}},
        {"local mode, table definitions on another server, no KVR7 in the folders",
         R"([KVR]
ServidorTabDef=tabsrv
SO_Servidor=LINUX
PORTACON=3052
Caminho_Base_Dados=/dados/
Caminho_TabDef=F:\Definicoes\
)",
         {{"B", R"(localhost/3052:/dados/QMT_DADOS\)"},
          {"TB", R"(tabsrv/3052:F:\Definicoes\\TABDEF\)"},
          {"TD", R"(F:\Definicoes\\TABDEF\)"},
          {"EXE", R"(/dados/\)"},
          {"X", R"(/dados/\TABDEF\)"}}},
        {"keys present but empty keep their empty value",
         R"([KVR]
Servidor=srv
PORTACON=
DLLCON=
)",
         {{"SRV", "srv/"}, {"PORTA", ""}, {"DLLFB", kDllPadrao}}},
        {"no configuration file",
         nullptr,
         {{"B", R"(localhost/3050:QMT_DADOS\)"},
          {"SRV", "localhost/3050"},
          {"TD", R"(\TABDEF\)"},
          {"EXE", R"(\)"},
          {"dllfb", R"(C:\Arquivos de programas\Firebird\Firebird_2_1\bin\fbclient.dll)"},
          {"PORTA", "3050"}}},
    };
    for (const Tabela& tabela : tabelas) {
        ProgramaComKvr programa;
        if (tabela.ini != nullptr) {
            programa.escreve(t(tabela.ini));
        }
        for (const Caso& caso : tabela.casos) {
            EXPECT_EQ(PegaCaminho(t(caso.codigo)), t(caso.resposta))
                << tabela.descricao << ", code " << caso.codigo;
        }
    }
}

struct CasoAno {
    bool servidor;
    const char* ano;
    const char* codigo;
    const char* erro; // nullptr: the code is answered
};

TEST(PegaCaminho, ChecksTheYearOfTheDaAndBaCodes) {
    const CasoAno casos[] = {
        {false, "2016", "DA", nullptr},
        {false, "2016", "DA2017", nullptr},
        {false, "2016", "BA-5", nullptr},
        {false, "2016", "daXX", "'XX' is not a valid integer value"},
        {false, "", "DA", "'' is not a valid integer value"},
        {false, "", "DA2017", "'' is not a valid integer value"},
        // The configured year is checked before the code's.
        {false, "20x6", "BAXX", "'20x6' is not a valid integer value"},
        {false, "2016", "BA2017 ", "'2017 ' is not a valid integer value"},
        {false, "2016", "BA99999999999", "'99999999999' is not a valid integer value"},
        {true, "", "BA", "'' is not a valid integer value"},
        {true, "2016", "DA20X7", "'20X7' is not a valid integer value"},
        {true, "2016", "BA2017", nullptr},
        // Only the codes that begin with the two letters carry a year.
        {true, "abc", "D", nullptr},
        {true, "abc", "B", nullptr},
        {false, "abc", "D", nullptr},
    };
    for (const CasoAno& caso : casos) {
        ProgramaComKvr programa;
        programa.escreve(QStringLiteral("[KVR]\nAno=%2\nServidor=%3\nCaminho_Base_Dados=C:\\KVR7\\\n")
                             .arg(t(caso.ano), caso.servidor ? QStringLiteral("srv") : QString()));
        try {
            const QString resposta = PegaCaminho(t(caso.codigo));
            EXPECT_EQ(caso.erro, nullptr) << caso.codigo << " answered " << resposta.toStdString();
            EXPECT_FALSE(resposta.isEmpty()) << caso.codigo;
        } catch (const ErroConversao& erro) {
            ASSERT_NE(caso.erro, nullptr) << caso.codigo << " raised " << erro.what();
            EXPECT_EQ(erro.mensagem(), t(caso.erro)) << caso.codigo;
        }
    }
}

struct CasoPasta {
    const char* codigo;
    const char* resposta; // "%1" is the test's folder
    const char* criada;   // the one folder the call adds, relative to it
};

void confereCriacao(const char* ini, const QStringList& existentes, const std::vector<CasoPasta>& casos) {
    for (const CasoPasta& caso : casos) {
        ProgramaComKvr programa;
        programa.escreve(t(ini));
        programa.criaPastas(existentes);
        QStringList esperadas = programa.pastasSob();
        ASSERT_FALSE(programa.existePasta(t(caso.criada))) << caso.codigo;
        esperadas.append(t(caso.criada));
        esperadas.sort();

        const QString resposta = programa.local(t(caso.resposta));
        EXPECT_EQ(PegaCaminho(t(caso.codigo)), resposta) << caso.codigo;
        EXPECT_EQ(programa.pastasSob(), esperadas) << caso.codigo;
        // A folder that is already there is simply used.
        EXPECT_EQ(PegaCaminho(t(caso.codigo)), resposta) << caso.codigo;
    }
}

TEST(PegaCaminho, CreatesTheFolderOfTheCodeInServerMode) {
    confereCriacao(R"([KVR]
Ano=2016
Servidor=srv
Caminho_Base_Dados=D:\KVR7\
Diretorio_Servidor=%1/inst/
Diretorio_SSE=%1/sse/
)",
                   {QStringLiteral("inst/QMT_DADOS"), QStringLiteral("sse")},
                   {{"BKAD", R"(%1/inst/QMT_DADOS\BCK\)", "inst/QMT_DADOS/BCK"},
                    {"BKAB", R"(D:\KVR7\ARQ2016\BCK\)", "inst/QMT_DADOS/BCK"},
                    {"TPD", R"(%1/inst/QMT_DADOS\TEMP\)", "inst/QMT_DADOS/TEMP"},
                    {"TPB", R"(D:\KVR7\QMT_DADOS\TEMP\)", "inst/QMT_DADOS/TEMP"},
                    {"DE", R"(%1/inst/QMT_DADOS\EXPORTA\)", "inst/QMT_DADOS/EXPORTA"},
                    {"DI", R"(%1/inst/QMT_DADOS\IMPORTA\)", "inst/QMT_DADOS/IMPORTA"},
                    {"RTM", R"(%1/inst/RTM\)", "inst/RTM"},
                    {"RTMSSE", R"(%1/sse/RTM\)", "sse/RTM"},
                    {"rpt", R"(%1/inst/Relatorios\)", "inst/Relatorios"}});
}

TEST(PegaCaminho, CreatesTheFolderOfTheCodeInLocalMode) {
    confereCriacao(R"([KVR]
Caminho_Base_Dados=%1/KVR7/base/
Diretorio_SSE=%1/sse/
)",
                   {QStringLiteral("KVR7/base"), QStringLiteral("sse")},
                   {{"SB", R"(localhost/3050:%1/KVR7/base/QMT_DADOS\)", "KVR7/base/QMT_DADOS"},
                    {"RTM", R"(%1/KVR7/base/RTM\)", "KVR7/base/RTM"},
                    {"RTMSSE", R"(%1/sse/RTM\)", "sse/RTM"},
                    {"RPT", R"(localhost/3050:%1/KVR7/base/\Relatorios\)", "KVR7/base/Relatorios"},
                    {"IMA", R"(%1/KVR7/base/IMAGENS\)", "KVR7/base/IMAGENS"},
                    {"STB", R"(localhost/3050:%1/KVR7\TABDEF\)", "KVR7/TABDEF"}});
    confereCriacao(R"([KVR]
Caminho_Base_Dados=%1/KVR7/base/
)",
                   {QStringLiteral("KVR7/base/QMT_DADOS")},
                   {{"BKAD", R"(%1/KVR7/base/QMT_DADOS\BCK\)", "KVR7/base/QMT_DADOS/BCK"},
                    {"BKAB", R"(%1/KVR7/base/QMT_DADOS\BCK\)", "KVR7/base/QMT_DADOS/BCK"},
                    {"TPB", R"(%1/KVR7/base/QMT_DADOS\TEMP\)", "KVR7/base/QMT_DADOS/TEMP"},
                    {"TPD", R"(%1/KVR7/base/QMT_DADOS\TEMP\)", "KVR7/base/QMT_DADOS/TEMP"},
                    {"DE", R"(%1/KVR7/base/QMT_DADOS\EXPORTA\)", "KVR7/base/QMT_DADOS/EXPORTA"},
                    {"DI", R"(%1/KVR7/base/QMT_DADOS\IMPORTA\)", "KVR7/base/QMT_DADOS/IMPORTA"}});
}

struct CasoFalha {
    const char* ini;
    const char* codigo;
    const char* pasta;   // the folder that was to be created; "%1" is the test's folder
    const char* noDisco; // the same folder as a disk whose separator is "/" names it
};

// Only the last level is ever created: a missing parent is reported with
// the folder that was to be created, as the disk names it, and nothing is
// left on the disk.
TEST(PegaCaminho, AMissingParentFolderRaisesTheFolderError) {
    const char* servidor = "[KVR]\nAno=2016\nServidor=srv\nCaminho_Base_Dados=D:\\KVR7\\\n"
                           "Diretorio_Servidor=%1/inst/\n";
    const char* local = "[KVR]\nCaminho_Base_Dados=%1/ausente/\n";
    const CasoFalha casos[] = {
        {servidor, "BKAD", R"(%1/inst/QMT_DADOS\BCK\)", "%1/inst/QMT_DADOS/BCK/"},
        {servidor, "BKAB", R"(%1/inst/QMT_DADOS\BCK\)", "%1/inst/QMT_DADOS/BCK/"},
        {servidor, "RPT", R"(%1/inst/Relatorios\)", "%1/inst/Relatorios/"},
        {local, "RPT", R"(%1/ausente/Relatorios\)", "%1/ausente/Relatorios/"},
        {local, "BKAD", R"(%1/ausente/QMT_DADOS\BCK\)", "%1/ausente/QMT_DADOS/BCK/"},
        // Backslashes of the file's own folder reach the disk as separators too.
        {"[KVR]\nCaminho_Base_Dados=%1\\ausente\\\n", "RPT", R"(%1\ausente\Relatorios\)",
         "%1/ausente/Relatorios/"},
    };
    for (const CasoFalha& caso : casos) {
        ProgramaComKvr programa;
        programa.escreve(t(caso.ini));
        try {
            const QString resposta = PegaCaminho(t(caso.codigo));
            ADD_FAILURE() << caso.codigo << " answered " << resposta.toStdString();
        } catch (const ErroDiretorio& erro) {
            EXPECT_EQ(erro.mensagem(), programa.erroPasta(caso.pasta, caso.noDisco)) << caso.codigo;
        }
        EXPECT_TRUE(programa.pastasSob().isEmpty()) << caso.codigo;
    }
}

TEST(PegaCaminho, ReadsTheFileAgainAtEveryCall) {
    ProgramaComKvr programa;
    programa.escreve(QStringLiteral("[KVR]\nServidor=primeiro\n"));
    EXPECT_EQ(PegaCaminho(QStringLiteral("SRV")), QStringLiteral("primeiro/3050"));
    programa.escreve(QStringLiteral("[KVR]\nServidor=segundo\nPORTACON=3051\n"));
    EXPECT_EQ(PegaCaminho(QStringLiteral("SRV")), QStringLiteral("segundo/3051"));
    programa.remove();
    EXPECT_EQ(PegaCaminho(QStringLiteral("SRV")), QStringLiteral("localhost/3050"));
}

// Without a file every folder is empty, so the reports folder is made in
// the current folder.
TEST(PegaCaminho, WithoutAFileTheReportsFolderIsRelative) {
    ProgramaComKvr programa;
    testsupport::TempDir atual;
    const QString antes = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(atual.path()));
    QString resposta;
    EXPECT_NO_THROW(resposta = PegaCaminho(QStringLiteral("RPT")));
    QDir::setCurrent(antes);
    EXPECT_EQ(resposta, QStringLiteral("localhost/3050:\\Relatorios\\"));
    EXPECT_TRUE(QDir(atual.file(QStringLiteral("Relatorios"))).exists());
}

// A file that an editor saved as UTF-8 starts with a byte-order mark; the
// section right after it is read like any other, for both resolvers, and
// the text after the mark is UTF-8, or Windows-1252 when it is not valid
// UTF-8 (a file converted half-way).
TEST(PegaCaminho, AFileSavedWithAByteOrderMarkIsReadWhole) {
    struct Arquivo {
        const char* descricao;
        QByteArray bytes;
        const char* principal; // the "B" answer of each resolver
        const char* anexo;
    };
    const QByteArray bom("\xEF\xBB\xBF");
    const Arquivo casos[] = {
        {"the main section first", bom + "[KVR]\r\nServidor=srv\r\nCaminho_Base_Dados=C:\\S\xC3\xA3o\\\r\n",
         "srv/3050:C:\\São\\QMT_DADOS\\", "srv/3050:C:\\São\\QMT_DADOS\\"},
        {"Windows-1252 text after the mark",
         bom + "[KVR]\r\nServidor=srv\r\nCaminho_Base_Dados=C:\\S\xE3o\\\r\n",
         "srv/3050:C:\\São\\QMT_DADOS\\", "srv/3050:C:\\São\\QMT_DADOS\\"},
        {"the archive section first", bom + "[KVR_ANEXO]\nServidor=anx\n[KVR]\nServidor=srv\nPORTACON=3051\n",
         "srv/3051:QMT_DADOS\\", "anx/3051:QMT_DADOS\\"},
        {"the mark alone before a blank line", bom + "\r\n[KVR]\r\nServidor=srv\r\n", "srv/3050:QMT_DADOS\\",
         "srv/3050:QMT_DADOS\\"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        ProgramaComKvr programa;
        programa.escreveBytes(caso.bytes);
        EXPECT_EQ(PegaCaminho(QStringLiteral("B")), t(caso.principal));
        EXPECT_EQ(PegaCaminhoArq(QStringLiteral("B")), t(caso.anexo));
    }
}

// On Windows "kvr.ini" and "Kvr.ini" are one file; here each resolver
// takes the spelling it asks for and otherwise any other spelling.
TEST(PegaCaminho, FindsTheFileWhateverTheCaseOfItsName) {
    for (const char* nome : {"Kvr.ini", "KVR.INI"}) {
        ProgramaComKvr programa;
        programa.escreve(QStringLiteral("[KVR]\nServidor=srv\n"), t(nome));
        EXPECT_EQ(PegaCaminho(QStringLiteral("SRV")), QStringLiteral("srv/3050")) << nome;
        EXPECT_EQ(PegaCaminhoArq(QStringLiteral("B")), QStringLiteral("srv/3050:QMT_DADOS\\")) << nome;
    }

    ProgramaComKvr programa;
    programa.escreve(QStringLiteral("[KVR]\nServidor=minusculo\n"), QStringLiteral("kvr.ini"));
    programa.escreve(QStringLiteral("[KVR]\nServidor=maiusculo\n"), QStringLiteral("Kvr.ini"));
    if (QDir(programa.pasta()).entryList(QDir::Files).size() < 2) {
        GTEST_SKIP() << "the disk does not tell the two names apart";
    }
    EXPECT_EQ(PegaCaminho(QStringLiteral("SRV")), QStringLiteral("minusculo/3050"));
    EXPECT_EQ(PegaCaminhoArq(QStringLiteral("B")), QStringLiteral("maiusculo/3050:QMT_DADOS\\"));
}

} // namespace
