#pragma once

// Values of the main window that the import, the logs, the corrections and
// the tools read. One instance each for the whole run; empty until the
// window sets them when it is shown.

#include <QString>

// The error-log file: the program folder followed by "LOG_ERROS_IMP_ARQ.XML".
extern QString vArquivoLog;
// The temporary folder of the import: the system's, or the company's own
// when the source folder is defined by the system and the company has one.
extern QString vDirTemp;
// The company's folder of process attachments, empty when it has none.
extern QString vPastaDigital;

// The lists of extensions that count as images and as documents when the
// settings file names none.
inline const QString ExtIMGPadrao = QStringLiteral(
    "emf,emz,wmf,wmz,pct,pict,pcz,cgm,eps,wpg,jpg,jpeg,jpe,jfif,png,bmp,dib,rle,bmz,gif,gfa,tif,"
    "tiff,dwg");
inline const QString ExtDOCPadrao = QStringLiteral("doc,docx,xls,xlsx,rtf,txt,pdf,xml");
