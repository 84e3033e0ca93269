/*
 * Turns the program's argument list into a CommandLine. readCommandLine walks the arguments after
 * the program's own name, keeps the first one without the "--" prefix as the login, and maps each
 * prefixed one through actionOf. It returns at once with a refusal from refused when an option is
 * unknown or a second one appears. commandLineUsage gives the text main prints for help and after
 * a refusal.
 */
#include "CommandLine.h"

namespace {

const QString kOption = QStringLiteral("--");
const QString kCreateDataBase = QStringLiteral("--CreateDataBase");
const QString kAtualizarBanco = QStringLiteral("--AtualizarBanco");
const QString kHelp = QStringLiteral("--help");

CommandLine::Action actionOf(const QString& option) {
    if (option == kCreateDataBase) {
        return CommandLine::Action::CreateDataBase;
    }
    if (option == kAtualizarBanco) {
        return CommandLine::Action::AtualizarBanco;
    }
    if (option == kHelp) {
        return CommandLine::Action::Help;
    }
    // Refused doubles as the mark of an unknown option, since no known option maps to it; a lone
    // "--" lands here too.
    return CommandLine::Action::Refused;
}

CommandLine refused(const QString& why) {
    CommandLine line;
    line.action = CommandLine::Action::Refused;
    line.refusal = why;
    return line;
}

} // namespace

CommandLine readCommandLine(const QStringList& arguments) {
    CommandLine line;
    QString chosen;
    for (const QString& argument : arguments.mid(1)) {
        if (!argument.startsWith(kOption)) {
            // Later non-options are ignored, but an empty one leaves the login empty for the next
            // to take.
            if (line.login.isEmpty()) {
                line.login = argument;
            }
            continue;
        }
        const CommandLine::Action action = actionOf(argument);
        if (action == CommandLine::Action::Refused) {
            return refused(QStringLiteral("CargaAnexos: unknown option %1").arg(argument));
        }
        // A repeat counts as a second option, so "--help --help" is refused.
        if (!chosen.isEmpty()) {
            return refused(
                QStringLiteral("CargaAnexos: one option at a time (%1 and %2)").arg(chosen, argument));
        }
        chosen = argument;
        line.action = action;
    }
    if (line.login.isEmpty()) {
        line.login = QStringLiteral("MASTER");
    }
    return line;
}

QString commandLineUsage() {
    return QStringLiteral("Usage: CargaAnexos [operator]\n"
                          "       CargaAnexos --CreateDataBase [login]\n"
                          "       CargaAnexos --AtualizarBanco [login]\n"
                          "       CargaAnexos --help\n"
                          "\n"
                          "  operator          the operator's login the window works under (default MASTER)\n"
                          "  --CreateDataBase  create the archive database KVRARQUIVOS.FDB with its schema\n"
                          "  --AtualizarBanco  add what is missing of the archive database's schema\n"
                          "  --help            print this text\n"
                          "\n"
                          "Exit status: 0 done, 1 the operation failed, 2 the arguments were refused.\n");
}
