#pragma once

#include <QByteArray>

namespace testsupport {

// The Base64 text that the encode run stores and writes, a line break after
// every 76th character, made without the routines under test.
inline QByteArray base64EmLinhas(const QByteArray& bytes) {
    const QByteArray corrida = bytes.toBase64();
    QByteArray texto;
    for (qsizetype i = 0; i < corrida.size(); i += 76) {
        const QByteArray linha = corrida.mid(i, 76);
        texto += linha;
        if (linha.size() == 76) {
            texto += "\r\n";
        }
    }
    return texto;
}

} // namespace testsupport
