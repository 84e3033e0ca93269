#pragma once

#include "platform/Dialogs.h"

#include <QString>

#include <optional>

// The folder the operator confirmed in the folder picker, made ready to be
// the source folder: a folder that does not exist is created, with every
// missing level, once the operator agrees. Answers the folder with a
// closing native separator, or nothing when the operator declines or the
// text is blank. Raises ErroDiretorio when the folder cannot be created.
std::optional<QString> ConfirmaPastaEscolhida(const QString& pasta, platform::Dialogs& dialogos);
