#pragma once
// Quadro 07: revenue and spending on public health actions and services.
// Block A the tax and transfer revenues (the base), block B the own health
// spending with its deductions, and the summary against the 15 % the base
// requires. The categories of items 5, 6 and 7 come from the Quadro 07
// window's filters, each bound as a parameter. No widgets.
#include "demonstratives/ReportFrame.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/money/Decimal.h"
#include "platform/report/ClientDataSetPipeline.h"
#include "platform/report/Report.h"
#include "platform/system/WaitWindow.h"

#include <array>

namespace qolt::demonstratives {

class Quadro07Report {
public:
    static inline const QString Titulo =
        QStringLiteral("DEMONSTRATIVO DAS RECEITAS E DESPESAS COM AÇÕES E SERVIÇOS PÚBLICOS DE SAÚDE");
    // A code no category has: what an item without categories deducts.
    static inline const QString SemCategoria = QStringLiteral("X.X.XX.XX.XX");

    explicit Quadro07Report(sql::Backend& db);

    // Parameters: the period start and end for each of the twelve lines.
    static QString sqlBlocoA();
    // The statement for lists of `n5`, `n6`, `n7` categories (at least one each).
    static QString sqlBlocoB(int n5, int n6, int n7);
    // Its parameters, in order; an empty list becomes SemCategoria.
    static QVariantList parametrosBlocoB(const QDate& inicio, const QDate& fim, QStringList l5, QStringList l6,
                                         QStringList l7);
    // The summary's result: "DÉFICIT -2,50%" or "SUPERÁVIT +0,00%" for a percentage applied.
    static QString resultado(const Decimal& percentual);

    // ImprimirQuadro7: builds both blocks from the item lists, computes the
    // summary and prints. `espera` (when given) shows "Aguarde.... " while the
    // blocks are read, and is closed before the report is shown or on an error.
    void imprimir(const QStringList& itens5, const QStringList& itens6, const QStringList& itens7,
                  QWidget* parent = nullptr, WaitWindow* espera = nullptr);
    // The same without printing (the figures below are then set).
    void montar(const QString& exercicio, const QStringList& itens5, const QStringList& itens6,
                const QStringList& itens7);

    const Decimal& totalImpostos() const { return m_ta; }    // TA
    const Decimal& valorMinimo() const { return m_m; }       // M = TA × 0.15
    const Decimal& recursosProprios() const { return m_o; }  // O
    const Decimal& percentual() const { return m_p; }        // P
    const QString& textoResultado() const { return m_resultado; }
    report::Report& report() { return RelQuadro7; }

    ClientDataSet cdsQuadro7A{QStringLiteral("cdsQuadro7A")};
    ClientDataSet cdsQuadro7B{QStringLiteral("cdsQuadro7B")};

private:
    sql::Backend& m_db;
    Decimal m_ta, m_m, m_o, m_p;
    QString m_resultado;
    report::Report RelQuadro7;
    report::ClientDataSetPipeline m_a;
    report::ClientDataSetPipeline m_b;
};

} // namespace qolt::demonstratives
