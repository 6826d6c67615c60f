#pragma once
#include <QString>

namespace qolt {

// Pieces of the statements that read the commitments (DESPES) of the budget
// lines (DESDIS) carried over from earlier exercises: the expenditure file
// and the expenditure by function and subfunction.
//
// The commitments table has no index on its budget line (FICHA), so each of
// these statements reads it whole. Joined on the line's key itself, Firebird
// looks up the line of every commitment through the line's primary key, one
// index lookup per commitment of the exercise, to keep the few on carried-over
// lines. Joined on an expression of the line's key, it selects the lines the
// statement asks for (few), keeps them in a hash table and reads the
// commitments once, matching each in memory. Same rows, same result.
inline QString commitmentLineJoin(const QString& commitment, const QString& line)
{
    return QStringLiteral("INNER JOIN DESDIS ") + line + QStringLiteral(" ON ") + line + QStringLiteral(".FICHA + 0 = ")
        + commitment + QStringLiteral(".FICHA ");
}

// A commitment's unprocessed payable: its value when it was not liquidated in
// a year before the exercise (CADCLI.MEXER), else 0. The liquidation check sits
// in the result, not in the statement's conditions, so that it runs only for
// the commitments the join kept and not for every commitment the table holds.
inline QString unprocessedPayable(const QString& commitment)
{
    return QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM VIEWLIQ V WHERE V.PKEMP = ") + commitment
        + QStringLiteral(".PKEMP AND EXTRACT(YEAR FROM V.DATAE) < (SELECT CADCLI.MEXER FROM CADCLI)) THEN 0 ELSE ")
        + commitment + QStringLiteral(".VADEM END");
}

// The unprocessed payables of the commitments a statement keeps (zero without any).
inline QString unprocessedPayablesSum(const QString& commitment)
{
    return QStringLiteral("CAST(COALESCE(SUM(") + unprocessedPayable(commitment)
        + QStringLiteral("), 0) AS NUMERIC(18,2))");
}

} // namespace qolt
