#pragma once
// The monthly net current revenue table (RREO Anexo 03) of one exercise, built
// from the accounting database: its line definitions (one table, by state),
// the formula rule of its computed lines, and the builder. Nothing in the
// program's windows reaches it; it is offered as engine functions taking the
// connections, the exercise and the bimester.
#include "platform/money/Decimal.h"

#include <QList>
#include <QVariant>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <stdexcept>

namespace qolt {
class ClientDataSet;
namespace sql {
class Backend;
}
}

namespace qolt::courtdb {

class DatapacketSource;

// A failure of the net current revenue calculation the user can read.
class RclError : public std::runtime_error {
public:
    explicit RclError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Twelve months (0..11) and the updated forecast (12).
using RclAmounts = std::array<Decimal, 13>;
constexpr int kRclForecast = 12;

// One line of the table.
struct RclLine {
    int seq = 0;
    QString exportar;
    QString codre;
    QString nome;
    QString ano;
    RclAmounts valores{};
    QString filtro;    // the forecast statement run for the line; empty without filter
    QString sigaplrf;  // SIGAPLRF_RO
};
using RclTable = QList<RclLine>;

// The condition that stands for the PACS/PSF placeholder of line 40. Only
// conditions defined here can be chosen; None gives the line zeros.
enum class PacsPsfCondition { None };

// The settings that steer the builder (module-level values of the original).
struct RclSettings {
    QString ano;                       // AnoRCL: written into ANO, compared with "2013"
    int divisor = 1;                   // DivisorRCL
    QString metodoFundeb;              // "1724" looks up the municipality's FUNDEB switch
    QString estado;                    // EstadoRCL: "PR", "MS", "RO", "PI" or any other
    QString deducoesAdicionais;        // "S" adds lines 39/40 of RO and 40 of PI
    PacsPsfCondition pacsPsf = PacsPsfCondition::None;  // FiltroPacsPsfRCL
    QString origemPacsPsf;             // "D": line 40 from liquidated personnel expenditure
    QString cnpjSemDeducoes1328;       // the municipality (CADCLI.CGC) whose line 9 leaves out "1328"
};

// One step of the builder: a line read from the accounting database (no
// filter: zeros) or a computed line (`formula` set).
struct RclStep {
    int seq = 0;
    QString codre;
    QString exportar;
    std::optional<QString> filter;
    QString nome;
    QString sigaplrf;
    QString formula;  // non-empty: SomaLinhasRCL of line `seq`
};

// The builder's steps in order for the settings, the FUNDEB switch ("S" or
// not) and the municipality's CNPJ.
QList<RclStep> rclSteps(const RclSettings& settings, const QString& fundebSwitch, const QString& cnpj);

// The formula with "SOMA(a:b)" replaced by "a+a+1+...+b+" (empty when b < a).
QString expandRclSoma(const QString& formula);

// Walks a formula of line operands: every character up to one of "+", "-",
// "*", "/" is gathered as the operand text, and the operator closes it:
// `apply(operand text, operator)`. Characters after the last operator are
// ignored. Both formula rules of the net current revenue use it.
void walkRclFormula(const QString& formula, const std::function<void(const QString& operand, char op)>& apply);

// A database or datapacket value as an exact amount: NULL gives 0, a binary
// floating-point value goes through its shortest text.
Decimal rclAmountOf(const QVariant& value);

// Evaluates a formula over line operands: each operand (a line number) is
// closed by the operator that follows it and that operator applies to it:
// "+" adds, "-" subtracts, "*" multiplies the running totals by the operand,
// "/" divides them by it (all thirteen totals become 0 when the operand's
// January is 0; a month whose operand is 0 gives 0; a zero forecast raises
// RclError). Characters after the last operator are ignored; any other
// character than a digit or an operator raises RclError.
RclAmounts evaluateRclFormula(const QString& formula, const std::function<RclAmounts(int seq)>& operand);

// SomaLinhasRCL: line `target` of `table` := the formula over the lines as they
// stand (sums of every row with the operand's SEQ), each rounded to two
// decimals; nothing changes when the table has no line `target`.
void somaLinhasRCL(RclTable& table, int target, const QString& formula);

// Sign rule of the deduction lines 30, 35, 36, 38 and 39: other states turn a
// negative value positive; "PI" changes the sign of every non-zero value.
bool rclSignRuleApplies(int seq);
Decimal rclSigned(const Decimal& value, const QString& estado);

// The reference month of a bimester (2, 4 .. 12) and the end date the totals
// read, "'dd.mm.yyyy'" with the apostrophes, of that month in `year`.
int rclReferenceMonth(int bimester);
QString rclDataFim(int bimester, int year);

// GeraQuadro: the table of the exercise of `db`, every statement in one
// read-committed transaction of `db`; one grouped statement gives a line's
// twelve months.
RclTable geraQuadroRCL(sql::Backend& db, const RclSettings& settings);

// The table as the client dataset of the original (SEQ, EXPORTAR, CODRE, NOME,
// ANO, VALOR1..VALOR12, PREV_ATUAL, FILTRO, SIGAPLRF_RO), indexed on SEQ.
void rclToDataSet(const RclTable& table, ClientDataSet& cds);

// What Calcula_RCL leaves.
struct RclResult {
    std::optional<RclTable> anterior;  // cdsRCLant: only with the previous exercise's database
    RclTable atual;                    // cdsRCL
    QString dataFim;                   // DataFimRCL: only with the previous exercise's database
};

// TDM.Calcula_RCL: sets CADCLI.RREO_RCL_FUNDEB to 'N' in each database given
// (its own transaction each), then builds the previous exercise's table (when
// `anterior` is given) and the current one, with year `ano` (and `ano` - 1),
// divisor 1 and the FUNDEB method "9795". `settings` gives the state and the
// other values nothing in the program sets. When `store` is given each table
// is saved as "RREO_ANEXO03_RCL.XML" of `dataFolder` (the current one last).
RclResult calculaRCL(sql::Backend& atual, sql::Backend* anterior, const QString& ano, int bimester,
                     RclSettings settings = {}, DatapacketSource* store = nullptr, const QString& dataFolder = {});

} // namespace qolt::courtdb
