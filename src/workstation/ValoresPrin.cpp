/*
 * Defines three program-wide strings, empty until some code assigns them.
 */
#include "ValoresPrin.h"

QString vArquivoLog;
QString vDirTemp;
QString vPastaDigital;
