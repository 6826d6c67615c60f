/*
 * Writes each annual LDO annex through one routine, gerarAnexoLdo, driven by the annex number:
 * kMembers maps the number to its table, order column, datapacket file and header shape. The
 * annex's detail layout decides which columns are read (columnsOf), and that same list drives both
 * sources, the SQL table after 2013 or the datapacket file otherwise, so each row's values line up
 * by position with the layout's value fields. The header is written first, then all rows are read
 * before any detail record, so the progress maximum is known while they are written.
 * anexoldo::codigo renumbers the codes of annexes 32, 33 and 36 as they are written.
 */
#include "annex_text/GerarAnexoLDO.h"

#include "annex_text/AnnexFileWriter.h"
#include "platform/system/Clock.h"
#include "annex_text/GerarAnexo13.h"
#include "annex_text/TextFormatters.h"
#include "annex_text/layout/AnexoLdoLayout.h"
#include "annex_text/layout/ColumnTable.h"
#include "annex_text/layout/RecordWriter.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/sql/SqlBackend.h"
#include "platform/sql/Transaction.h"

#include <stdexcept>
#include <vector>

namespace qolt {

namespace {

// One annual annex: the table it copies (only these names ever reach a
// statement), the column it is ordered by and the datapacket file of the
// exercises up to 2013.
struct LdoMember {
    int annex;
    const char* table;
    const char* order;
    const char* datapacket;
    bool dateFirst; // the header has the date before the time
};

// Annex 34 has no entry, so member(34) throws; the header's order and date flags differ only for
// annexes 31 and 35.
constexpr LdoMember kMembers[] = {
    {29, "LDO_META", "COD", "LDOMETAS.XML", false},
    {30, "LDO_AVALIACAO", "COD", "LDOAVA.XML", false},
    {31, "LDO_COMPARADA", "COD", "LDOCOMPARA.XML", true},
    {32, "LDO_PATRIMONIO", "COD", "LDOPATR.XML", false},
    {33, "LDO_ALIENACAO", "COD", "LDOATIVOS.XML", false},
    {35, "LDO_RENUNCIA", "TRIBUTO", "LDORENUNCIA.XML", true},
    {36, "LDO_MARGEM", "COD", "LDOMARGEM.XML", false},
    {37, "LDO_RISCOS", "COD", "LDORISCO.XML", false},
};

const LdoMember& member(int annex)
{
    for (const LdoMember& m : kMembers)
        if (m.annex == annex)
            return m;
    // Reached only for a number not in kMembers; the public GerarAnexo entry points pass only
    // listed numbers.
    throw std::logic_error("no annual LDO annex " + std::to_string(annex));
}

// The last exercise whose LDO annexes come from the datapacket files.
constexpr int kLastDatapacketYear = 2013;

// The columns a detail record reads: its value fields, named after them.
QStringList columnsOf(const layout::RecordLayout& r)
{
    QStringList out;
    // Fields that take no value are skipped, so the list, and every row built from it, holds one
    // entry per value field in the layout's order.
    for (int i = 0; i < r.size(); ++i)
        if (r.at(i).takesValue())
            out << QString::fromLatin1(r.at(i).name);
    return out;
}

// The rows of the table, in order, one value per column of `columns`.
QList<QVariantList> rowsFromTable(RunContext& ctx, const LdoMember& m, const QStringList& columns)
{
    // Column names come from the layout and the table and order names from kMembers, so only the
    // year is bound: annex 35 gives "SELECT ... FROM LDO_RENUNCIA WHERE ANO = ? ORDER BY TRIBUTO".
    const QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + QString::fromLatin1(m.table) + QStringLiteral(" WHERE ANO = ? ORDER BY ")
        + QString::fromLatin1(m.order);
    auto c = ctx.db.select(sql, {ctx.fields.ANO});
    // Positions are looked up once by name, so each row keeps the order of `columns` whatever
    // order the cursor returns them in.
    std::vector<int> at;
    for (const QString& col : columns)
        at.push_back(layout::columnIndex(*c, col.toLatin1().constData()));
    QList<QVariantList> rows;
    while (c->next()) {
        QVariantList row;
        row.reserve(columns.size());
        for (int i : at)
            row << c->value(i);
        rows << row;
    }
    return rows;
}

// The rows of the module's datapacket file, in order.
QList<QVariantList> rowsFromDatapacket(RunContext& ctx, const LdoMember& m, const QStringList& columns)
{
    // Without a RetornaCaminho service the folder is empty and the datapacket name is used as it
    // stands.
    const QString folder = ctx.services.RetornaCaminho ? ctx.services.RetornaCaminho(QStringLiteral("D")) : QString();
    ClientDataSet cds(QStringLiteral("CdsXML"));
    cds.loadFromFile(folder + QString::fromLatin1(m.datapacket));
    // Indexing by the order column makes first() and next() walk the rows in that column's order,
    // as the table path's ORDER BY does.
    cds.setIndexFieldNames(QString::fromLatin1(m.order));
    QList<QVariantList> rows;
    for (cds.first(); !cds.eof(); cds.next()) {
        QVariantList row;
        row.reserve(columns.size());
        for (const QString& col : columns)
            row << cds.fieldByName(col).value();
        rows << row;
    }
    return rows;
}

void gerarAnexoLdo(RunContext& ctx, int annex)
{
    namespace ldo = layout::anexoldo;
    const LdoMember& m = member(annex);
    const RunFields& f = ctx.fields;
    AnnexFileWriter& w = ctx.writer;
    const layout::RecordLayout& detalhe = ldo::detail(annex);
    const QStringList columns = columnsOf(detalhe);

    ctx.progress.setRecordsMaximum(0);
    const QString numero = QString::number(annex);
    AnnexFileScope file(w, QStringLiteral("ANEXO") + numero);

    const Clock& clock = Clock::instance();
    // The header layout depends on whether the date precedes the time and on the trimmed length of
    // the organ code.
    const layout::RecordLayout cabecalho = ldo::header(m.dateFirst, int(f.codorgao.trimmed().size()));
    layout::RecordWriter header(w, cabecalho);
    // Annex 29 writes "0A29_" here; the organ's name is cut to its field's width before it is set.
    header.set("ANEXO", QStringLiteral("0A") + numero + QLatin1Char('_'))
        .set("ANO", f.ANO)
        .set("BIM", f.bim)
        .set("ANO2", f.ANO)
        .set("BIM2", f.bim)
        .set("TIPOARQUIVO", f.tipo)
        .set("HORA", clock.timeText())
        .set("DATA", clock.dateText())
        .set("CODORGAO", f.codorgao)
        .set("NOMEORGAO", f.nomeorgao.left(header.layout().width("NOMEORGAO")));
    header.write();
    ctx.progress.processEvents();

    QList<QVariantList> rows;
    // ANO "2014" reads the LDO table and "2013" the datapacket; a non-numeric ANO converts to 0
    // and so also takes the datapacket.
    if (f.ANO.toInt() > kLastDatapacketYear) {
        sql::Transaction transaction(ctx.db, sql::TransactionMode::ReadOnly);
        rows = rowsFromTable(ctx, m, columns);
        transaction.commit();
    } else {
        rows = rowsFromDatapacket(ctx, m, columns);
    }
    ctx.progress.setRecordsMaximum(int(rows.size()));

    layout::RecordWriter r1(w, detalhe);
    for (const QVariantList& row : rows) {
        for (int i = 0; i < columns.size(); ++i) {
            const QByteArray name = columns[i].toLatin1();
            // Each name in `columns` was taken from this layout, so indexOf finds it.
            const layout::FieldSpec& spec = detalhe.at(detalhe.indexOf(name.constData()));
            const QVariant& v = row[i];
            if (spec.kind == layout::FieldKind::Amount)
                // A currency amount (four decimals), written with two.
                r1.set(spec.name, valorCampo(v, 4).rounded(4));
            else if (spec.kind == layout::FieldKind::Zeros) {
                // A row without its code is written, and logged.
                if (trimControl(textoCampo(v)).isEmpty())
                    w.logErro(QStringLiteral("1"), CampoVazio,
                              QString::fromLatin1(spec.name) + QStringLiteral(" DA TABELA ")
                                  + QString::fromLatin1(m.table),
                              QString::fromLatin1(m.table));
                // The code is still written after logging, renumbered by anexoldo::codigo for
                // annexes 32, 33 and 36.
                r1.set(spec.name, anexoldo::codigo(annex, v));
            }
            else
                r1.set(spec.name, textoCampo(v));
        }
        r1.write();
        ctx.progress.stepRecord();
        ctx.progress.processEvents();
    }

    layout::RecordWriter trailer(w, ldo::trailer());
    trailer.write();
    file.close();
}

} // namespace

namespace anexoldo {

QString codigo(int annex, const QVariant& cod)
{
    // Traced: codigo(32, 6) gives "5", codigo(33, 13) gives "11", codigo(36, 9) gives "10" and
    // codigo(32, 8) stays "8"; a value that does not convert to an integer becomes 0.
    if (annex != 32 && annex != 33 && annex != 36)
        return textoCampo(cod);
    int n = cod.isNull() ? 0 : cod.toInt();
    switch (annex) {
    case 32:
        if (n >= 5 && n <= 7)
            n -= 1;
        break;
    case 33:
        if (n >= 7 && n <= 13)
            n -= 2;
        break;
    case 36:
        if (n == 9)
            n = 10;
        break;
    }
    return QString::number(n);
}

} // namespace anexoldo

// Each entry point only fixes the annex number; everything else comes from kMembers and the
// annex's layouts.
void GerarAnexo29(RunContext& ctx) { gerarAnexoLdo(ctx, 29); }
void GerarAnexo30(RunContext& ctx) { gerarAnexoLdo(ctx, 30); }
void GerarAnexo31(RunContext& ctx) { gerarAnexoLdo(ctx, 31); }
void GerarAnexo32(RunContext& ctx) { gerarAnexoLdo(ctx, 32); }
void GerarAnexo33(RunContext& ctx) { gerarAnexoLdo(ctx, 33); }
void GerarAnexo35(RunContext& ctx) { gerarAnexoLdo(ctx, 35); }
void GerarAnexo36(RunContext& ctx) { gerarAnexoLdo(ctx, 36); }
void GerarAnexo37(RunContext& ctx) { gerarAnexoLdo(ctx, 37); }

} // namespace qolt
