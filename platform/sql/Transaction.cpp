#include "platform/sql/Transaction.h"

#include <stdexcept>

namespace qolt::sql {

Transaction::Transaction(Transactional& db, TransactionMode mode)
    : m_db(db)
{
    if (!m_db.inTransaction()) {
        m_db.begin(mode);
        m_owns = true;
    }
}

Transaction::~Transaction()
{
    if (m_owns && !m_ended && m_db.inTransaction()) {
        try {
            m_db.rollback();
        } catch (...) {
            // Nothing of the scope's work was committed; a failed rollback leaves
            // the database to discard it when the connection ends.
        }
    }
}

void Transaction::commit()
{
    if (m_ended)
        throw std::logic_error("The transaction scope has already ended");
    if (m_owns)
        m_db.commit();
    m_ended = true;
}

void Transaction::rollback()
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_owns && m_db.inTransaction())
        m_db.rollback();
}

} // namespace qolt::sql
