#pragma once

#include "platform/Dialogs.h"
#include "workstation/Interrupcao.h"

#include <QString>

#include <functional>
#include <memory>

class PercursoCadeia;
class TArquivos;
class TDMArq;
class Tdm;
struct OperatorContext;

// The folder where the document Base64 runs write their files; the decode
// run writes into its subfolder "ret". The runs never create either.
inline const QString PastaBase64 = QStringLiteral("/var/tmp/CargaAnexos/Base64/");

// The two hidden document tools: the encode run writes every unmarked
// document and its Base64 text into the folder, replaces the stored content
// and the remark by that text and marks the row, committing row by row; the
// decode run writes, for every marked document, the stored text, the
// document it stands for and the decoded remark into "ret", changing
// nothing. Rows are walked one at a time. Any error ends a run and reaches
// the caller; the data module's own query text is put back either way.
class Base64Anexos {
public:
    // `contexto` gives the archive store its operator; `pasta` ends with a
    // separator.
    Base64Anexos(Tdm& dados, TDMArq& arquivos, const OperatorContext& contexto, platform::Dialogs& dialogos,
                 QString pasta);
    // Asked before every row; a stop ends the run there.
    void defineInterrupcao(Interrupcao interrupcao) { m_interrupcao = std::move(interrupcao); }

    void codifica();
    void decodifica();

private:
    // A step gets the walk on the current row, the row's file name without
    // its extension (folder, INDICE_DOC, "-", SEQ_DOC) and its extension.
    using Passo = std::function<void(PercursoCadeia&, const QString& nome, const QString& extensao)>;
    // Walks the documents that `selecao` picks, one at a time, through the
    // document chain, and puts the chain's own query text back.
    void percorre(const QString& selecao, const QString& pasta, const Passo& passo);
    std::unique_ptr<TArquivos> criaArquivos();

    Tdm& m_dm;
    TDMArq& m_dmArq;
    const OperatorContext& m_contexto;
    platform::Dialogs& m_dialogos;
    QString m_pasta;
    Interrupcao m_interrupcao;
};
