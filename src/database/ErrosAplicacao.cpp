/*
 * Turns an exception from the database or data layers into a Portuguese dialog.
 * ErrosAplicacao::trata rethrows the stored exception and dispatches by type: Firebird errors
 * whose code is in the fixed status table go to MostraErroFirebird; client-side Firebird errors
 * and unknown codes go to trataOutro; dataset errors go to trataBanco, which matches English
 * phrases in the text. The position helpers count from 1 and return 0 when a word is absent, and
 * the parsers cut names out of the messages at fixed offsets from those phrases. The three
 * presenters mensagem, erro and informacao decide how the text is shown.
 */
#include "ErrosAplicacao.h"

#include "funcoes.h"

#include "platform/datasets/DatabaseError.h"

#include <array>

namespace {

using platform::DialogIcon;
using platform::DialogKind;

// Lines inside the dialog texts are broken with a bare carriage return, the same separator the
// status-code texts below use; kDoisCr leaves a blank line between paragraphs.
const QString kCr = QStringLiteral("\r");
const QString kDoisCr = QStringLiteral("\r\r");
const QString kAspas = QStringLiteral("\"");

// The structure warnings in trataBanco and trataOutro are built from these fixed sentences,
// followed by conselho's advice.
const QString kEstrutura = QStringLiteral("Atualize a estrutura dos arquivos!!!");
const QString kComoAtualizar =
    QStringLiteral("Como: \"Módulo Principal\"- Menu \"Utilitarios\"-\"Atualização da Base de Dados\" !!!");
const QString kComoCorrigir =
    QStringLiteral("Entre no \"Módulo Principal\"- Menu \"Utilitarios\"-\"Correção da "
                   "Base de Dados\" - \"Correção da Estrutura\"!!!");
const QString kRepresentante = QStringLiteral(
    "Caso o Erro persista contacte o administrador da rede ou entre em contato com o seu Representante.");

// The closing advice, in its four wordings, around the maker's web address.
QString conselho(int qual, const QString& site) {
    const QString inicio =
        QStringLiteral("Caso a atualização não resolver o problema, atualize a \"Definição das "
                       "tabelas\"");
    const QString fim = kAspas + site + kAspas + QStringLiteral(" - \"Downloads\".");
    // Values 1 and 2 come from trataBanco's missing-field and changed-type branches, and 3 and 4
    // from trataOutro's unknown table and column. Value 4, and any other value, takes the default
    // wording. Every wording ends with the site in double quotes and the downloads menu name; only
    // case 3 adds a trailing space.
    switch (qual) {
    case 1:
        return inicio +
               QStringLiteral("-\"TABDEF\" pelo \"ATUALIZADOR AUTOMÁTICO\" ou pela internet no site ") + fim;
    case 2:
        return inicio + QStringLiteral(" pela internet no site ") + fim;
    case 3:
        return inicio + QStringLiteral("-\"TABDEF\" pelo atualizador automático ou pela internet no site ") +
               fim + QStringLiteral(" ");
    default:
        return inicio +
               QStringLiteral("-\"TABDEF\" através do módulo \"atualizador automático via internet\" ou pelo "
                              "site ") +
               fim;
    }
}

// Positions as the messages count them: from 1, 0 when absent.
qsizetype posicao(const QString& palavra, const QString& texto, qsizetype aPartirDe = 1) {
    // indexOf counts from 0 and gives -1 when the word is absent, so adding 1 maps both results
    // into this convention. For example, "Field" at index 8 gives 9, and absence gives 0.
    // aPartirDe 1 searches from the start.
    return texto.indexOf(palavra, aPartirDe - 1) + 1;
}

// count characters from position inicio (from 1); nothing when the count
// is not positive or the start lies past the end.
QString copia(const QString& texto, qsizetype inicio, qsizetype quantos) {
    // A start below 1 is raised to 1 without shortening the count, so copia(t, -5, 3) still
    // returns the first three characters.
    if (inicio < 1) {
        inicio = 1;
    }
    // Counts are computed by subtracting positions, and they go zero or negative when a word is
    // missing. Returning empty here keeps QString::mid from reading a negative count as "to the
    // end".
    if (quantos <= 0 || inicio > texto.size()) {
        return {};
    }
    return texto.mid(inicio - 1, quantos);
}

QString copiaAteOFim(const QString& texto, qsizetype inicio) {
    return copia(texto, inicio, texto.size());
}

// Leading and trailing blanks and control characters removed.
QString apara(const QString& texto) {
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    // Every code unit up to U+0020 counts as blank, so tabs, CR and LF are trimmed along with
    // spaces; an all-blank text gives an empty string.
    while (inicio < fim && texto.at(inicio).unicode() <= u' ') {
        ++inicio;
    }
    while (fim > inicio && texto.at(fim - 1).unicode() <= u' ') {
        --fim;
    }
    return texto.mid(inicio, fim - inicio);
}

// From position inicio up to the next delimiter or the end of the text.
QString ateODelimitador(const QString& texto, qsizetype inicio, QChar delimitador) {
    const QString resto = copiaAteOFim(texto, inicio);
    const qsizetype fim = resto.indexOf(delimitador);
    return fim < 0 ? resto : resto.left(fim);
}

// The dataset layer words a missing or changed field as "<dataset>: Field
// '<name>' ...".
QString nomeDataset(const QString& texto) {
    // Takes everything before ": Field". For "Clientes: Field 'NOME' not found", "Field" sits at
    // position 11, so the count is 8 and the result is "Clientes".
    return copia(texto, 1, posicao(QStringLiteral("Field"), texto) - 3);
}

QString nomeCampo(const QString& texto) {
    // Adding 7 skips "Field", the space and the opening quote. In the example above the name
    // starts at 18 and stops at the closing quote, giving "NOME".
    return ateODelimitador(texto, posicao(QStringLiteral("Field"), texto) + 7, QLatin1Char('\''));
}

// "<value> is not a valid value for field '<field>'. The allowed range is
// <min> to <max>".
QString mensagemFaixa(const QString& texto) {
    // The offsets follow the wording. The field name starts 32 after p1 (the 30-character phrase,
    // a space and a quote) and ends 3 before p2 (quote, period, space). The minimum starts 20
    // after p2, and "to" is sought only after p2. For "5 is not a valid value for field
    // 'PercPerda'. The allowed range is 0 to 100": p1 is 3, p2 is 47, campo is "PercPerda", and
    // the pieces trim to 5, 0 and 100.
    const qsizetype p1 = posicao(QStringLiteral("is not a valid value for field"), texto);
    const qsizetype p2 = posicao(QStringLiteral("The allowed range is"), texto);
    const qsizetype p3 = posicao(QStringLiteral("to"), texto, p2 + 1);
    const QString valor = copia(texto, 1, p1 - 1);
    QString campo = copia(texto, p1 + 32, p2 - p1 - 35);
    const QString minimo = copia(texto, p2 + 20, p3 - (p2 + 20));
    const QString maximo = copiaAteOFim(texto, p3 + 2);
    // Only these two field names are replaced by readable labels; any other field name appears as
    // it is.
    if (campo == QStringLiteral("PercConsumo")) {
        campo = QStringLiteral("Percentual de Consumo");
    } else if (campo == QStringLiteral("PercPerda")) {
        campo = QStringLiteral("Percentual da Perda");
    }
    return QStringLiteral("O Valor Informado de: <") + apara(valor) +
           QStringLiteral("%> é Inválido!!  O Valor do Campo  <") + apara(campo) +
           QStringLiteral(">  deve estar entre  <") + apara(minimo) + QStringLiteral(">  e  <") +
           apara(maximo) + QStringLiteral("%>");
}

// What MostraErroFirebird appends to a code's fixed text: nothing, the error's own message, or the
// maker's support e-mail.
enum class Complemento { Nenhum, Mensagem, Email };

struct TextoCodigo {
    qint64 codigo;
    const char16_t* texto;
    Complemento complemento;
};

// 25 distinct status codes, each with its text. Lookups scan the array in order.
const std::array<TextoCodigo, 25> kCodigos = {{
    {335544321, u"Expressão numérica inválida ou string truncada. Contate Suporte", Complemento::Nenhum},
    {335544324, u"Endereço inválido para o Banco de dados. Conexão não está Ativa", Complemento::Mensagem},
    {335544346, u"Tabelas de Sistema Corrompidas", Complemento::Nenhum},
    {335544363, u"Operação inválida. Transação inválida ou Nula. Reinicie o Computador ",
     Complemento::Nenhum},
    {335544375,
     u"O Serviço do Firebird está desligado.\rCausas prováveis:\r(*) O Firebird Server não foi instalado\r"
     u"(*) O Firebird Server foi desinstalado do Servidor\r(*) O Serviço do Firebird Server não está sendo "
     u"ativado na inicalização do Windows\rdigite CTRL+ALT+DEL Verifique se o serviço Firebird Server está "
     u"ativo",
     Complemento::Nenhum},
    {335544402, u"Internal ERROR. ", Complemento::Mensagem},
    {335544404,
     u"Foi detecado corrupção no Banco de Dados.\r Anote o módulo que está operando e contate Tarvesco\rou "
     u"email ",
     Complemento::Email},
    {335544415, u"Internal ERROR. ", Complemento::Mensagem},
    {335544451,
     u"A atualização atual conflita com outro processo na rede\rO Registro pode estar sendo atualizado por "
     u"outro "
     u"Usuário",
     Complemento::Nenhum},
    {335544466,
     u"Este registro não pode ser excluído porque\rExistem outros que dependem dele e que não foram "
     u"excluídos",
     Complemento::Nenhum},
    {335544472, u"Você não tem Acesso ao Banco de Dados. Erro de Acesso, contate o Administrador",
     Complemento::Mensagem},
    {335544517, u"Exceção encontrata no banco de dados. ", Complemento::Mensagem},
    {335544531, u"Voce não pode entrar com um Registro NULO.", Complemento::Nenhum},
    {335544665, u"Chave Primária já existente. Regitro não pode ser duplicado", Complemento::Nenhum},
    {335544676, u"Falta de Memória no Servidor Firebird", Complemento::Nenhum},
    {335544706, u"O Nome do Servidor não foi Encontrado ", Complemento::Mensagem},
    {335544721, u"O servidor de rede selecionado no Ravelmo não foi encontrado ", Complemento::Mensagem},
    {335544722, u"Erro na Conexão de Rede Local ", Complemento::Mensagem},
    {335544726, u"Erro Lendo dados da Conexão. Contate o Adminstrador da Rede", Complemento::Nenhum},
    {335544741,
     u"Base de Dados está fora do ar. Favor entrar\rem contato com o responsável pela rede na \rlocalidade "
     u"selecionada ou tente mais tarde.",
     Complemento::Nenhum},
    {335544751, u"O Protocolo de Rede informado na Conexão com o servidor Firebird é Inválido",
     Complemento::Nenhum},
    {335544753, u"Usuário Já Existente no Firebird", Complemento::Nenhum},
    {335544754, u"Erro Adicionando Usuário", Complemento::Nenhum},
    {335544755, u"Erro Modificando dados do Usuário", Complemento::Nenhum},
    {335544756, u"Erro deletando Usuário do Servidor Firebird", Complemento::Nenhum},
}};

} // namespace

bool TemTextoFirebird(qint64 codigo) {
    for (const TextoCodigo& c : kCodigos) {
        if (c.codigo == codigo) {
            return true;
        }
    }
    return false;
}

void MostraErroFirebird(platform::Dialogs& dialogos, const DadosFabricante& fabricante,
                        const QString& tituloAplicacao, const platform::fb::FbError& E) {
    // The first entry with a matching code is used and the function returns at once, so at most
    // one box is shown.
    for (const TextoCodigo& c : kCodigos) {
        if (c.codigo != E.code()) {
            continue;
        }
        QString texto = QString::fromUtf16(c.texto);
        if (c.complemento == Complemento::Mensagem) {
            texto += E.message();
        } else if (c.complemento == Complemento::Email) {
            texto += fabricante.emailSuporte;
        }
        dialogos.inform(DialogKind::SimpleMessageBox, tituloAplicacao, texto, DialogIcon::None);
        return;
    }
}

// Holds its own DadosFabricante and title but only a reference to the dialogs, which must outlive
// the handler. An empty reconecta is allowed.
ErrosAplicacao::ErrosAplicacao(platform::Dialogs& dialogos, DadosFabricante fabricante,
                               QString tituloAplicacao, Reconecta reconecta)
    : m_dialogos(dialogos), m_fabricante(std::move(fabricante)), m_titulo(std::move(tituloAplicacao)),
      m_reconecta(std::move(reconecta)) {}

void ErrosAplicacao::trata(const std::exception_ptr& erro) {
    try {
        // Rethrowing the stored exception lets ordinary catch clauses sort it by type. The clauses
        // are tried top to bottom, so std::exception and the catch-all must stay after the
        // specific types, or they would take those errors instead.
        std::rethrow_exception(erro);
    } catch (const platform::fb::FbError& e) {
        // A problem found on this side of the wire carries no status code:
        // it is the access layer's error, told by its words like any other.
        // Our access layer raises the server's own errors too, which the
        // status table does not name (an unknown table or column among
        // them): those are read by their words as well, so the operator is
        // told what happened instead of seeing nothing.
        if (e.isClientError() || !TemTextoFirebird(e.code())) {
            trataOutro(e.message());
        } else {
            MostraErroFirebird(m_dialogos, m_fabricante, m_titulo, e);
        }
    } catch (const platform::data::DatabaseError& e) {
        // Dataset and field errors carry no code and are recognized only by their English wording.
        trataBanco(e.message());
    } catch (const ErroConversao& e) {
        // The conversion error's own text follows "Ocorreu:" directly, with no separator.
        mensagem(
            QStringLiteral("Data ou Número Inválido.") + kCr +
            QStringLiteral(" Verifique se os dados digitados estão dentro da faixa permitida! O seguinte "
                           "Erro Ocorreu:") +
            e.mensagem());
    } catch (const ErroTexto& e) {
        trataOutro(e.mensagem());
    } catch (const std::exception& e) {
        trataOutro(QString::fromUtf8(e.what()));
    } catch (...) {
        // An exception of unknown type reaches trataOutro with empty text, so the generic message
        // ends right after "Erro:".
        trataOutro(QString());
    }
}

void ErrosAplicacao::trataBanco(const QString& texto) {
    // The branches are tried in order, and only the first match shows anything. The two field
    // tests need "Field" in exactly that case but match their other words in any case; every later
    // phrase must match its case. The exact test for "Key violation" comes before the broader
    // contains test below, so the bare phrase gets the short message, while longer texts
    // containing it get the full text appended.
    const QString maiusculo = texto.toUpper();
    const bool temField = texto.contains(QStringLiteral("Field"));
    const auto contem = [&](const char16_t* palavra) {
        return texto.contains(QString::fromUtf16(palavra));
    };
    const auto e = [&](const char16_t* palavra) {
        return texto == QString::fromUtf16(palavra);
    };

    // For "Clientes: Field 'NOME' not found", the message names field NOME in table Clientes,
    // followed by the update instructions.
    if (temField && maiusculo.contains(QStringLiteral("NOT FOUND"))) {
        erro(QStringLiteral("O Campo \"") + nomeCampo(texto) +
             QStringLiteral("\" não foi encontrado na tabela ") + nomeDataset(texto) + QStringLiteral("!! ") +
             kCr + kEstrutura + kCr + kComoAtualizar + kDoisCr + conselho(1, m_fabricante.site));
    } else if (temField && maiusculo.contains(QStringLiteral("IS NOT OF THE EXPECTED TYPE"))) {
        erro(QStringLiteral("O Tipo do Campo \"") + nomeCampo(texto) +
             QStringLiteral("\" foi modificado !!  ") + kCr + kEstrutura + kCr + kComoCorrigir + kDoisCr +
             conselho(2, m_fabricante.site));
    } else if (e(u"Key violation")) {
        informacao(QStringLiteral("Não foi possível inserir este Registro. Violação de Chave!!"));
    } else if (e(u"Master has detail records. Cannot delete or modify.")) {
        informacao(QStringLiteral("Não é possivel deletar este registro.") + kCr +
                   QStringLiteral("Está sendo utilizado em outro(s) cadastro(s).") + kDoisCr +
                   QStringLiteral("Verifique e tente novamente..."));
    } else if (contem(u"a valid date")) {
        informacao(QStringLiteral("Data inválida, favor redigitá-la."));
    } else if (contem(u"must have a value")) {
        // Expects the text to start with "Field ". For "Field 'CODIGO' must have a value", p is
        // 16, and copying p - 8 = 8 characters from position 7 keeps "'CODIGO'" with its quotes.
        const qsizetype p = posicao(QStringLiteral("must have a value"), texto);
        informacao(QStringLiteral("O Campo ") + copia(texto, 7, p - 8) +
                   QStringLiteral(" deve ser preenchido!!"));
    } else if (contem(u"Record locked by another user")) {
        informacao(QStringLiteral("Acesso ao registro foi negado.") + kDoisCr +
                   QStringLiteral("O mesmo esta em uso por outro usuário.") + kDoisCr +
                   QStringLiteral("Verifique, ou tente mais tarde."));
    } else if (e(u"Record/Key deleted")) {
        informacao(QStringLiteral("Este registro foi excluído por outro usuário!!"));
    } else if (contem(u"Field value required")) {
        const qsizetype p = posicao(QStringLiteral("Field:"), texto);
        informacao(QStringLiteral("O Campo ") + copia(texto, p + 7, p + 27) +
                   QStringLiteral(" deve ser preenchido!!"));
    } else if (e(u"Cannot perform this operation on a closed dataset")) {
        informacao(QStringLiteral("Não se pode executar esta operação com o dataset fechado !!!"));
    } else if (contem(u"There is no default printer currently selected")) {
        informacao(QStringLiteral("ATENÇÃO! Não existe impressora instala ou definida como padrão."));
    } else if (contem(u"Table does not exist")) {
        informacao(QStringLiteral("O Arquivo não existe. -> ") +
                   copiaAteOFim(texto, posicao(QStringLiteral("File:"), texto) + 6));
    } else if (contem(u"Dataset not in edit or insert mode")) {
        informacao(QStringLiteral("O Arquivo não está em modo edição ou inserção!!"));
    } else if (contem(u"Cannot focus a disable")) {
        informacao(QStringLiteral("Não é possível focar uma janela invisível ou inexistente!!"));
    } else if (contem(u"empty dataset")) {
        informacao(QStringLiteral("Operação inválida em uma tabela vazia!!"));
    } else if (contem(u"Circular datalinks are not")) {
        informacao(QStringLiteral("Ocorreu um Circular Datalink!!"));
    } else if (contem(u"is not a valid floating point")) {
        informacao(QStringLiteral("Número inválido favor redigitá-lo!"));
    } else if (contem(u"Key violation")) {
        informacao(QStringLiteral("Violação de chave primária! Código já existe! Verifique! ") + kCr + texto);
    } else if (contem(u"Invalid input value.")) {
        informacao(QStringLiteral("Conteúdo do campo informado Inválido!! Após [Ok], Pressione [Esc] para "
                                  "retornar o conteúdo anterior"));
    } else if (contem(u"is not a valid value for field")) {
        informacao(mensagemFaixa(texto));
    } else if (maiusculo.contains(QStringLiteral("UNABLE TO COMPLETE"))) {
        // The dialog comes before the reconnection, so it is shown even when m_reconecta raises.
        // With no callable set, nothing is reopened.
        erro(QStringLiteral("Perda de Conexão. Erro : ") + texto + kCr +
             QStringLiteral("Tente Novamente !!!") + kDoisCr + kRepresentante);
        if (m_reconecta) {
            m_reconecta();
        }
    } else if (maiusculo.contains(QStringLiteral("UNSUPPORTED ON-DISK STRUCTURE"))) {
        erro(QStringLiteral(
                 "A Estrutura do Arquivo do Banco de Dados não é suportada pelo Firebird instalado na "
                 "máquina local.") +
             kCr +
             QStringLiteral(
                 "Verifique se a versão do Firebird é mais antiga que a do Arquivo de Banco de Dados.") +
             kCr + kRepresentante);
    } else if (!texto.isEmpty()) {
        // Unrecognized text is shown as it is; an empty text shows no dialog at all.
        informacao(texto);
    }
}

void ErrosAplicacao::trataOutro(const QString& texto) {
    const QString maiusculo = texto.toUpper();
    // Positions come from the upper-cased copy but are applied to the original text, so names keep
    // their case. Adding 14 skips the 13 characters of "TABLE UNKNOWN" and the line break after
    // them. For "Table unknown" with "CLIENTES" on the next line, the name read is CLIENTES,
    // stopping at the following line break or the end.
    const qsizetype tabela = posicao(QStringLiteral("TABLE UNKNOWN"), maiusculo);
    if (tabela > 0) {
        // The server's message puts the name on the line after the words.
        const QString nome = ateODelimitador(texto, tabela + 14, QLatin1Char('\n'));
        erro(QStringLiteral("A Tabela \"") + nome +
             QStringLiteral("\" não foi encontrada no banco de dados !! ") + kCr + kEstrutura + kCr +
             kComoAtualizar + kDoisCr + conselho(3, m_fabricante.site));
    } else if (maiusculo.contains(QStringLiteral("COLUMN UNKNOWN"))) {
        // The same reading for a column: adding 8 skips the 7 letters of "UNKNOWN" and the line
        // break.
        const QString nome =
            ateODelimitador(texto, posicao(QStringLiteral("UNKNOWN"), maiusculo) + 8, QLatin1Char('\n'));
        erro(QStringLiteral("O Campo \"") + nome + QStringLiteral("\" não foi encontrado na tabela !! ") +
             kCr + kEstrutura + kCr + kComoAtualizar + kDoisCr + conselho(4, m_fabricante.site));
    } else {
        // Anything else, including empty text, gets the generic message.
        mensagem(QStringLiteral("O seguinte erro ocorreu.") + kCr + QStringLiteral("Erro:") + texto);
    }
}

// The three presenters differ only in how the text is shown. mensagem uses the simple box
// captioned with the application title and no icon. erro and informacao use the standard dialog
// captioned "Erro" or "Informação", with the matching icon.
void ErrosAplicacao::mensagem(const QString& texto) {
    m_dialogos.inform(DialogKind::SimpleMessageBox, m_titulo, texto, DialogIcon::None);
}

void ErrosAplicacao::erro(const QString& texto) {
    m_dialogos.inform(DialogKind::StandardDialog, QStringLiteral("Erro"), texto, DialogIcon::Error);
}

void ErrosAplicacao::informacao(const QString& texto) {
    m_dialogos.inform(DialogKind::StandardDialog, QStringLiteral("Informação"), texto,
                      DialogIcon::Information);
}
