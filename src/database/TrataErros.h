#pragma once

#include "platform/Dialogs.h"

#include <QString>

// Turns the text of an update error of a provider into the fixed boxes the
// operators know, captioned "Erro". Always answers true.
bool TrataErroGravacao(platform::Dialogs& dialogs, const QString& erro);
