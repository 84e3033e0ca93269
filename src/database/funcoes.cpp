/*
 * Turns short codes into folders, database addresses and connection settings read from the
 * product's ini file, in two families: PegaCaminho for the main data and PegaCaminhoArq for the
 * archive, whose section falls back to the main one. Which table answers depends on whether a
 * server name is configured; some codes also create the last level of a folder on the way. The ini
 * file is found in the program folder by its name in any spelling where the disk tells case apart.
 * Bad numbers and folders that cannot be made are thrown as ErroConversao and ErroDiretorio with
 * readable texts. PosicaoForm places a form inside a work area by one code per axis.
 */
#include "funcoes.h"

#include "SharedText.h"

#include "platform/LocalPath.h"
#include "platform/ProfileFile.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

#include <limits>

// Keeps the folder apart from the message text, as given.
ErroDiretorio::ErroDiretorio(const QString& pasta)
    : ErroTexto(QStringLiteral("Não é possível criar o diretório: ") + pasta), m_pasta(pasta) {}

// The text is quoted in the message: "12a" as an integer gives "'12a' is not a valid integer
// value".
ErroConversao::ErroConversao(const QString& texto, Tipo tipo)
    : ErroTexto(QLatin1Char('\'') + texto +
                (tipo == Tipo::Data ? QStringLiteral("' is not a valid date")
                                    : QStringLiteral("' is not a valid integer value"))) {}

namespace {

const QString kSecaoKvr = QStringLiteral("KVR");
const QString kSecaoAnexo = QStringLiteral("KVR_ANEXO");
const QString kDllPadrao = QStringLiteral("fbclient.dll");
const QString kPastaDllPadrao = QStringLiteral("C:\\Arquivos de programas\\Firebird\\Firebird_2_1\\bin\\");
const QString kPortaPadrao = QStringLiteral("3050");
const QString kWindows = QStringLiteral("WINDOWS");
const QString kBarra = QStringLiteral("\\");

// Value of one digit, or -1 when the character is no digit or too big for the base: 'a' gives 10
// in base 16 and -1 in base 10.
int valorDigito(QChar c, int base) {
    const char16_t u = c.unicode();
    int valor = -1;
    if (u >= u'0' && u <= u'9') {
        valor = u - u'0';
    } else if (u >= u'a' && u <= u'f') {
        valor = u - u'a' + 10;
    } else if (u >= u'A' && u <= u'F') {
        valor = u - u'A' + 10;
    }
    return valor < base ? valor : -1;
}

// Whole-number conversion with the class library's rules: leading blanks,
// an optional sign, decimal digits or hexadecimal ones after "$", "x" or
// "0x", nothing after the digits, and the 32-bit range.
int paraInteiro(const QString& texto) {
    const qsizetype n = texto.size();
    qsizetype i = 0;
    // Only spaces are skipped, not tabs; trailing spaces reach the digit loop and make the
    // conversion fail.
    while (i < n && texto[i] == QLatin1Char(' ')) {
        ++i;
    }
    bool negativo = false;
    if (i < n && (texto[i] == QLatin1Char('+') || texto[i] == QLatin1Char('-'))) {
        negativo = texto[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    // A lone "$", "x" or "X" marks hexadecimal, so "x1F" is 31; the "0x" form needs a character
    // after the zero to be seen as a prefix.
    if (i < n &&
        (texto[i] == QLatin1Char('$') || texto[i] == QLatin1Char('x') || texto[i] == QLatin1Char('X'))) {
        base = 16;
        ++i;
    } else if (i + 1 < n && texto[i] == QLatin1Char('0') &&
               (texto[i + 1] == QLatin1Char('x') || texto[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // Nothing left after the sign or prefix, as in "-" or "$", is an error.
    if (i == n) {
        throw ErroConversao(texto);
    }
    // The negative limit is one larger, so "-2147483648" converts while "2147483648" fails.
    const qint64 limite =
        negativo ? qint64{std::numeric_limits<int>::max()} + 1 : std::numeric_limits<int>::max();
    qint64 valor = 0;
    for (; i < n; ++i) {
        const int digito = valorDigito(texto[i], base);
        if (digito < 0) {
            throw ErroConversao(texto);
        }
        valor = valor * base + digito;
        // Checked after every digit, so the 64-bit accumulator stays far below its own overflow.
        if (valor > limite) {
            throw ErroConversao(texto);
        }
    }
    return static_cast<int>(negativo ? -valor : valor);
}

// The codes "DA..." and "BA..." carry a year after their two letters; the
// product only checks that it, and the configured year, are numbers.
void confereAno(const QString& codigo, const QString& ano) {
    // Both branches convert the configured year; a code longer than two letters also has its tail
    // converted, so in "DAxy" the "xy" must be a number. The results are dropped: only a thrown
    // ErroConversao matters.
    if (codigo.size() > 2) {
        static_cast<void>(paraInteiro(ano));
        static_cast<void>(paraInteiro(codigo.mid(2)));
    } else {
        static_cast<void>(paraInteiro(ano));
    }
}

// Only the last level is created: a missing parent means the installation
// is not where the file says, and that must be reported, not papered over
// by building the whole path. The report names the folder as the disk
// does, so the resolver's own "\" separators do not show up in a path of
// a system whose separator is "/".
void garantePasta(const QString& pasta) {
    const QString local = platform::localPath(pasta);
    if (QFileInfo(local).isDir()) {
        return;
    }
    if (!QDir().mkdir(local)) {
        throw ErroDiretorio(local);
    }
}

// The product's file is "kvr.ini" to one resolver and "Kvr.ini" to the
// other; on Windows they are one file. Where the disk tells case apart we
// take the spelling asked for, else any spelling of the same name.
QString arquivoKvr(const QString& nome) {
    const QString pasta = platform::programFolder();
    // The exact spelling first; else the folder's entries matching the name, in name order, and
    // the first one equal to it ignoring case.
    if (QFileInfo(platform::localPath(pasta + nome)).isFile()) {
        return pasta + nome;
    }
    const QStringList achados = QDir(platform::localPath(pasta))
                                    .entryList({nome}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& achado : achados) {
        if (achado.compare(nome, Qt::CaseInsensitive) == 0) {
            return pasta + achado;
        }
    }
    // With no file in any spelling the asked spelling is answered, and the profile reader sees a
    // missing file.
    return pasta + nome;
}

// Root of an installation folder for the main resolver: the text up to
// "KVR7" found in any case, with "KVR7" in capitals and nothing after it.
QString raizKvr(const QString& pasta) {
    // The cut keeps the text before "KVR7" in its own case: "C:\Kvr7\Dados\" gives "C:\KVR7", with
    // no closing separator.
    const qsizetype pos = MaiusculasAscii(pasta).indexOf(QLatin1String("KVR7"));
    if (pos < 0) {
        return pasta;
    }
    return pasta.left(pos) + QStringLiteral("KVR7");
}

// Root for the archive resolver: up to and including "KVR7" written in
// capitals only, then the given closing separator.
QString raizAnexo(const QString& pasta, const QString& separador) {
    // Only capitals match: "C:\KVR7\DADOS" with "\" gives "C:\KVR7\", while "kvr7" leaves the
    // whole path unchanged.
    const qsizetype pos = pasta.indexOf(QLatin1String("KVR7"));
    if (pos < 0) {
        return pasta;
    }
    return pasta.left(pos + 4) + separador;
}

QString enderecoServidor(const QString& servidor, const QString& porta) {
    // An empty server name means this machine: with port 3050 it gives "localhost/3050".
    return (servidor.isEmpty() ? QStringLiteral("localhost") : servidor) + QLatin1Char('/') + porta;
}

} // namespace

QString PegaCaminho(const QString& codigo) {
    const platform::ProfileFile ini(arquivoKvr(QStringLiteral("kvr.ini")));
    // Keys come from the [KVR] section; an absent key gives the default, or empty text when none
    // is given.
    auto le = [&ini](const char* chave, const QString& padrao = {}) {
        return ini.readString(kSecaoKvr, QString::fromLatin1(chave), padrao);
    };
    const QString ano = le("Ano");
    const QString servidor = le("Servidor");
    // The table-definition server, system and path fall back to the main ones when unset.
    const QString servidorTabDef = le("ServidorTabDef", servidor);
    const QString soServidor = le("SO_Servidor", kWindows);
    const QString soServidorTabDef = le("SO_ServidorTabDef", kWindows);
    const QString base = le("Caminho_Base_Dados");
    const QString caminhoTabDef = le("Caminho_TabDef", base);
    const QString dirServidor = le("Diretorio_Servidor");
    const QString dirSse = le("Diretorio_SSE");
    const QString dll = le("DLLCON", kDllPadrao);
    const QString porta = le("PORTACON", kPortaPadrao);
    const QString pastaDll = le("CaminhoDLLCON", kPastaDllPadrao);

    const QString endereco = enderecoServidor(servidor, porta);
    const QString enderecoTabDef = enderecoServidor(servidorTabDef, porta);
    const QString linux = QStringLiteral("LINUX");
    // Only the exact value "LINUX" gives "/"; any other system name keeps "\".
    const QString sep = soServidor == linux ? QStringLiteral("/") : kBarra;
    const QString sepTabDef = soServidorTabDef == linux ? QStringLiteral("/") : kBarra;
    const QString raizDados = raizKvr(base);
    const QString raizTabDef = raizKvr(caminhoTabDef);
    const QString raizServidor = raizKvr(dirServidor);

    // Codes are compared in capitals, so "bk" answers as "BK".
    const QString c = MaiusculasAscii(codigo);
    auto eh = [&c](const char* outro) {
        return c == QLatin1String(outro);
    };
    // The exact codes are tested before these prefixes, so "DA" alone reaches confereAno and
    // checks only the configured year.
    const bool comAno = c.startsWith(QLatin1String("DA")) || c.startsWith(QLatin1String("BA"));
    const QString qmt = QStringLiteral("QMT_DADOS\\");
    QString resposta;

    // With a server, disk folders come from Diretorio_Servidor and database paths from the base
    // prefixed with the server's address; without one, most answers come from Caminho_Base_Dados.
    if (!servidor.isEmpty()) {
        if (eh("D")) {
            resposta = dirServidor + qmt;
        } else if (eh("B")) {
            // Server "srv", port 3050, base "D:\KVR7\" and system "WINDOWS" give
            // "srv/3050:D:\KVR7\QMT_DADOS\".
            resposta = endereco + QLatin1Char(':') + base + QStringLiteral("QMT_DADOS") + sep;
        } else if (eh("SRV")) {
            resposta = endereco;
        } else if (c.startsWith(QLatin1String("DA"))) {
            confereAno(c, ano);
            resposta = dirServidor + qmt;
        } else if (c.startsWith(QLatin1String("BA"))) {
            confereAno(c, ano);
            resposta = endereco + QLatin1Char(':') + base + QStringLiteral("QMT_DADOS") + sep;
        } else if (eh("TD")) {
            resposta = raizServidor + QStringLiteral("\\TABDEF\\");
        } else if (eh("TB")) {
            // Table definitions may sit on their own server and system; only the part of
            // Caminho_TabDef up to "KVR7" is kept.
            resposta = enderecoTabDef + QLatin1Char(':') + raizTabDef + sepTabDef + QStringLiteral("TABDEF") +
                       sepTabDef;
        } else if (eh("BK")) {
            // The same base path as "B", without the address prefix.
            resposta = base + QStringLiteral("QMT_DADOS") + sep;
        } else if (eh("BKAD")) {
            resposta = dirServidor + QStringLiteral("QMT_DADOS\\BCK\\");
            // The folder is made after the answer is built; a failure throws ErroDiretorio and
            // nothing is answered.
            garantePasta(resposta);
        } else if (eh("BKAB")) {
            // The backup folder made is the installation's, while the answer is a folder under the
            // base named "ARQ" plus the configured year, which this code neither checks nor
            // creates.
            garantePasta(dirServidor + QStringLiteral("QMT_DADOS\\BCK\\"));
            resposta = base + QStringLiteral("ARQ") + ano + sep + QStringLiteral("BCK") + sep;
        } else if (eh("AP")) {
            resposta = dirServidor;
        } else if (eh("TPD")) {
            resposta = dirServidor + QStringLiteral("QMT_DADOS\\TEMP\\");
            garantePasta(resposta);
        } else if (eh("TPB")) {
            garantePasta(dirServidor + QStringLiteral("QMT_DADOS\\TEMP\\"));
            // As with BKAB, the folder made is the installation's and the answer the base's, with
            // the server's separator.
            resposta = base + QStringLiteral("QMT_DADOS") + sep + QStringLiteral("TEMP") + sep;
        } else if (eh("DE")) {
            resposta = dirServidor + QStringLiteral("QMT_DADOS\\EXPORTA\\");
            garantePasta(resposta);
        } else if (eh("DI")) {
            resposta = dirServidor + QStringLiteral("QMT_DADOS\\IMPORTA\\");
            garantePasta(resposta);
        } else if (eh("RTM")) {
            resposta = dirServidor + QStringLiteral("RTM\\");
            garantePasta(resposta);
        } else if (eh("RTMSSE")) {
            resposta = dirSse + QStringLiteral("RTM\\");
            garantePasta(resposta);
        } else if (eh("RPT")) {
            garantePasta(dirServidor + QStringLiteral("Relatorios\\"));
            // The folder is made with "\", while the answer uses the server's separator.
            resposta = dirServidor + QStringLiteral("Relatorios") + sep;
        } else if (eh("EXE")) {
            // The installation root up to "KVR7", closed with "\".
            resposta = raizServidor + kBarra;
        }
    } else {
        // Without a server, a code not listed below answers the TABDEF folder under the base root;
        // with a server, an unlisted code answers empty.
        if (eh("B")) {
            resposta = endereco + QLatin1Char(':') + base + qmt;
        } else if (eh("SRV")) {
            resposta = endereco;
        } else if (eh("D") || eh("BK")) {
            resposta = base + qmt;
        } else if (eh("TD")) {
            resposta = raizTabDef + QStringLiteral("\\TABDEF\\");
        } else if (eh("TB")) {
            resposta = enderecoTabDef + QLatin1Char(':') + raizTabDef + QStringLiteral("\\TABDEF\\");
        } else if (comAno) {
            confereAno(c, ano);
            resposta = base + qmt;
        } else if (eh("AP")) {
            resposta = base;
        } else if (eh("BKAD") || eh("BKAB")) {
            resposta = base + QStringLiteral("QMT_DADOS\\BCK\\");
            garantePasta(resposta);
        } else if (eh("TPB") || eh("TPD")) {
            resposta = base + QStringLiteral("QMT_DADOS\\TEMP\\");
            garantePasta(resposta);
        } else if (eh("DE")) {
            resposta = base + QStringLiteral("QMT_DADOS\\EXPORTA\\");
            garantePasta(resposta);
        } else if (eh("DI")) {
            resposta = base + QStringLiteral("QMT_DADOS\\IMPORTA\\");
            garantePasta(resposta);
        } else if (eh("RTM")) {
            resposta = base + QStringLiteral("RTM\\");
            garantePasta(resposta);
        } else if (eh("RTMSSE")) {
            resposta = dirSse + QStringLiteral("RTM\\");
            garantePasta(resposta);
        } else if (eh("RPT")) {
            garantePasta(base + QStringLiteral("Relatorios\\"));
            resposta = endereco + QLatin1Char(':') + base + sep + QStringLiteral("Relatorios") + sep;
        } else if (eh("IMA")) {
            resposta = base + QStringLiteral("IMAGENS\\");
            garantePasta(resposta);
        } else if (eh("SB")) {
            garantePasta(base + QStringLiteral("QMT_DADOS"));
            // The data folder is made on this disk, and the answer carries "localhost/" and the
            // port, since no server is set.
            resposta = endereco + QLatin1Char(':') + base + qmt;
        } else if (eh("STB")) {
            // The root keeps the base only up to "KVR7", so TABDEF sits beside the data, not under
            // it.
            garantePasta(raizDados + sep + QStringLiteral("TABDEF"));
            resposta = endereco + QLatin1Char(':') + raizDados + sep + QStringLiteral("TABDEF") + sep;
        } else if (eh("EXE")) {
            // Answers the base's root up to "KVR7", closed with "\".
            resposta = raizDados + kBarra;
        } else {
            resposta = raizDados + QStringLiteral("\\TABDEF\\");
        }
    }

    // These answer the same in both modes, whatever the tables said.
    if (eh("DLLFB")) {
        resposta = pastaDll + dll;
    } else if (eh("CDLLFB")) {
        resposta = pastaDll;
    } else if (eh("PORTA")) {
        resposta = porta;
    }
    return resposta;
}

QString AvisoKvrIni() {
    const platform::ProfileFile ini(arquivoKvr(QStringLiteral("kvr.ini")));
    // Each message names the path looked up, in whatever spelling arquivoKvr chose.
    const QString& caminho = ini.path();
    if (!ini.exists()) {
        return QStringLiteral("Arquivo de configuração não encontrado: ") + caminho;
    }
    if (!ini.hasSection(kSecaoKvr)) {
        return QStringLiteral("Arquivo de configuração sem a seção [KVR]: ") + caminho;
    }
    // Empty text means the file and its [KVR] section were both found.
    return {};
}

QString PegaCaminhoArq(const QString& codigo) {
    // Asks for the capitalised spelling; arquivoKvr finds the file in whatever spelling the disk
    // has.
    const platform::ProfileFile ini(arquivoKvr(QStringLiteral("Kvr.ini")));
    auto leKvr = [&ini](const char* chave, const QString& padrao = {}) {
        return ini.readString(kSecaoKvr, QString::fromLatin1(chave), padrao);
    };
    // A value of the archive section that comes back empty, whether absent
    // without a default or written empty, gives way to the main section's.
    auto le = [&ini](const char* chave, const QString& padrao, const QString& recurso) {
        const QString valor = ini.readString(kSecaoAnexo, QString::fromLatin1(chave), padrao);
        return valor.isEmpty() ? recurso : valor;
    };
    const QString servidor = le("Servidor", {}, leKvr("Servidor"));
    const QString soServidor = le("SO_Servidor", kWindows, leKvr("SO_Servidor", kWindows));
    // The fallback adds "QMT_DADOS" to the main base, so the archive sits in the data folder
    // unless KVR_ANEXO names another.
    const QString base =
        le("Caminho_Base_Dados", {}, leKvr("Caminho_Base_Dados") + QStringLiteral("QMT_DADOS"));
    const QString instalacao = le("Diretorio_Servidor", {}, leKvr("Diretorio_Servidor"));
    // The port, client library and its folder come from [KVR] only.
    const QString porta = leKvr("PORTACON", kPortaPadrao);
    const QString pastaDll = leKvr("CaminhoDLLCON", kPastaDllPadrao);
    const QString dll = leKvr("DLLCON", kDllPadrao);

    // The reverse of PegaCaminho's test: only "WINDOWS" keeps "\", and any other system name gives
    // "/".
    const QString sep = soServidor == kWindows ? kBarra : QStringLiteral("/");
    const QString raizBase = raizAnexo(base, sep);
    // The installation's root always closes with "\", as a folder seen from this machine.
    const QString raizServidor = raizAnexo(instalacao, kBarra);
    const QString endereco = enderecoServidor(servidor, porta);

    const QString c = MaiusculasAscii(codigo);
    auto eh = [&c](const char* outro) {
        return c == QLatin1String(outro);
    };

    // Answered before the server test, so it is the same in both modes.
    if (eh("DLLFB")) {
        return pastaDll + dll;
    }
    if (!servidor.isEmpty()) {
        if (eh("D")) {
            return instalacao + kBarra;
        }
        if (eh("B")) {
            return endereco + QLatin1Char(':') + base + sep;
        }
        if (eh("TD")) {
            return raizServidor + QStringLiteral("TABDEF\\");
        }
        if (eh("TB")) {
            return endereco + QLatin1Char(':') + raizBase + QStringLiteral("TABDEF") + sep;
        }
        if (eh("BK")) {
            return base + sep;
        }
        if (eh("BD")) {
            const QString pasta = raizServidor + QStringLiteral("BCKP\\");
            garantePasta(pasta);
            return pasta;
        }
        if (eh("BB")) {
            garantePasta(raizServidor + QStringLiteral("BCKP\\"));
            return raizBase + QStringLiteral("BCKP") + sep;
        }
        // With a server, any other code answers empty.
        return {};
    }
    if (eh("B")) {
        return endereco + QLatin1Char(':') + base + sep;
    }
    if (eh("D") || eh("BK")) {
        return base + sep;
    }
    if (eh("TB")) {
        return endereco + QLatin1Char(':') + raizBase + QStringLiteral("TABDEF") + sep;
    }
    if (eh("TD")) {
        return raizBase + QStringLiteral("TABDEF") + sep;
    }
    // Without a server, every code not matched above, "BD" and "BB" included, answers the BCKP
    // folder under the base root, made when missing.
    const QString pasta = raizBase + QStringLiteral("BCKP\\");
    garantePasta(pasta);
    return pasta;
}

namespace {

// One axis: code 1 gives 0; code 2 gives half the spare extent, (1920 - 440) / 2 = 740; code 3
// gives start plus extent minus the form, 0 + 1040 - 96 = 944; any other code keeps the current
// coordinate.
int posicaoNoEixo(quint8 codigo, int atual, int inicioArea, int extensaoArea, int extensaoForm) {
    switch (codigo) {
    case 1:
        return 0;
    case 2:
        return (extensaoArea - extensaoForm) / 2;
    case 3:
        return inicioArea + extensaoArea - extensaoForm;
    default:
        return atual;
    }
}

} // namespace

// Each axis is worked out alone from its own code, so (3, 3) gives the bottom-right corner and (0,
// 2) keeps x while y follows code 2.
QPoint PosicaoForm(const QRect& areaTrabalho, const QSize& tamanhoForm, const QPoint& atual,
                   quint8 horizontal, quint8 vertical) {
    return {
        posicaoNoEixo(horizontal, atual.x(), areaTrabalho.x(), areaTrabalho.width(), tamanhoForm.width()),
        posicaoNoEixo(vertical, atual.y(), areaTrabalho.y(), areaTrabalho.height(), tamanhoForm.height())};
}
