#pragma once
// The print table of RREO Anexo 03 ("RREO_ANEXO03_PRINT.XML", which the court
// export of Anexo 03 reads): built from the typed previous exercise
// ("RREO_ANEXO03_DADOS.XML") and the monthly tables, and the pass that
// recomputes its lines with a formula. Nothing in the program's windows
// reaches these operations; they work on the datapacket store they are given.
#include "court_db_export/RclTable.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/sql/SqlBackend.h"

#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace qolt::courtdb {

class DatapacketSource;

// The print table's datapacket, in the data folder.
extern const QString kRclPrintPacket;
// A datapacket `name` of the data folder `dataFolder`.
QString rclPacketPath(const QString& dataFolder, const QString& name);
// The print table's field of the month `month` (1..24: previous exercise
// January .. current December): VALOR01 .. VALOR24.
QString rclMonthField(int month);

// One column of a datapacket layout of the net current revenue.
struct RclPacketColumn {
    const char* name;
    sql::FieldKind kind;
    int size;  // characters of a text; decimals of an amount
};
// Closes `cds` and gives it exactly the fields of `columns`, empty and open.
void createRclPacket(ClientDataSet& cds, const QList<RclPacketColumn>& columns);
// SEQ, CALCULO, CODRE, RECUR, NOCAT, TIPO, TPEM, SIGAPLRF_RO, VALOR01..VALOR24, PREV_ATUAL.
const QList<RclPacketColumn>& rclPrintColumns();
// An empty print table of that layout (the typed data's layout).
void createRclPrintTable(ClientDataSet& cds);

// Twenty-four months (0..23: previous exercise January .. current December)
// and the forecast (24).
using RclPrintAmounts = std::array<Decimal, 25>;
constexpr int kRclPrintForecast = 24;

// The formula rule of the print table: each operand (a line number) is closed
// by the operator after it, which applies to it; an operand the table lacks
// changes nothing. "/" gives 0 for a month whose operand is 0; the forecast:
// with `titles` "*" and "/" leave it unchanged, otherwise a zero forecast
// operand of "/" raises RclError. Results are kept to four decimals.
RclPrintAmounts evaluateRclPrintFormula(const QString& formula,
                                        const std::function<std::optional<RclPrintAmounts>(int seq)>& operand,
                                        bool titles);

struct RclPrintSettings {
    QString estado;                // EstadoRCL
    bool somaRclAnterior = false;  // SomaRCLAnterior: adds the previous exercise's table to VALOR01..VALOR12
};

// CalcDig: the new print table from the typed data (lines 35 and 36 dropped,
// line 30's and 34's formulas, the lines 39/40 of "RO" and "PI"), the current
// table added into VALOR13..VALOR24 with its forecast, and with
// `somaRclAnterior` the previous table into VALOR01..VALOR12. The store's old
// print table is replaced only once the new one is built: without the typed
// data RclError is raised and the old one stays.
void calcDig(DatapacketSource& store, const QString& dataFolder, const RclTable* anterior, const RclTable& atual,
             const RclPrintSettings& settings = {});

// CAMPOS_CALCULADOS_FORMULA / CAMPOS_CALCULADOS_TITULOS: recompute the value
// lines ("VA", and any but "TI") or the title lines ("TI") that carry a
// formula, every operand read from the print table as stored before the pass.
// Nothing happens without a print table in the store. The table is stored only
// when the whole pass succeeds.
void camposCalculadosFormula(DatapacketSource& store, const QString& dataFolder);
void camposCalculadosTitulos(DatapacketSource& store, const QString& dataFolder);

} // namespace qolt::courtdb
