/*
 * Checks that ErrosAplicacao turns each kind of caught exception into exactly the expected dialog
 * text, kind and icon, or into no dialog at all. The kinds covered are Firebird status errors,
 * dataset errors told apart by their message words, conversion errors, the program's own text
 * errors and anything else. Each case is a Linha row, and confere runs a fresh handler per row
 * against a recording dialog service that answers Ok. It then checks the single dialog shown and
 * whether the reconnect callback ran. One test calls MostraErroFirebird directly, and the last
 * drives Tdm::AppException to show that the maker's site and support email come from the program's
 * ini file, with defaults where the file is absent or a value is empty.
 */
#include "database/ErrosAplicacao.h"
#include "database/UDM.h"
#include "database/funcoes.h"
#include "support/RecordingDialogs.h"
#include "support/TempDir.h"

#include "platform/ProgramFolder.h"
#include "platform/datasets/DatabaseError.h"
#include "platform/firebird/FbError.h"

#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>

using platform::DialogIcon;
using platform::DialogKind;
using platform::data::DatabaseError;
using platform::fb::FbError;

namespace {

// Which dialog a row expects: Nenhuma means nothing is shown, Erro and Informacao mean a standard
// dialog with that icon, and Mensagem means a simple message box captioned with the title.
enum class Caixa { Nenhuma, Erro, Informacao, Mensagem };

// One table row; nome is used only as a trace label, so a failure reports which case broke.
struct Linha {
    const char* nome;
    // Held as an exception_ptr so rows carrying unrelated exception types, even a plain int, fit
    // in one vector and reach trata unchanged.
    std::exception_ptr erro;
    Caixa caixa;
    // The exact text expected; confere also uses it to decide whether a reconnect is expected, by
    // checking whether it starts with "Perda de Conexão".
    QString texto;
};

// A dataset-level error whose only input is its message, so these rows test matching on message
// words alone.
std::exception_ptr banco(const QString& texto) {
    return std::make_exception_ptr(DatabaseError(texto));
}
// Builds an FbError whose status vector starts with the given code followed by one fixed second
// code; the default text is the server message that several expected strings append verbatim.
std::exception_ptr firebird(qint64 codigo, const QString& texto = QStringLiteral("msg do servidor")) {
    return std::make_exception_ptr(FbError({codigo, 335544569}, texto));
}
// A plain std::runtime_error, for cases where the handler has nothing but what() to work from.
std::exception_ptr outro(const char* texto) {
    return std::make_exception_ptr(std::runtime_error(texto));
}

// The caption every simple message box must carry; standard dialogs are not checked for it.
const QString kTitulo = QStringLiteral("CargaAnexos");
// Site and support email handed to every handler in the table-driven tests; the expected texts
// embed the same site.
const DadosFabricante kFabricante{QStringLiteral("www.exemplo.net"), QStringLiteral("ajuda@exemplo.net")};

// Shared tail of the "update the structure" texts for missing tables and fields; lines are broken
// with \r, not \n, and the exact characters must match.
const QString kFimEstrutura = QStringLiteral(
    "Atualize a estrutura dos arquivos!!!\rComo: \"Módulo Principal\"- Menu \"Utilitarios\"-\"Atualização da "
    "Base de Dados\" !!!\r\r");
// Follows kFimEstrutura in every missing-table and missing-field text, before the site-specific
// ending.
const QString kCasoAtualizacao =
    QStringLiteral("Caso a atualização não resolver o problema, atualize a \"Definição das tabelas\"");
// Closing sentence of the lost-connection and unsupported-structure texts.
const QString kRepresentante = QStringLiteral(
    "Caso o Erro persista contacte o administrador da rede ou entre em contato com o seu Representante.");

// One row per status code that has its own text. Some texts end with the server message glued on
// with no separator, and others drop it. The last two rows use codes with no own text: one falls
// back to the generic "O seguinte erro ocorreu" wording plus the server's words. The other carries
// a message naming an unknown table, so it takes the missing-table path with an Error icon, and
// the name FOO is taken from the line after "Table unknown".
std::vector<Linha> casosFirebird() {
    // Must equal firebird's default text, or the rows that append it would not match.
    const QString m = QStringLiteral("msg do servidor");
    return {
        {"335544321", firebird(335544321), Caixa::Mensagem,
         QStringLiteral("Expressão numérica inválida ou string truncada. Contate Suporte")},
        {"335544324", firebird(335544324), Caixa::Mensagem,
         QStringLiteral("Endereço inválido para o Banco de dados. Conexão não está Ativa") + m},
        {"335544346", firebird(335544346), Caixa::Mensagem, QStringLiteral("Tabelas de Sistema Corrompidas")},
        {"335544363", firebird(335544363), Caixa::Mensagem,
         QStringLiteral("Operação inválida. Transação inválida ou Nula. Reinicie o Computador ")},
        {"335544375", firebird(335544375), Caixa::Mensagem,
         QStringLiteral(
             "O Serviço do Firebird está desligado.\rCausas prováveis:\r(*) O Firebird Server não foi "
             "instalado\r(*) O Firebird Server foi desinstalado do Servidor\r(*) O Serviço do Firebird "
             "Server não está sendo ativado na inicalização do Windows\rdigite CTRL+ALT+DEL Verifique "
             "se o serviço Firebird Server está ativo")},
        {"335544402", firebird(335544402), Caixa::Mensagem, QStringLiteral("Internal ERROR. ") + m},
        {"335544404", firebird(335544404), Caixa::Mensagem,
         QStringLiteral(
             "Foi detecado corrupção no Banco de Dados.\r Anote o módulo que está operando e contate "
             "Tarvesco\rou email ajuda@exemplo.net")},
        {"335544415", firebird(335544415), Caixa::Mensagem, QStringLiteral("Internal ERROR. ") + m},
        {"335544451", firebird(335544451), Caixa::Mensagem,
         QStringLiteral(
             "A atualização atual conflita com outro processo na rede\rO Registro pode estar sendo "
             "atualizado por outro Usuário")},
        {"335544466", firebird(335544466), Caixa::Mensagem,
         QStringLiteral(
             "Este registro não pode ser excluído porque\rExistem outros que dependem dele e que não "
             "foram excluídos")},
        {"335544472", firebird(335544472), Caixa::Mensagem,
         QStringLiteral("Você não tem Acesso ao Banco de Dados. Erro de Acesso, contate o Administrador") +
             m},
        {"335544517", firebird(335544517), Caixa::Mensagem,
         QStringLiteral("Exceção encontrata no banco de dados. ") + m},
        {"335544531", firebird(335544531), Caixa::Mensagem,
         QStringLiteral("Voce não pode entrar com um Registro NULO.")},
        {"335544665 without the server's message", firebird(335544665), Caixa::Mensagem,
         QStringLiteral("Chave Primária já existente. Regitro não pode ser duplicado")},
        {"335544676", firebird(335544676), Caixa::Mensagem,
         QStringLiteral("Falta de Memória no Servidor Firebird")},
        {"335544706", firebird(335544706), Caixa::Mensagem,
         QStringLiteral("O Nome do Servidor não foi Encontrado ") + m},
        {"335544721", firebird(335544721), Caixa::Mensagem,
         QStringLiteral("O servidor de rede selecionado no Ravelmo não foi encontrado ") + m},
        {"335544722", firebird(335544722), Caixa::Mensagem,
         QStringLiteral("Erro na Conexão de Rede Local ") + m},
        {"335544726", firebird(335544726), Caixa::Mensagem,
         QStringLiteral("Erro Lendo dados da Conexão. Contate o Adminstrador da Rede")},
        {"335544741", firebird(335544741), Caixa::Mensagem,
         QStringLiteral(
             "Base de Dados está fora do ar. Favor entrar\rem contato com o responsável pela rede na "
             "\rlocalidade selecionada ou tente mais tarde.")},
        {"335544751", firebird(335544751), Caixa::Mensagem,
         QStringLiteral("O Protocolo de Rede informado na Conexão com o servidor Firebird é Inválido")},
        {"335544753", firebird(335544753), Caixa::Mensagem,
         QStringLiteral("Usuário Já Existente no Firebird")},
        {"335544754", firebird(335544754), Caixa::Mensagem, QStringLiteral("Erro Adicionando Usuário")},
        {"335544755", firebird(335544755), Caixa::Mensagem,
         QStringLiteral("Erro Modificando dados do Usuário")},
        {"335544756", firebird(335544756), Caixa::Mensagem,
         QStringLiteral("Erro deletando Usuário do Servidor Firebird")},
        {"a code without a text: the server's words", firebird(335544752), Caixa::Mensagem,
         QStringLiteral("O seguinte erro ocorreu.\rErro:msg do servidor")},
        {"a code without a text naming an unknown table",
         firebird(335544569, QStringLiteral("Dynamic SQL Error\nTable unknown\nFOO")), Caixa::Erro,
         QStringLiteral("A Tabela \"FOO\" não foi encontrada no banco de dados !! \r") + kFimEstrutura +
             kCasoAtualizacao +
             QStringLiteral("-\"TABDEF\" pelo atualizador automático ou pela internet no site "
                            "\"www.exemplo.net\" - \"Downloads\". ")},
    };
}

// Rows are numbered in the order the handler tests the message's words, and "1 wins over 2" shows
// that a message matching both gets the first text. For "cdsAux: Field 'COD_EMP' not found", the
// dataset name is the part before the colon and the field is the part between the quotes. With no
// closing quote, the field runs to the end ("COD_EMP NOT FOUND") and the table name is empty.
std::vector<Linha> casosBanco() {
    // Several rows pin down edge cases: "must have a value" alone yields an empty name and a
    // double space, and "Field value required" without "Field:" yields "value required". Case 10
    // matches only the exact text, so a dataset-prefixed message is shown unchanged. Case 20 reads
    // the value and range from the message, gives PercConsumo and PercPerda display names, ignores
    // a trailing newline and adds % even for other fields. An unknown text is shown as it is, and
    // an empty one shows nothing.
    return {
        {"1: field not found", banco(QStringLiteral("cdsAux: Field 'COD_EMP' not found")), Caixa::Erro,
         QStringLiteral("O Campo \"COD_EMP\" não foi encontrado na tabela cdsAux!! \r") + kFimEstrutura +
             kCasoAtualizacao +
             QStringLiteral("-\"TABDEF\" pelo \"ATUALIZADOR AUTOMÁTICO\" ou pela internet no site "
                            "\"www.exemplo.net\" - \"Downloads\".")},
        {"1: no dataset name, no closing quote", banco(QStringLiteral("Field 'COD_EMP NOT FOUND")),
         Caixa::Erro,
         QStringLiteral("O Campo \"COD_EMP NOT FOUND\" não foi encontrado na tabela !! \r") + kFimEstrutura +
             kCasoAtualizacao +
             QStringLiteral("-\"TABDEF\" pelo \"ATUALIZADOR AUTOMÁTICO\" ou pela internet no site "
                            "\"www.exemplo.net\" - \"Downloads\".")},
        {"1 wins over 2",
         banco(QStringLiteral("qr: Field 'VALOR' not found; Field 'VALOR' is not of the expected type")),
         Caixa::Erro,
         QStringLiteral("O Campo \"VALOR\" não foi encontrado na tabela qr!! \r") + kFimEstrutura +
             kCasoAtualizacao +
             QStringLiteral("-\"TABDEF\" pelo \"ATUALIZADOR AUTOMÁTICO\" ou pela internet no site "
                            "\"www.exemplo.net\" - \"Downloads\".")},
        {"2: changed type",
         banco(QStringLiteral("sqlAUX: Type mismatch for field 'X', Field 'X' is not of the "
                              "expected type")),
         Caixa::Erro,
         QStringLiteral(
             "O Tipo do Campo \"X\" foi modificado !!  \rAtualize a estrutura dos arquivos!!!\rEntre "
             "no \"Módulo Principal\"- Menu \"Utilitarios\"-\"Correção da Base de Dados\" - "
             "\"Correção da Estrutura\"!!!\r\r") +
             kCasoAtualizacao +
             QStringLiteral(" pela internet no site \"www.exemplo.net\" - \"Downloads\".")},
        {"3", banco(QStringLiteral("Key violation")), Caixa::Informacao,
         QStringLiteral("Não foi possível inserir este Registro. Violação de Chave!!")},
        {"4", banco(QStringLiteral("Master has detail records. Cannot delete or modify.")), Caixa::Informacao,
         QStringLiteral("Não é possivel deletar este registro.\rEstá sendo utilizado em outro(s) cadastro(s)."
                        "\r\rVerifique e tente novamente...")},
        {"5", banco(QStringLiteral("'31/02/2024' is not a valid date")), Caixa::Informacao,
         QStringLiteral("Data inválida, favor redigitá-la.")},
        {"6", banco(QStringLiteral("Field 'CHAVE_KVR_IMG' must have a value")), Caixa::Informacao,
         QStringLiteral("O Campo 'CHAVE_KVR_IMG' deve ser preenchido!!")},
        {"6 with the words at the start", banco(QStringLiteral("must have a value")), Caixa::Informacao,
         QStringLiteral("O Campo  deve ser preenchido!!")},
        {"7", banco(QStringLiteral("Record locked by another user.")), Caixa::Informacao,
         QStringLiteral(
             "Acesso ao registro foi negado.\r\rO mesmo esta em uso por outro usuário.\r\rVerifique, "
             "ou tente mais tarde.")},
        {"8", banco(QStringLiteral("Record/Key deleted")), Caixa::Informacao,
         QStringLiteral("Este registro foi excluído por outro usuário!!")},
        {"9", banco(QStringLiteral("Field value required. Field: NOME_CONTRIBUINTE_QUE_PASSA_DO_LIMITE")),
         Caixa::Informacao,
         QStringLiteral("O Campo NOME_CONTRIBUINTE_QUE_PASSA_DO_LIMITE deve ser preenchido!!")},
        {"9 without Field:", banco(QStringLiteral("Field value required")), Caixa::Informacao,
         QStringLiteral("O Campo value required deve ser preenchido!!")},
        {"10", banco(QStringLiteral("Cannot perform this operation on a closed dataset")), Caixa::Informacao,
         QStringLiteral("Não se pode executar esta operação com o dataset fechado !!!")},
        {"10 is exact: a named dataset's text shows itself",
         banco(QStringLiteral("CdsLog: Cannot perform this operation on a closed dataset")),
         Caixa::Informacao, QStringLiteral("CdsLog: Cannot perform this operation on a closed dataset")},
        {"11", banco(QStringLiteral("There is no default printer currently selected")), Caixa::Informacao,
         QStringLiteral("ATENÇÃO! Não existe impressora instala ou definida como padrão.")},
        {"12", banco(QStringLiteral("Table does not exist. File: C:\\DADOS\\LOG.DB")), Caixa::Informacao,
         QStringLiteral("O Arquivo não existe. -> C:\\DADOS\\LOG.DB")},
        {"13", banco(QStringLiteral("cdsFT_IMAGENS: Dataset not in edit or insert mode")), Caixa::Informacao,
         QStringLiteral("O Arquivo não está em modo edição ou inserção!!")},
        {"14", banco(QStringLiteral("Cannot focus a disabled or invisible window")), Caixa::Informacao,
         QStringLiteral("Não é possível focar uma janela invisível ou inexistente!!")},
        {"15", banco(QStringLiteral("Cannot perform this operation on an empty dataset")), Caixa::Informacao,
         QStringLiteral("Operação inválida em uma tabela vazia!!")},
        {"16", banco(QStringLiteral("Circular datalinks are not allowed")), Caixa::Informacao,
         QStringLiteral("Ocorreu um Circular Datalink!!")},
        {"17", banco(QStringLiteral("'1,2,3' is not a valid floating point value")), Caixa::Informacao,
         QStringLiteral("Número inválido favor redigitá-lo!")},
        {"18", banco(QStringLiteral("Key violation.")), Caixa::Informacao,
         QStringLiteral("Violação de chave primária! Código já existe! Verifique! \rKey violation.")},
        {"19", banco(QStringLiteral("Invalid input value.  Use escape key to abandon changes")),
         Caixa::Informacao,
         QStringLiteral("Conteúdo do campo informado Inválido!! Após [Ok], Pressione [Esc] para retornar o "
                        "conteúdo anterior")},
        {"20",
         banco(
             QStringLiteral("5 is not a valid value for field 'PercConsumo'. The allowed range is 0 to 100")),
         Caixa::Informacao,
         QStringLiteral(
             "O Valor Informado de: <5%> é Inválido!!  O Valor do Campo  <Percentual de Consumo>  deve "
             "estar entre  <0>  e  <100%>")},
        {"20, the other named field",
         banco(
             QStringLiteral("-1 is not a valid value for field 'PercPerda'. The allowed range is 0 to 50\n")),
         Caixa::Informacao,
         QStringLiteral(
             "O Valor Informado de: <-1%> é Inválido!!  O Valor do Campo  <Percentual da Perda>  deve "
             "estar entre  <0>  e  <50%>")},
        {"20, any other field",
         banco(QStringLiteral("7 is not a valid value for field 'QTD'. The allowed range is 1 to 5")),
         Caixa::Informacao,
         QStringLiteral(
             "O Valor Informado de: <7%> é Inválido!!  O Valor do Campo  <QTD>  deve estar entre  <1>  "
             "e  <5%>")},
        {"21", banco(QStringLiteral("Unable to complete network request to host \"srv\".")), Caixa::Erro,
         QStringLiteral("Perda de Conexão. Erro : Unable to complete network request to host \"srv\".\rTente "
                        "Novamente !!!\r\r") +
             kRepresentante},
        {"22",
         banco(QStringLiteral("unsupported on-disk structure for file X.FDB; found 12.0, support 11.2")),
         Caixa::Erro,
         QStringLiteral(
             "A Estrutura do Arquivo do Banco de Dados não é suportada pelo Firebird instalado na "
             "máquina local.\rVerifique se a versão do Firebird é mais antiga que a do Arquivo de Banco "
             "de Dados.\r") +
             kRepresentante},
        {"23", banco(QStringLiteral("Invalid data packet: premature end")), Caixa::Informacao,
         QStringLiteral("Invalid data packet: premature end")},
        {"24", banco(QString()), Caixa::Nenhuma, {}},
    };
}

// Conversion errors quote the bad value and name the target type, with integer as the default and
// date when asked. Missing tables and columns are detected from any exception's text. ErroTexto
// and unknown exceptions get the generic prefix, and a non-standard exception such as the int 42
// leaves the error part empty.
std::vector<Linha> casosOutros() {
    // Shared by the FbError::client row and the runtime_error row, which shows that the
    // unknown-table match ignores both the exception's type and the letter case ("table UNKNOWN").
    const QString tabela =
        QStringLiteral("A Tabela \"FT_IMAGENS\" não foi encontrada no banco de dados !! \r") + kFimEstrutura +
        kCasoAtualizacao +
        QStringLiteral(
            "-\"TABDEF\" pelo atualizador automático ou pela internet no site \"www.exemplo.net\" - "
            "\"Downloads\". ");
    return {
        {"conversion", std::make_exception_ptr(ErroConversao(QStringLiteral("XX"))), Caixa::Mensagem,
         QStringLiteral("Data ou Número Inválido.\r Verifique se os dados digitados estão dentro da faixa "
                        "permitida! O seguinte Erro Ocorreu:'XX' is not a valid integer value")},
        {"conversion of a date",
         std::make_exception_ptr(ErroConversao(QStringLiteral("x"), ErroConversao::Tipo::Data)),
         Caixa::Mensagem,
         QStringLiteral("Data ou Número Inválido.\r Verifique se os dados digitados estão dentro da faixa "
                        "permitida! O seguinte Erro Ocorreu:'x' is not a valid date")},
        {"a server message naming an unknown table",
         std::make_exception_ptr(FbError::client(QStringLiteral(
             "Dynamic SQL Error\nSQL error code = -204\nTable unknown\nFT_IMAGENS\nAt line 1, column 15"))),
         Caixa::Erro, tabela},
        {"the table's name at the end, in another case",
         outro("Dynamic SQL Error\nsql error code = -204\ntable UNKNOWN\nFT_IMAGENS"), Caixa::Erro, tabela},
        {"a column",
         outro("Dynamic SQL Error\nSQL error code = -206\nColumn unknown\nCOMPACTA_IMG\nAt line 1, column 8"),
         Caixa::Erro,
         QStringLiteral("O Campo \"COMPACTA_IMG\" não foi encontrado na tabela !! \r") + kFimEstrutura +
             kCasoAtualizacao +
             QStringLiteral(
                 "-\"TABDEF\" através do módulo \"atualizador automático via internet\" ou pelo site "
                 "\"www.exemplo.net\" - \"Downloads\".")},
        {"our own text",
         std::make_exception_ptr(ErroTexto(QStringLiteral("Não é possível criar o diretório: X"))),
         Caixa::Mensagem,
         QStringLiteral("O seguinte erro ocorreu.\rErro:Não é possível criar o diretório: X")},
        {"any other, empty", outro(""), Caixa::Mensagem, QStringLiteral("O seguinte erro ocorreu.\rErro:")},
        {"not even a standard exception", std::make_exception_ptr(42), Caixa::Mensagem,
         QStringLiteral("O seguinte erro ocorreu.\rErro:")},
    };
}

// A new RecordingDialogs and a new handler are built for each row, so no shown dialog or reconnect
// count carries over from one case to the next.
void confere(const std::vector<Linha>& casos) {
    for (const Linha& caso : casos) {
        testsupport::RecordingDialogs dialogos;
        // Answering Ok to everything lets any dialog return at once instead of waiting for input.
        dialogos.answerAnyWith(platform::DialogButton::Ok);
        int reconexoes = 0;
        // The handler is a temporary built with the dialogs, maker data, title and a callback that
        // counts reconnections; trata receives the stored exception.
        ErrosAplicacao(dialogos, kFabricante, kTitulo, [&] { ++reconexoes; }).trata(caso.erro);
        // Placed after the call, so it labels only the expectations that follow, which is where
        // any failure is reported.
        SCOPED_TRACE(caso.nome);
        // For a row expecting no dialog, the reconnect check below is skipped as well.
        if (caso.caixa == Caixa::Nenhuma) {
            EXPECT_TRUE(dialogos.shown().empty());
            continue;
        }
        // Being an ASSERT, a failure leaves confere entirely, so later rows of that table are not
        // run and front() is never read on an empty list.
        ASSERT_EQ(dialogos.shown().size(), 1u);
        const platform::DialogRequest& mostrado = dialogos.shown().front();
        EXPECT_EQ(mostrado.text, caso.texto);
        // Every dialog in every case offers only the Ok button.
        EXPECT_EQ(mostrado.buttons, platform::only(platform::DialogButton::Ok));
        // The default branch covers Mensagem; the caption is checked only for simple message
        // boxes.
        switch (caso.caixa) {
        case Caixa::Erro:
            EXPECT_EQ(mostrado.kind, DialogKind::StandardDialog);
            EXPECT_EQ(mostrado.icon, DialogIcon::Error);
            break;
        case Caixa::Informacao:
            EXPECT_EQ(mostrado.kind, DialogKind::StandardDialog);
            EXPECT_EQ(mostrado.icon, DialogIcon::Information);
            break;
        default:
            EXPECT_EQ(mostrado.kind, DialogKind::SimpleMessageBox);
            EXPECT_EQ(mostrado.caption, kTitulo);
            break;
        }
        // Only a lost connection reopens it, after its dialog.
        EXPECT_EQ(reconexoes, caso.texto.startsWith(QStringLiteral("Perda de Conexão")) ? 1 : 0);
    }
}

} // namespace

// Runs the Firebird status-code table through the full handler.
TEST(ErrosAplicacao, FirebirdErrorsShowTheTextOfTheirStatusCode) {
    confere(casosFirebird());
}

// Called on its own, MostraErroFirebird shows nothing for a code without its own text, so the
// generic fallback seen in casosFirebird comes from trata. Because shown() accumulates across both
// calls, a size of 1 proves the first call added nothing.
TEST(ErrosAplicacao, MostraErroFirebirdShowsNothingForACodeWithoutText) {
    testsupport::RecordingDialogs dialogos;
    dialogos.answerAnyWith(platform::DialogButton::Ok);
    MostraErroFirebird(dialogos, kFabricante, kTitulo, FbError({335544752}, QStringLiteral("x")));
    EXPECT_TRUE(dialogos.shown().empty());
    MostraErroFirebird(dialogos, kFabricante, kTitulo, FbError({335544665}, QStringLiteral("x")));
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_EQ(dialogos.shown().front().text,
              QStringLiteral("Chave Primária já existente. Regitro não pode ser duplicado"));
}

// Runs the dataset-error table, whose order of rows mirrors the order of the handler's word
// checks.
TEST(ErrosAplicacao, DatasetErrorsAreToldByTheirWordsInOrder) {
    confere(casosBanco());
}

// Runs the conversion, unknown-table, unknown-column, own-text and catch-all cases.
TEST(ErrosAplicacao, ConversionAndAnyOtherErrors) {
    confere(casosOutros());
}

// Points the program folder at an empty temporary directory before Tdm is built, so Tdm finds no
// settings file at first.
TEST(ErrosAplicacao, TheMakersAddressesComeFromTheSettingsFileWithDefaults) {
    testsupport::TempDir pasta;
    platform::setProgramFolder(pasta.path());
    testsupport::RecordingDialogs dialogos;
    dialogos.answerAnyWith(platform::DialogButton::Ok);
    // Built before the ini file exists, so the first two calls must use the built-in site and
    // email.
    Tdm tdm(dialogos);
    // The missing-field text ends with the site, and the corruption code's text ends with the
    // support email; together they expose both settings.
    const auto campo = banco(QStringLiteral("cdsAux: Field 'COD_EMP' not found"));
    const auto corrompido = firebird(335544404);

    // The first argument is passed as nullptr; only the exception decides the dialog.
    tdm.AppException(nullptr, campo);
    tdm.AppException(nullptr, corrompido);
    // The file is named after the program title and sits in the program folder set above.
    QFile ini(pasta.file(QStringLiteral("CargaAnexos.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // CRLF lines, an unrelated key, a site padded with spaces and an empty support email; the
    // checks below show that the site is trimmed and that an empty email keeps the default.
    ini.write("[KVR]\r\nEXTIMG=jpg\r\nSiteFabricante= www.outro.com \r\nEMAILSUPORTE=\r\n");
    ini.close();
    // These calls come after the file was written on the same Tdm, so they show the settings are
    // read again rather than cached at construction.
    tdm.AppException(nullptr, campo);
    tdm.AppException(nullptr, corrompido);

    // Four dialogs, one per AppException call, in call order.
    ASSERT_EQ(dialogos.shown().size(), 4u);
    // Before the file exists, both texts end with the built-in defaults.
    EXPECT_TRUE(dialogos.texts()[0].endsWith(QStringLiteral("\"www.tarvesco.com.br\" - \"Downloads\".")));
    EXPECT_TRUE(dialogos.texts()[1].endsWith(QStringLiteral("ou email suporte@tarvesco.com.br")));
    // After the file is written, the trimmed site from the file replaces the default, while the
    // empty email still falls back to the default.
    EXPECT_TRUE(dialogos.texts()[2].endsWith(QStringLiteral("\"www.outro.com\" - \"Downloads\".")));
    EXPECT_TRUE(dialogos.texts()[3].endsWith(QStringLiteral("ou email suporte@tarvesco.com.br")));
    // Restores the program folder so later tests do not see the temporary directory.
    platform::resetProgramFolder();
}
