#pragma once
// Quadro 05: additional credits. Block A the supplementary credits per decree,
// block B the special and extraordinary credits per law and decree, each with
// the sums per source of funds; block C the movement of the budget allocation
// (initial budget, additional credits by kind, cancellations, final budget).
// No widgets.
#include "demonstratives/ReportFrame.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/money/Decimal.h"
#include "platform/report/ClientDataSetPipeline.h"
#include "platform/report/Report.h"

#include <array>

namespace qolt::demonstratives {

class Quadro05Report {
public:
    static inline const QString Titulo = QStringLiteral("CRÉDITOS ADICIONAIS");
    static inline const QString TituloA = QStringLiteral(
        "BLOCO A – DECRETOS DE ABERTURA DE CRÉDITOS ADICIONAIS SUPLEMENTARES – LEI ORÇAMENTÁRIA ANUAL Nº");
    // Captions of block C's seven lines, in print order.
    static const std::array<QString, 7>& itensBlocoC();

    explicit Quadro05Report(sql::Backend& db);

    static QString sqlQuadro5A();
    static QString sqlQuadro5B();
    static QString sqlQuadro5C();

    // Block C's seven values from the rows (ORDEM, DESCRICAO, VALOR) of its
    // statement: each row goes to the line whose caption it names (upper-cased,
    // trimmed); lines 1, 2 and 6 also add into line 7, the final budget, so the
    // cancellations enter it with their negative sign.
    static std::array<Decimal, 7> valoresBlocoC(ClientDataSet& rows);

    void open();
    void imprimir(QWidget* parent = nullptr);
    report::Report& report() { return RelQuadro5; }

    // A: DECRETO, DATAPUB, VEICPUB, SUPERAVIT, EXCESSO, ANULACAO, OPERACAO.
    ClientDataSet cdsQuadro5A{QStringLiteral("cdsQuadro5A")};
    // B: LEI, DECRETO, DATAPUB, VEICPUB, the four sums, TIPO.
    ClientDataSet cdsQuadro5B{QStringLiteral("cdsQuadro5B")};
    // C: ORDEM, DESCRICAO, VALOR.
    ClientDataSet cdsQuadro5C{QStringLiteral("cdsQuadro5C")};

private:
    sql::Backend& m_db;
    report::Report RelQuadro5;
    report::ClientDataSetPipeline m_a;
    report::ClientDataSetPipeline m_b;
};

} // namespace qolt::demonstratives
