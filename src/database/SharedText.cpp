/*
 * Trims, pads, filters, quotes and upper-cases text with plain loops over UTF-16 code units, each
 * returning a new string and leaving its argument as it was. Two tests of "letter" live side by
 * side: EhLetra searches the fixed list for the whole text, while SoLetras tests each character
 * against ranges; both accept only the blank and the ASCII letters.
 */
#include "SharedText.h"

namespace {

constexpr QChar kBranco = QLatin1Char(' ');

// The list as the product keeps it. A text of more than one character
// counts only when it occurs in the list as a whole.
const QString& letras() {
    static const QString texto = QStringLiteral(" ABCDEFGHIJKLMNOPQRSTUVXYWZabcdefghijklmnopqrstuvxywz");
    return texto;
}

bool ehLetra(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

} // namespace

QString RemoveEspacos(const QString& texto) {
    QString resultado = texto;
    resultado.remove(kBranco);
    return resultado;
}

QString RemoveEspacosEsq(const QString& texto) {
    // Counts the leading blanks: for "  ab" inicio stops at 2 and mid gives "ab"; a text of blanks
    // only gives the empty text.
    qsizetype inicio = 0;
    while (inicio < texto.size() && texto[inicio] == kBranco) {
        ++inicio;
    }
    return texto.mid(inicio);
}

QString RemoveEspacosDir(const QString& texto) {
    qsizetype fim = texto.size();
    while (fim > 0 && texto[fim - 1] == kBranco) {
        --fim;
    }
    return texto.left(fim);
}

bool EstaEmBranco(const QString& texto) {
    for (const QChar c : texto) {
        if (c != kBranco) {
            return false;
        }
    }
    return true;
}

QString Direita(const QString& texto, int quantidade) {
    if (quantidade <= 0) {
        return {};
    }
    return texto.right(quantidade);
}

QString Espacos(int quantidade) {
    if (quantidade <= 0) {
        return {};
    }
    return QString(quantidade, kBranco);
}

// Example: ("42", 5) gives "   42", and ("123456", 4) gives "3456".
QString AlinhaDireita(const QString& texto, int largura) {
    if (largura <= 0) {
        return {};
    }
    if (texto.size() >= largura) {
        return texto.right(largura);
    }
    return QString(largura - texto.size(), kBranco) + texto;
}

bool EhLetra(const QString& caractere) {
    return !caractere.isEmpty() && letras().contains(caractere);
}

bool EhNumero(const QString& caractere) {
    return !caractere.isEmpty() && QStringLiteral("0123456789").contains(caractere);
}

QString SoLetras(const QString& texto) {
    QString resultado;
    resultado.reserve(texto.size());
    for (const QChar c : texto) {
        if (ehLetra(c)) {
            resultado.append(c);
        }
    }
    return resultado;
}

QString LiteralSQL(const QString& texto) {
    QString interno = texto;
    // Quotes inside are doubled before the outer pair is added, so d'água becomes 'd''água'.
    interno.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + interno + QLatin1Char('\'');
}

QString MaiusculasAscii(const QString& texto) {
    QString resultado = texto;
    for (QChar& c : resultado) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
            // Subtracts 32, the gap between ASCII lower and upper case: 'e' (101) becomes 'E'
            // (69). Accented letters fall outside the range and are left as they were.
            c = QChar(static_cast<char16_t>(c.unicode() - 32));
        }
    }
    return resultado;
}
