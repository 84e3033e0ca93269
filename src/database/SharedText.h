#pragma once

// Small text routines shared by the whole program. A character is one
// UTF-16 code unit and a blank is the space (U+0020) alone: tabs, line
// breaks and other white space are ordinary characters here.

#include <QString>

// The text without any blank.
QString RemoveEspacos(const QString& texto);
// The text without its leading blanks.
QString RemoveEspacosEsq(const QString& texto);
// The text without its trailing blanks.
QString RemoveEspacosDir(const QString& texto);
// True when the text is empty or holds blanks only.
bool EstaEmBranco(const QString& texto);

// The last `quantidade` characters, or the whole text when it is not
// longer; 0 or less gives the empty text.
QString Direita(const QString& texto, int quantidade);
// `quantidade` blanks; 0 or less gives the empty text.
QString Espacos(int quantidade);
// The text padded with blanks on the left to `largura` characters, or its
// last `largura` characters when it is longer.
QString AlinhaDireita(const QString& texto, int largura);

// True when the text occurs in the list of the blank and the ASCII letters
// (in practice: a text of one such character). The empty text gives false.
bool EhLetra(const QString& caractere);
// True when the text occurs in "0123456789". The empty text gives false.
bool EhNumero(const QString& caractere);
// The text keeping only blanks and ASCII letters, in their order.
QString SoLetras(const QString& texto);

// The text as an SQL string literal: in single quotes, every single quote
// inside doubled.
QString LiteralSQL(const QString& texto);

// The text with the letters a to z in capitals and every other character
// as it was, as the product's upper-casing of extensions does.
QString MaiusculasAscii(const QString& texto);
