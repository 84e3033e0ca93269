// SIGTERM and SIGINT reach the event loop as one request each, nothing
// being done in the handler itself, also once the Firebird client library
// has met its first attach (where it installs handlers of its own). That
// ours then come first, before the library closes the connections under a
// run, shows in the program's own test (tests/app).

#include "platform/ShutdownSignals.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/FbError.h"

#include "support/TestServer.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

TEST(ShutdownSignals, EachSignalIsOneRequestOfTheEventLoop) {
    platform::ShutdownSignals signals;
    QSignalSpy requests(&signals, &platform::ShutdownSignals::requested);
    // Nothing listens there: the attach fails, and the client library has
    // installed its handlers all the same.
    EXPECT_THROW(platform::fb::Connection::attach(
                     QStringLiteral("127.0.0.1/%1:/nowhere.fdb").arg(testsupport::freePort()),
                     testsupport::kAppUser, testsupport::kAppPassword),
                 platform::fb::FbError);

    for (const int signal : {SIGTERM, SIGINT, SIGTERM}) {
        const qsizetype before = requests.size();
        ASSERT_EQ(std::raise(signal), 0);
        // Nothing happens in the handler itself: the request waits for the
        // event loop.
        EXPECT_EQ(requests.size(), before);
        EXPECT_TRUE(QTest::qWaitFor([&] { return requests.size() > before; }, 5000)) << signal;
        EXPECT_EQ(requests.size(), before + 1);
    }
}
