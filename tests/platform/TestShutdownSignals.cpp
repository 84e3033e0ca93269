// SIGTERM and SIGINT reach the event loop as one request, however many
// come, and are seen at once through the flag, also once the Firebird
// client library has met its first attach (where it installs handlers of
// its own). That ours then come first, before the library closes the
// connections under a run, shows in the program's own test (tests/app).

#include "platform/ShutdownSignals.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/FbError.h"

#include "support/TestServer.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

TEST(ShutdownSignals, TheFirstSignalIsTheRequestSeenAtOnceAndLaterOnesAskNothingMore) {
    for (const int first : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(first == SIGTERM ? "SIGTERM" : "SIGINT");
        platform::ShutdownSignals signals;
        QSignalSpy requests(&signals, &platform::ShutdownSignals::requested);
        EXPECT_FALSE(platform::shutdownRequested());
        // Nothing listens there: the attach fails, and the client library
        // has installed its handlers all the same.
        EXPECT_THROW(platform::fb::Connection::attach(
                         QStringLiteral("127.0.0.1/%1:/nowhere.fdb").arg(testsupport::freePort()),
                         testsupport::kAppUser, testsupport::kAppPassword),
                     platform::fb::FbError);

        ASSERT_EQ(std::raise(first), 0);
        // A run that holds the thread sees the request before any event
        // loop does.
        EXPECT_TRUE(platform::shutdownRequested());
        EXPECT_EQ(requests.size(), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return requests.size() > 0; }, 5000));

        // A burst, and a signal after the request was handled: the program
        // is ending already, and closing twice would save its settings
        // twice.
        for (const int more : {SIGTERM, SIGINT, SIGTERM}) {
            ASSERT_EQ(std::raise(more), 0);
        }
        QTest::qWait(300);
        EXPECT_EQ(requests.size(), 1);
        EXPECT_TRUE(platform::shutdownRequested());
    }
}
