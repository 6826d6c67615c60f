#pragma once
// The demonstrative of personnel expenditure against net current revenue for
// the twelve months that end in a given month (Calcula_Despesa of the data
// module). Nothing in the program's windows reaches it; it reads the
// accounting databases it is given and the monthly net current revenue tables.
#include "court_db_export/RclTable.h"
#include "platform/money/Decimal.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace qolt::sql {
class Backend;
}

namespace qolt::courtdb {

// One line of the demonstrative. valor[0] is the column valor02 (eleven
// months before the given month), valor[11] the column valor13 (the month).
struct DespesaLine {
    int tipo = 0;
    QString descricao;
    std::array<Decimal, 12> valor{};
    Decimal total;
    std::optional<Decimal> inscExerc;  // unprocessed payables at year end (month 12 only)
};

struct DespesaInput {
    sql::Backend* atual = nullptr;     // the exercise's accounting database (Conexao)
    sql::Backend* anterior = nullptr;  // the previous exercise's (ConexaoAnt); nullptr when not connected
    QString mes;                       // "01".."12"
    QString ano;                       // the year of `mes`
    QString empresa;                   // the entity; empty for the consolidated municipality
    QString mexer;                     // the exercise of `atual` (CADCLI.MEXER)
    const RclTable* rcl = nullptr;     // cdsRCL
    const RclTable* rclAnt = nullptr;  // cdsRCLant (may be nullptr: zeros)
    int bimester = 0;                  // the bimester that ends in `mes`
    QString dataFolder;                // RetornaCaminho("D"), for the typed previous-exercise file
};

// The lines in their order (Tipo 1 to 13, 15, 16). Each call starts from an
// empty demonstrative, so a second call gives the same totals. Every value is
// bound; each database is read in one read-committed transaction.
QList<DespesaLine> calculaDespesa(const DespesaInput& input);

// The typed previous-exercise file of an entity: "ANX1_DP_P632_Dados" + the
// whole entity number + ".XML".
QString despesaTypedFileName(int empresa);

} // namespace qolt::courtdb
