/*
 * Defines two global strings, vUsuario and vEmpresa, which start empty.
 */
#include "OperatorContext.h"

QString vUsuario;
QString vEmpresa;
