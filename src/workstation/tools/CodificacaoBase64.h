#pragma once

// Base64 text as the document tools write and read it: the alphabet of
// RFC 4648 ("A"-"Z", "a"-"z", "0"-"9", "+", "/"), "=" padding, and a CR LF
// after every 76th character written (the last one included when it
// completes a line), no other line break. Reading skips every character
// outside the alphabet and "=", so the line breaks do not matter.
//
// The coders keep their state between blocks, so a file coded block by
// block gives the same text as one coded whole, whatever the block size.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class CodificadorBase64 {
public:
    // Appends the text of the next bytes to `saida`.
    void codifica(QByteArrayView bytes, QByteArray& saida);
    // Appends the text of the last one or two bytes, padded with "=".
    void finaliza(QByteArray& saida);

private:
    void escreve(const char* quatro, QByteArray& saida);
    void escreveGrupo(unsigned char a, unsigned char b, unsigned char c, QByteArray& saida);

    unsigned char m_resto[2] = {0, 0};
    int m_quantosResto = 0;
    int m_coluna = 0; // characters on the current line
};

class DecodificadorBase64 {
public:
    // Appends the bytes of the next piece of text to `saida`.
    void decodifica(QByteArrayView texto, QByteArray& saida);
    // Appends the bytes of an unpadded last group of two or three characters.
    void finaliza(QByteArray& saida);

private:
    void esvazia(QByteArray& saida);

    unsigned char m_grupo[4] = {0, 0, 0, 0};
    int m_quantos = 0;
};

// The Base64 text of the whole file.
QString CodificaArquivoBase64(const QString& arquivo);
// Writes the Base64 text of `origem` into `destino` (created anew), block by
// block. Both files are closed however it ends; a failure throws.
void CodificaStreamBase64(const QString& origem, const QString& destino);
// Writes the bytes that the Base64 text of `origem` stands for into
// `destino` (created anew), block by block.
void DecodificaStreamBase64(const QString& origem, const QString& destino);
