#pragma once

#include <QString>

#include <exception>

// The text that the standard error box shows for an error that escaped a
// handler: the operator's text of our own errors, the server's message of a
// database error, what() of any other.
QString TextoErro(std::exception_ptr erro);

// The same error with the note of AvisoKvrIni (kvr.ini missing, or without
// its section) on a line of its own after the text; the error itself when
// there is no note.
std::exception_ptr ComAvisoKvrIni(std::exception_ptr erro);
