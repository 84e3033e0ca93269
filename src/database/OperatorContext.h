#pragma once

#include <QString>

// Who runs the program, for which company, and the folders and log file of
// the import. The main window owns the one instance, fills it when it is
// created and shown, and hands it to the classes that read it; they hold a
// reference, so a value the window changes later is what they read next.
struct OperatorContext {
    QString vUsuario;      // the operator's login
    QString vEmpresa;      // the company code, as text, written bare into SQL
    QString vDirTemp;      // the import's temporary folder
    QString vPastaDigital; // the company's folder of process attachments, empty when it has none
    QString vArquivoLog;   // the error-log file: the program folder and "LOG_ERROS_IMP_ARQ.XML"
};
