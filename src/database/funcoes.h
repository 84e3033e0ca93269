#pragma once

// The product's configuration resolvers: short codes turned into folders,
// connection strings, the client library and the port, read from the
// product's "kvr.ini" beside the executable at every call.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <stdexcept>

// An error raised with a text meant for the operator. The text is kept as
// it was built (accents included); what() gives it in UTF-8.
class ErroTexto : public std::runtime_error {
public:
    explicit ErroTexto(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    const QString& mensagem() const noexcept { return m_mensagem; }

private:
    QString m_mensagem;
};

// A folder that a code names did not exist and could not be created.
// The text is "Não é possível criar o diretório: " followed by the folder;
// the resolvers name it as the local disk does (their own "\" separators
// are "/" on a system whose separator is "/").
class ErroDiretorio : public ErroTexto {
public:
    explicit ErroDiretorio(const QString& pasta);
    const QString& pasta() const noexcept { return m_pasta; }

private:
    QString m_pasta;
};

// A text that should have been a whole number (or a date) was not: "'XX'
// is not a valid integer value" ("'XX' is not a valid date"), the words of
// the class library's own conversion error, so that the operator sees the
// same message as in the product.
class ErroConversao : public ErroTexto {
public:
    enum class Tipo { Inteiro, Data };
    explicit ErroConversao(const QString& texto, Tipo tipo = Tipo::Inteiro);
};

// The main resolver: reads section "KVR" of "kvr.ini". The code is
// compared upper-cased. Raises ErroDiretorio when a folder that the code
// names cannot be created, and ErroConversao when the year of a "DA" or
// "BA" code is not a whole number.
QString PegaCaminho(const QString& codigo);

// The archive database's resolver: reads section "KVR_ANEXO" of the same
// file, value by value falling back to "KVR". Raises ErroDiretorio like
// PegaCaminho.
QString PegaCaminhoArq(const QString& codigo);

// Why the resolvers answered with their defaults, for the error of a
// connection that failed: "Arquivo de configuração não encontrado: " or
// "Arquivo de configuração sem a seção [KVR]: " followed by the path of the
// kvr.ini that was looked for; empty when the file has that section. Both
// resolvers read the port and the client library only from [KVR], and the
// archive's section falls back to it, so [KVR] is the section that counts.
QString AvisoKvrIni();

// Where PosicionaForm places a form of that size, given the desktop work
// area (right and bottom edges one past the last pixel, as the system
// reports them) and the form's current top-left corner. Horizontal code 1
// puts the left edge at 0, 2 at half of the area's width less the form's
// (toward zero, without the area's offset), 3 against the area's right
// edge; any other code leaves the edge. The vertical code does the same
// with the top edge and the heights.
QPoint PosicaoForm(const QRect& areaTrabalho, const QSize& tamanhoForm, const QPoint& atual,
                   quint8 horizontal, quint8 vertical);
