// A statement that waits (here on a row another attachment holds) is ended
// from another thread through the client library's cancel call, directly and
// through a running work's stop request; the attachment stays usable. The
// cancel comes once the engine's monitoring tables show the statement waiting.
#include "FbTestBase.h"

#include "platform/firebird/FbBackend.h"
#include "platform/system/RunningWork.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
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
        watcher.open(params);
    }

    // Updates a row that `holder` holds (on another thread), in a transaction
    // of `conn` that waits for locks, and runs `cancel` on that thread once the
    // update waits for the row. Returns the error the update ended with (empty
    // when it did not fail).
    QList<long> updateWhileHeld(const std::function<void()>& cancel)
    {
        const qint64 attachment = scalar(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).toLongLong();
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false;  // the holder has taken the row (or failed to)
        bool ended = false; // the update has returned
        bool sawWait = false;
        std::thread other([&] {
            try {
                sql::Transaction tr(holder);
                Statement lock(holder, QStringLiteral("UPDATE T SET V = 1 WHERE ID = 1"));
                lock.execute();
                {
                    const std::lock_guard guard(mutex);
                    held = true;
                }
                changed.notify_all();
                sawWait = waitsForARow(attachment);
                cancel();
                // Should the cancel not end the wait, the holder's rollback
                // ends it: the update then succeeds and the test fails
                // instead of hanging.
                std::unique_lock guard(mutex);
                changed.wait_for(guard, std::chrono::minutes(1), [&] { return ended; });
            } catch (const std::exception& e) {
                ADD_FAILURE() << "the holder failed: " << e.what();
            }
            {
                const std::lock_guard guard(mutex);
                held = true;
            }
            changed.notify_all();
        });
        {
            std::unique_lock guard(mutex);
            changed.wait(guard, [&] { return held; });
        }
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
        {
            const std::lock_guard guard(mutex);
            ended = true;
        }
        changed.notify_all();
        other.join();
        EXPECT_TRUE(sawWait) << "the update was never seen waiting for the row";
        return codes;
    }

    // True once the statement attachment `attachment` runs waits for a row
    // another transaction holds, as the monitoring tables show it on a third
    // attachment: running, with a record wait counted (the engine counts it as
    // the wait begins). False when that is not seen within a minute.
    bool waitsForARow(qint64 attachment)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        do {
            // Each transaction reads a new snapshot of the monitoring tables.
            sql::Transaction tr(watcher);
            Statement st(watcher, QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS s "
                                                 "JOIN MON$RECORD_STATS r ON r.MON$STAT_ID = s.MON$STAT_ID "
                                                 "WHERE s.MON$ATTACHMENT_ID = ? AND s.MON$STATE = 1 "
                                                 "AND r.MON$RECORD_WAITS > 0"));
            st.execute({attachment});
            const bool waiting = st.fetch() && st.value(0).toInt() > 0;
            st.close();
            tr.commit();
            if (waiting)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < until);
        return false;
    }

    Connection holder;
    Connection watcher;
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
