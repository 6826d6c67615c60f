/*
 * Writes OBRAS.TXT from four statements built by obras::readStatements and read inside one
 * read-only transaction. Each ColumnTable pairs a record field (the alias) with a selected column:
 * selectList builds the SELECT list, readRows returns the values in that order, and fill looks
 * each alias up in the record layout so that the field's kind chooses amount, date or text
 * formatting. Works are read before the header so the progress maximum covers them; each later
 * statement sets the maximum again from its own row count. The entity filter is appended through
 * the work table's alias, directly for works and through joins for the other three kinds.
 */
#include "annex_text/GerarObras.h"

#include "annex_text/AnnexFileWriter.h"
#include "annex_text/AnnexHeader.h"
#include "annex_text/GerarAnexo13.h"
#include "annex_text/TextFormatters.h"
#include "annex_text/layout/ColumnTable.h"
#include "annex_text/layout/ObrasLayout.h"
#include "annex_text/layout/RecordWriter.h"
#include "platform/sql/SqlBackend.h"
#include "platform/sql/Transaction.h"

namespace qolt {

namespace {

// Aliases must be the field names of the layout's work record, since fill finds each field by
// alias and takes the row value at the same position.
constexpr layout::ColumnTable<14> kObras{{{
    {"IDOBRA", "A.CODIGO"},
    {"OBRA", "A.DESCRICAO"},
    {"OBJETIVO", "A.OBJETIVO"},
    {"LOCALIZACAO", "A.LOCALIZACAO"},
    {"IDCIDADE", "A.CODCIDADE"},
    {"FONTE1", "A.FONTE1"},
    {"VLR_FONTE1", "A.VLR_FONTE1"},
    {"FONTE2", "A.FONTE2"},
    {"VLR_FONTE2", "A.VLR_FONTE2"},
    {"FONTE3", "A.FONTE3"},
    {"VLR_FONTE3", "A.VLR_FONTE3"},
    {"VLRORCAMENTO", "A.VLRORCAMENTO"},
    {"PROJETOEXISTENTE", "A.PROJETOEXISTENTE"},
    {"OBS", "A.OBS"},
}}};

// The work is joined in as B only so the entity filter can apply; every selected column is the
// contract's.
constexpr layout::ColumnTable<17> kContratos{{{
    {"IDSERVICO", "A.CODIGO"},
    {"IDOBRA", "A.CODOBRA"},
    {"SERVICO", "A.SERVICO"},
    {"PROCESSOLICITATORIO", "A.PROCLICIT"},
    {"EMPRESA", "A.EMPRESA"},
    {"CNPJ", "A.CNPJ"},
    {"NCONTRATO", "A.NUMEROCONTRATO"},
    {"VALORCONTRATO", "A.VALORCONTRATO"},
    {"EXECUTADOEXERCICIO", "A.EXECUTADOEXERCICIO"},
    {"AEXECUTAR", "A.AEXECUTAR"},
    {"INICIOCONTRATO", "A.INICIOCONTRATO"},
    {"FIMCONTRATO", "A.FIMCONTRATO"},
    {"ART", "A.ART"},
    {"ISS", "A.ISS"},
    {"CMA", "A.CMA"},
    {"INSS", "A.INSS"},
    {"FISCALCONTRATO", "A.FISCALCONTRATO"},
}}};

// CODCONTOBRA links an event to its contract, through which the statement reaches the work for the
// entity filter.
constexpr layout::ColumnTable<6> kAcompanhamentos{{{
    {"IDACOMPANHAMENTO", "A.CODIGO"},
    {"IDSERVICO", "A.CODCONTOBRA"},
    {"DATAEVENTO", "A.DATAEVENTO"},
    {"RESPONSAVEIS", "A.RESPONSAVEIS"},
    {"SITOBRA", "A.SITOBRA"},
    {"JUSTIFICATIVA", "A.JUSTIFICATIVA"},
}}};

constexpr layout::ColumnTable<10> kObraAditivos{{{
    {"IDADITIVO", "A.CODIGO"},
    {"IDSERVICO", "A.CODCONTOBRA"},
    {"NUMEROADITIVO", "A.NUMEROADITIVO"},
    {"DATAADITIVO", "A.DATAADITIVO"},
    {"PRAZO", "A.PRAZO"},
    {"PRAZOADITADO", "A.PRAZOADITADO"},
    {"VALOR", "A.VALOR"},
    {"VALORADITADO", "A.VALORADITADO"},
    {"ART", "A.ART"},
    {"MOTIVO", "A.MOTIVO"},
}}};

// Fills the record's fields named like the table's columns, each as its field's
// kind asks (a number field takes only the digits and logs any other character).
template <std::size_t N>
void fill(layout::RecordWriter& r, const layout::ColumnTable<N>& table, const QVariantList& row)
{
    const layout::RecordLayout& layout = r.layout();
    for (std::size_t i = 0; i < N; ++i) {
        const std::string alias(table.columns[i].alias);
        const layout::FieldSpec& spec = layout.at(layout.indexOf(alias.c_str()));
        // Row position i matches column i of the table because the statement's SELECT list is
        // built from this same table.
        const QVariant& v = row[qsizetype(i)];
        switch (spec.kind) {
        case layout::FieldKind::Amount:
            r.set(spec.name, valorCampo(v));
            break;
        case layout::FieldKind::Date:
            r.setDate(spec.name, v);
            break;
        default:
            r.set(spec.name, textoCampo(v));
            break;
        }
    }
}

// Both forms of a month or year as it may have been typed: "05" and "5".
QVariantList bothForms(const QString& m1, const QString& m2)
{
    // bothForms("05", "06") gives {"05", "5", "06", "6"}, matching either way the month was typed;
    // a two-digit month such as "10" just appears twice in the IN list.
    return {m1, QString::number(m1.toInt()), m2, QString::number(m2.toInt())};
}

} // namespace

namespace obras {

Statements readStatements(const RunFields& fields, const RunFilter& filter)
{
    QString m1, m2;
    // m1 and m2 receive the bimester's two months as text, later bound as text for typed months
    // and as integers for dates.
    RunFields::monthsOf(fields.bim, m1, m2);
    const QString ano = fields.ANO.trimmed();
    Statements s;
    // Works and contracts by the month and year typed in their register.
    s.obras = QStringLiteral("SELECT ") + kObras.selectList()
        + QStringLiteral(" FROM VUKQX_OBRA A WHERE TRIM(A.ANO) = ? AND TRIM(A.MES) IN (?, ?, ?, ?) ");
    // Values are bound in order: the year, the four month forms, then whatever runEntity appends,
    // which is why the filter is added before ORDER BY.
    s.obrasParams = QVariantList{ano} + bothForms(m1, m2);
    filter.runEntity(QStringLiteral("A")).appendTo(s.obras, s.obrasParams);
    s.obras += QStringLiteral("ORDER BY A.CODIGO");

    s.contratos = QStringLiteral("SELECT ") + kContratos.selectList()
        + QStringLiteral(" FROM VUKQX_CONTOBRA A INNER JOIN VUKQX_OBRA B ON B.CODIGO = A.CODOBRA "
                         "WHERE TRIM(A.ANO) = ? AND TRIM(A.MES) IN (?, ?, ?, ?) ");
    s.contratosParams = QVariantList{ano} + bothForms(m1, m2);
    // Contracts are filtered through their work (B), since the entity is taken from the work.
    filter.runEntity(QStringLiteral("B")).appendTo(s.contratos, s.contratosParams);
    s.contratos += QStringLiteral("ORDER BY A.CODIGO");

    // Events and addenda by their date, through their contract's work.
    const auto byDate = [&](const QString& columns, const char* table, const char* dateColumn, QString& sql,
                            QVariantList& params) {
        // Each statement ends its WHERE with a trailing space so the appended filter and ORDER BY
        // follow cleanly.
        sql = QStringLiteral("SELECT %1 FROM %2 A INNER JOIN VUKQX_CONTOBRA B ON B.CODIGO = A.CODCONTOBRA "
                             "INNER JOIN VUKQX_OBRA C ON C.CODIGO = B.CODOBRA "
                             "WHERE EXTRACT(MONTH FROM A.%3) IN (?, ?) AND EXTRACT(YEAR FROM A.%3) = ? ")
                  .arg(columns, QLatin1String(table), QLatin1String(dateColumn));
        // Dates are matched numerically: months "05" and "06" of "2020" bind 5, 6 and 2020.
        params = {m1.toInt(), m2.toInt(), ano.toInt()};
        filter.runEntity(QStringLiteral("C")).appendTo(sql, params);
        sql += QStringLiteral("ORDER BY A.CODIGO");
    };
    byDate(kAcompanhamentos.selectList(), "VUKQX_ACOMPOBRA", "DATAEVENTO", s.acompanhamentos,
           s.acompanhamentosParams);
    byDate(kObraAditivos.selectList(), "VUKQX_ADITOBRA", "DATAADITIVO", s.aditivos, s.aditivosParams);
    return s;
}

} // namespace obras

void GerarObras(RunContext& ctx)
{
    namespace lo = layout::obras;
    AnnexFileWriter& w = ctx.writer;
    const RunFields& f = ctx.fields;

    ctx.progress.setRecordsMaximum(0);
    AnnexFileScope file(w, QStringLiteral("OBRAS"));
    // The statements are built before the transaction begins; only the reads run inside it.
    const obras::Statements s = obras::readStatements(f, ctx.filter);
    // Every statement of the file reads in one transaction.
    sql::Transaction transaction(ctx.db, sql::TransactionMode::ReadOnly);

    // Works are read before the header is written so the bar's first maximum already counts them.
    const QList<QVariantList> obrasRows = layout::readRows(ctx.db, s.obras, s.obrasParams, kObras);
    // One step for the header, one per record and one for the trailer.
    ctx.progress.setRecordsMaximum(int(obrasRows.size()) + 2);

    writeAnnexHeader(w, lo::header(), QStringLiteral("OBRAS"), f);
    ctx.progress.stepRecord();
    ctx.progress.processEvents();

    // The records of one statement, each filled from its columns by name.
    const auto writeAll = [&](const layout::RecordLayout& recordLayout, const auto& table,
                              const QList<QVariantList>& rows) {
        layout::RecordWriter r(w, recordLayout);
        for (const QVariantList& row : rows) {
            fill(r, table, row);
            r.write();
            ctx.progress.stepRecord();
        }
        ctx.progress.processEvents();
    };

    writeAll(lo::obra(), kObras, obrasRows);
    // Each further statement: its rows, the bar's new maximum, its records.
    const auto next = [&](const layout::RecordLayout& recordLayout, const auto& table, const QString& statement,
                          const QVariantList& params) {
        const QList<QVariantList> rows = layout::readRows(ctx.db, statement, params, table);
        // Plus two keeps the header and trailer steps in the count.
        ctx.progress.setRecordsMaximum(int(rows.size()) + 2);
        writeAll(recordLayout, table, rows);
    };
    next(lo::contrato(), kContratos, s.contratos, s.contratosParams);
    next(lo::acompanhamento(), kAcompanhamentos, s.acompanhamentos, s.acompanhamentosParams);
    next(lo::aditivo(), kObraAditivos, s.aditivos, s.aditivosParams);
    // Committed after the last read; the trailer needs no data.
    transaction.commit();

    layout::RecordWriter trailer(w, lo::trailer());
    trailer.write();
    ctx.progress.stepRecord();
    file.close();
}

} // namespace qolt
