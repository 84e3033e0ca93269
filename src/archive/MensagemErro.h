#pragma once

#include <QString>

#include <exception>

// The text the store's dialogs give for an error: the server's message of a
// database error, the operator's text of our own, what() of any other.
QString MensagemErro(const std::exception& erro);
