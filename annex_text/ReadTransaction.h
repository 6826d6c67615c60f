#pragma once
#include "platform/sql/SqlBackend.h"

namespace qolt {

// The read transaction of one generator's step: joins the connection's open
// transaction, or begins one and ends it (commit() at the end of the reads,
// a rollback when the step is left by an error).
class ReadTransaction {
public:
    explicit ReadTransaction(sql::Backend& db) : m_db(db), m_own(!db.inTransaction())
    {
        if (m_own)
            m_db.begin();
    }
    ~ReadTransaction()
    {
        if (m_own && m_db.inTransaction()) {
            try {
                m_db.rollback();
            } catch (...) {
            }
        }
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

    void commit()
    {
        if (m_own && m_db.inTransaction())
            m_db.commit();
    }

private:
    sql::Backend& m_db;
    bool m_own;
};

} // namespace qolt
