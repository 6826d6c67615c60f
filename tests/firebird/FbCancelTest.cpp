// A statement that waits (here on a row another attachment holds) is ended
// from another thread through the client library's cancel call, directly and
// through a running work's stop request; the attachment stays usable.
#include "FbTestBase.h"

#include "platform/firebird/FbBackend.h"
#include "platform/system/RunningWork.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace qolt;
using namespace qolt::fb;

namespace {

constexpr long kCancelled = 335544794; // "operation was cancelled"

class FbCancel : public FbTest {
protected:
    void SetUp() override
    {
        FbTest::SetUp();
        conn.executeImmediate(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER)"));
        run(QStringLiteral("INSERT INTO T (ID, V) VALUES (1, 0)"));
        holder.open(params);
    }

    // Updates the row `holder` holds, in a transaction of `conn` that waits for
    // locks, while `cancel` runs on another thread once the update is waiting.
    // Returns the error the update ended with (empty when it did not fail).
    QList<long> updateWhileHeld(const std::function<void()>& cancel)
    {
        sql::Transaction held(holder);
        Statement lock(holder, QStringLiteral("UPDATE T SET V = 1 WHERE ID = 1"));
        lock.execute();

        std::atomic<bool> ended{false};
        std::thread canceller([&] {
            // The update starts waiting at once; the cancel comes after it.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            cancel();
            // Should the cancel not end the wait, the holder's commit ends it
            // and the test fails instead of hanging.
            for (int i = 0; i < 200 && !ended; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        });
        QList<long> codes;
        try {
            sql::Transaction tr(conn);
            Statement st(conn, QStringLiteral("UPDATE T SET V = 2 WHERE ID = 1"));
            st.execute();
        } catch (const FbError& e) {
            for (long code : {kCancelled})
                if (e.hasCode(code))
                    codes << code;
            if (codes.isEmpty())
                codes << -1;
        }
        ended = true;
        canceller.join();
        return codes;
    }

    Connection holder;
};

TEST_F(FbCancel, AWaitingStatementEndsCancelledAndTheAttachmentStaysUsable)
{
    const struct {
        const char* name;
        std::function<void()> cancel;
        bool stopRequested;
    } cases[] = {
        {"the connection's cancel", [this] { conn.cancelOperation(); }, false},
        {"a running work's stop request", [] { EXPECT_TRUE(RunningWork::requestStop(true)); }, true},
    };
    FbBackend backend(conn);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StopRequest stop;
        RunningWork work(stop, [&backend] { backend.cancelOperation(); });
        EXPECT_EQ(updateWhileHeld(c.cancel), QList<long>{kCancelled});
        EXPECT_EQ(stop.requested(), c.stopRequested);
        // Nothing of the cancelled update stays, and the attachment reads on.
        EXPECT_FALSE(conn.inTransaction());
        EXPECT_EQ(scalar(QStringLiteral("SELECT V FROM T WHERE ID = 1")).toInt(), 0);
    }
}

TEST_F(FbCancel, WithoutAttachmentOrWorkNothingHappens)
{
    Connection closed;
    closed.cancelOperation();
    EXPECT_FALSE(RunningWork::requestStop(true));
    EXPECT_FALSE(RunningWork::active());
}

} // namespace
