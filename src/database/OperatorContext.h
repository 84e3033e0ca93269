#pragma once

#include <QString>

// The operator context: who runs the program and for which company. Set by
// the main window when it is created and shown; read when archive rows are
// stamped and when the company parameters are loaded. Empty until set.
struct OperatorContext {
    QString vUsuario;      // the operator's login
    QString vEmpresa;      // the company code, as text, written bare into SQL
    QString vDirTemp;      // the import's temporary folder
    QString vPastaDigital; // the company's folder of process attachments
    QString vArquivoLog;   // the error-log file
};

extern QString vUsuario; // the operator's login
extern QString vEmpresa; // the company code, as text, written bare into SQL
