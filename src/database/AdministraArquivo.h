#pragma once

#include <QString>
#include <QTextStream>

class Tdm;
class TDMArq;
struct OperatorContext;

// What the administrator may ask of the archive database on the program's
// command line, since no screen offers it: create it with its schema, or
// bring an existing one's schema up to date. Both go through the
// configuration resolvers, as the import does, and say what came of them.
class AdministraArquivo {
public:
    enum class Operacao { CreateDataBase, AtualizarBanco };

    AdministraArquivo(Tdm& dados, TDMArq& arquivos, OperatorContext& contexto);

    // Runs the operation and writes its outcome; 0 when it succeeded.
    int executa(Operacao operacao, QTextStream& saida);

private:
    int criaBanco(QTextStream& saida, const QString& banco);
    int atualizaBanco(QTextStream& saida, const QString& banco);

    Tdm& m_dm;
    TDMArq& m_dmArq;
    OperatorContext& m_contexto;
};
