#pragma once
#include <QString>
#include <QVariantList>

namespace qolt {

// A piece of SQL text with "?" placeholders and the values bound to them, in
// order. The text is always our own; values never enter it.
struct SqlFragment {
    QString sql;
    QVariantList params;

    bool isEmpty() const { return sql.isEmpty(); }
    // Appends this fragment's text and values to a statement being composed.
    void appendTo(QString& statement, QVariantList& values) const
    {
        statement += sql;
        values += params;
    }
};

// The filter a run applies to the bimonthly annexes: one entity, the
// consolidated municipality (entity "0": no condition), or one fund.
//
// Whole filter (entity or fund):  " AND B.EMPRESA = ? "  or  " AND B.FUNDO = ? "
// Entity part alone (the fund filter then selects everything): " AND A.EMPRESA = ? "
// The alias is the letter the statement gives the table that carries EMPRESA
// and FUNDO; it must be a plain identifier (it is part of our own text).
class RunFilter {
public:
    enum class Kind { Entity, Fund };

    RunFilter() = default;
    // `empresa` is the entity number as text without leading zeros ("0" for the
    // consolidated municipality); `fundo` the fund code (used with Kind::Fund).
    RunFilter(Kind kind, const QString& empresa, const QString& fundo = QString());
    static RunFilter entity(const QString& empresa) { return RunFilter(Kind::Entity, empresa); }
    static RunFilter fund(const QString& fundo, const QString& empresa = QStringLiteral("0"))
    {
        return RunFilter(Kind::Fund, empresa, fundo);
    }

    Kind kind() const { return m_kind; }
    const QString& empresa() const { return m_empresa; }
    const QString& fundo() const { return m_fundo; }
    bool isConsolidated() const { return m_kind == Kind::Entity && isConsolidatedEntity(m_empresa); }

    // The whole filter on the table aliased `alias`.
    SqlFragment where(const QString& alias = QStringLiteral("B")) const;
    // Only the entity condition (nothing for the consolidated run or a fund run).
    SqlFragment entityPart(const QString& alias = QStringLiteral("B")) const;
    // The condition on the run's entity whatever the filter's kind (a fund run
    // has its entity too); nothing for the consolidated municipality.
    SqlFragment runEntity(const QString& alias = QStringLiteral("B")) const;

    static bool isConsolidatedEntity(const QString& empresa);

private:
    SqlFragment condition(const QString& alias, const QString& column, const QVariant& value) const;

    Kind m_kind = Kind::Entity;
    QString m_empresa = QStringLiteral("0");
    QString m_fundo;
};

} // namespace qolt
