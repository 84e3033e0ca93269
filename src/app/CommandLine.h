#pragma once

#include <QString>
#include <QStringList>

// What the program's command line asks for. Besides the operator's login,
// the program takes one option at a time; an argument that begins with
// "--" and is none of them, or a second option, is refused rather than
// taken for a login, so that a mistyped option never opens the window.
struct CommandLine {
    enum class Action { Window, CreateDataBase, AtualizarBanco, Help, Refused };

    Action action = Action::Window;
    // The window's operator, or the login of the options that work on the
    // archive: the first argument that is no option and not empty, or
    // "MASTER".
    QString login;
    // Why the arguments were refused, one line for the standard error.
    QString refusal;
};

// The arguments as the program got them, its own name first. Options are
// matched exactly, case included.
CommandLine readCommandLine(const QStringList& arguments);

// The short usage the program prints for "--help" and after a refusal.
QString commandLineUsage();

// The program's exit status when its arguments are refused.
inline constexpr int kRefusedArgumentsStatus = 2;
