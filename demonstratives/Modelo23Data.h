#pragma once
// Data of the unpaid-commitments demonstratives (Quadro 02 and Modelo 23):
// the commitments registered as unpaid at the end of the exercise, and the
// carried-over ones paid and cancelled up to a date, each split into processed
// and unprocessed amounts. No widgets: the form and the tests fill it alike.
#include "platform/dataset/ClientDataSet.h"

#include <QDate>
#include <QString>
#include <optional>

namespace qolt::sql {
class Backend;
}

namespace qolt::demonstratives {

struct Modelo23Filter {
    QString exercicio;              // MEXER: the registered block is read at 31 December of it
    QDate situacao;                 // the paid and cancelled blocks are read at this date
    std::optional<int> empresa;     // an entity, or none for the consolidated municipality
    bool somenteComValores = true;  // leave out groups whose two amounts are both zero
};

class Modelo23Data {
public:
    explicit Modelo23Data(sql::Backend& db);

    // Runs the three selects (every value bound) and leaves the datasets open
    // on their first rows. Throws ConvertError for an exercise that is not a
    // year, and the database's error when a select fails.
    void open(const Modelo23Filter& filter);
    void close();

    // Fields of all three: NEMPG, DATAE, DESFORNOME, UNIDADE, FONTE, FUNCIONAL;
    // amounts (exact decimals): INSCR_NAOPROC, INSCR_PROC / PAGO_NAOPROC,
    // PAGO_PROC / ANULA_NAOPROC, ANULA_PROC.
    ClientDataSet CdsInscr{QStringLiteral("CdsInscr")};
    ClientDataSet CdsPagos{QStringLiteral("CdsPagos")};
    ClientDataSet CdsCanc{QStringLiteral("CdsCanc")};

    // The statements; parameters in order: the date, then the entity when
    // `porEntidade`.
    static QString sqlInscritos(bool porEntidade, bool somenteComValores);
    static QString sqlPagos(bool porEntidade, bool somenteComValores);
    static QString sqlCancelados(bool porEntidade, bool somenteComValores);

private:
    sql::Backend& m_db;
};

} // namespace qolt::demonstratives
