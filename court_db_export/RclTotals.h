#pragma once
// The yearly register of net current revenue totals ("RREO_ANEXO03_TOT.XML"):
// one row per exercise with the totals of the twelve months ending in each
// month and bimester, and the previous exercise's total, all read from line
// 45 of the Anexo 03 print table. Nothing in the program's windows reaches
// these operations.
#include "court_db_export/RclPrintTable.h"
#include "platform/money/Decimal.h"
#include "platform/sql/SqlBackend.h"

#include <QList>
#include <QString>
#include <optional>

namespace qolt {
class ClientDataSet;
}

namespace qolt::courtdb {

class DatapacketSource;

// ANO, NOME, BIM1..BIM6, SALD_ANT, MES1..MES12.
const QList<RclPacketColumn>& rclTotalsColumns();

// The reference month of the end date "'dd.mm.yyyy'" (its fifth and sixth
// characters); 0 when there is none (an empty end date).
int rclReferenceMonthOf(const QString& dataFim);

// Calcula_RCL of the unit: the sum of VALOR01..VALOR12 of line 45 of the print
// table (0 without the line); nothing without a print table in the store.
std::optional<Decimal> rclTotalAnterior(DatapacketSource& store, const QString& dataFolder);

// CALCULA_RCL_TOT: the sum of the twelve months of line 45 that end in the
// reference month (month m: VALOR(m+1) .. VALOR(m+12)); 0 without line 45 or
// without a reference month. RclError without a print table.
Decimal rclTotal12Meses(DatapacketSource& store, const QString& dataFolder, int referenceMonth);

// SALVA_RCL_TOT: the row of exercise `ano` of the register (created with the
// rows of `ano` - 1 and `ano` when the store lacks it or cannot read it; an
// older register without the month fields is copied into the current layout)
// gets MESm and, in the last month of a bimester, BIMb := total12Meses, and
// SALD_ANT := totalAnterior. Without a reference month nothing of a month is
// written.
void salvaRclTot(DatapacketSource& store, const QString& dataFolder, int ano, int referenceMonth,
                 const Decimal& total12Meses, const Decimal& totalAnterior);

} // namespace qolt::courtdb
