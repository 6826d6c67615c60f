#pragma once
// The one transaction a reading step opens around all its selects, so they see
// one state of the database. When the backend is already inside a transaction the
// step takes part in it and leaves it to its owner. Leaving the scope without
// commit() rolls back (nothing was written), whatever happened.
#include "platform/sql/SqlBackend.h"

namespace qolt::sql {

class ReadTransaction {
public:
    explicit ReadTransaction(Backend& db) : m_db(db), m_own(!db.inTransaction())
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
        if (m_own)
            m_db.commit();
    }

private:
    Backend& m_db;
    bool m_own;
};

} // namespace qolt::sql
