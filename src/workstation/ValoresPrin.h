#pragma once

#include <QString>

// The lists of extensions that count as images and as documents when the
// settings file names none.
inline const QString ExtIMGPadrao = QStringLiteral(
    "emf,emz,wmf,wmz,pct,pict,pcz,cgm,eps,wpg,jpg,jpeg,jpe,jfif,png,bmp,dib,rle,bmz,gif,gfa,tif,"
    "tiff,dwg");
inline const QString ExtDOCPadrao = QStringLiteral("doc,docx,xls,xlsx,rtf,txt,pdf,xml");
