#pragma once
// Small helpers shared by the shell tests.
#include "fixtures/FixtureDatabase.h"
#include "platform/firebird/FbConnection.h"
#include "platform/firebird/FbStatement.h"
#include "platform/sql/Transaction.h"

#include <QString>
#include <ostream>

// Marks the one-time update of the sources of funds as done in the exercise
// database `database`, so that its question stays away at start-up.
inline void markSourcesOfFundsUpdated(const QString& database)
{
    qolt::fb::Connection c;
    c.open(qolt::fixtures::FixtureDatabase::paramsFor(database));
    qolt::sql::Transaction tr(c);
    qolt::fb::Statement st(c, "UPDATE OR INSERT INTO FONCODIGO (FONCODIGO, FONCODIGODESC, TIPO, FONCODIGOVUK) "
                              "VALUES ('122', 'Marcador', 'P', '122') MATCHING (FONCODIGO)");
    st.execute();
    tr.commit();
}
