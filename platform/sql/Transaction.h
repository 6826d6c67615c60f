#pragma once
#include "platform/sql/SqlBackend.h"

namespace qolt::sql {

// Scope of one unit of work on a database (the accounting database, the court
// database, a raw Firebird connection alike).
//
// Begun where no transaction runs, the scope owns a new one: commit() commits
// it, and leaving the scope without commit() (an error, an early return) rolls
// it back. Begun inside a running transaction (the caller's), the scope joins
// it: its work takes part in that transaction, and neither commit() nor the
// destructor ends it; the scope that began it decides. So a routine opens a
// scope whoever calls it, and only the outermost scope ever commits.
//
//     sql::Transaction tr(db);
//     ... statements ...
//     tr.commit();
class Transaction {
public:
    explicit Transaction(Transactional& db, TransactionMode mode = TransactionMode::ReadWrite);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Owned: commits (a failed commit raises and leaves the transaction for the
    // destructor to roll back). Joined: this scope's part is done. Either way
    // the scope has ended; a second commit() raises.
    void commit();
    // Owned: rolls back now. Joined: nothing is ended (the caller's scope
    // decides). Ends the scope; harmless when it has ended already.
    void rollback();

    // True when the scope began the transaction.
    bool owns() const { return m_owns; }
    // True until commit() or rollback().
    bool isActive() const { return !m_ended; }
    Transactional& database() const { return m_db; }

private:
    Transactional& m_db;
    bool m_owns = false;
    bool m_ended = false;
};

} // namespace qolt::sql
