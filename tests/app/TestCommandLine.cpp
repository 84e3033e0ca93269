// What the program's arguments ask for, read without running the program.

#include "app/CommandLine.h"

#include <gtest/gtest.h>

using Action = CommandLine::Action;

// Checks the action for each argument list, and also the login and an empty refusal whenever the
// list is accepted.
TEST(CommandLine, OneOptionAtATimeAndTheFirstOtherArgumentIsTheLogin) {
    struct Case {
        // The arguments in full, with the program's name first as in argv.
        QStringList arguments;
        Action action;
        // The login expected when the action is not Refused, and empty otherwise.
        QString login;
    };
    const QString program = QStringLiteral("CargaAnexos");
    // The login expected when no other argument is given, as in the first case.
    const QString master = QStringLiteral("MASTER");
    // These cases also show that an empty argument is skipped for the login, that the option may
    // come before or after the login, and that arguments after the login are ignored.
    const Case cases[] = {
        {{program}, Action::Window, master},
        {{program, QStringLiteral("joao")}, Action::Window, QStringLiteral("joao")},
        {{program, QString(), QStringLiteral("joao")}, Action::Window, QStringLiteral("joao")},
        {{program, QStringLiteral("--CreateDataBase")}, Action::CreateDataBase, master},
        {{program, QStringLiteral("joao"), QStringLiteral("--AtualizarBanco")},
         Action::AtualizarBanco,
         QStringLiteral("joao")},
        {{program, QStringLiteral("--AtualizarBanco"), QStringLiteral("maria"), QStringLiteral("jose")},
         Action::AtualizarBanco,
         QStringLiteral("maria")},
        {{program, QStringLiteral("--help")}, Action::Help, master},
        // A single dash is no option of ours: it stays the operator.
        {{program, QStringLiteral("-x")}, Action::Window, QStringLiteral("-x")},
        // The program's own name is no option.
        {{QStringLiteral("--CreateDataBase")}, Action::Window, master},
        // Refused: options match exactly, case included, and come one at a time.
        {{program, QStringLiteral("--bogus")}, Action::Refused, {}},
        {{program, QStringLiteral("--createdatabase")}, Action::Refused, {}},
        {{program, QStringLiteral("--HELP")}, Action::Refused, {}},
        {{program, QStringLiteral("--")}, Action::Refused, {}},
        {{program, QStringLiteral("joao"), QStringLiteral("--CreateDataBase=x")}, Action::Refused, {}},
        {{program, QStringLiteral("--CreateDataBase"), QStringLiteral("--AtualizarBanco")},
         Action::Refused,
         {}},
        {{program, QStringLiteral("--AtualizarBanco"), QStringLiteral("--AtualizarBanco")},
         Action::Refused,
         {}},
        {{program, QStringLiteral("--help"), QStringLiteral("--CreateDataBase")}, Action::Refused, {}},
        {{program, QStringLiteral("--CreateDataBase"), QStringLiteral("--bogus")}, Action::Refused, {}},
    };
    // Every case is checked even after a failure, because EXPECT_* is used rather than ASSERT_*.
    for (const auto& c : cases) {
        // Labels any failure with the argument list joined by spaces, so the failing row can be
        // identified.
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const CommandLine line = readCommandLine(c.arguments);
        EXPECT_EQ(line.action, c.action);
        // For refused lists only the prefix is checked here; the exact wording is checked in the
        // next test.
        if (c.action == Action::Refused) {
            EXPECT_TRUE(line.refusal.startsWith(QStringLiteral("CargaAnexos: ")))
                << line.refusal.toStdString();
        } else {
            EXPECT_EQ(line.login, c.login);
            EXPECT_TRUE(line.refusal.isEmpty());
        }
    }
}

// An unknown option is named on its own, while two options are both named in the order they were
// given.
TEST(CommandLine, TheRefusalNamesTheArgument) {
    const QString program = QStringLiteral("CargaAnexos");
    EXPECT_EQ(readCommandLine({program, QStringLiteral("--bogus")}).refusal,
              QStringLiteral("CargaAnexos: unknown option --bogus"));
    EXPECT_EQ(
        readCommandLine({program, QStringLiteral("--CreateDataBase"), QStringLiteral("--help")}).refusal,
        QStringLiteral("CargaAnexos: one option at a time (--CreateDataBase and --help)"));
}
