#pragma once
// Modelo 20: management performance. Per program and action, the authorised
// allocation, the liquidated spending and its percentage, and the planned and
// achieved physical targets of the multi-year plan. No widgets.
#include "demonstratives/StatementReport.h"
#include "platform/money/Decimal.h"

#include <optional>

namespace qolt::demonstratives {

// CdsRel: PROGRAMA, ACAO, PRODUTO, MEDIDA, COMENTARIO, DOTAC_ATUAL, LIQUIDADO,
// META_PREVISTA, META_REALIZADA.
class Modelo20Report : public StatementReport {
public:
    static inline const QString Titulo = QStringLiteral("MODELO 20 - RELATÓRIO DE DESEMPENHO DE GESTÃO");

    explicit Modelo20Report(sql::Backend& db);

    // Parameters: the period start and end, the exercise's year, the last day of the exercise.
    static QString sql();
    // PERCENTUAL: liquidated ÷ authorised × 100 to four decimals; nothing when
    // nothing was liquidated, 0 when there is no authorised allocation.
    static std::optional<Decimal> percentual(const QVariant& liquidado, const QVariant& dotacao);

    void open(const QString& exercicio) override;
};

} // namespace qolt::demonstratives
