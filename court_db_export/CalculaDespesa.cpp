/*
 * Computes the lines of a personnel-expenditure demonstrative over the twelve months that end at a
 * given month. Expenditure lines come from grouped monthly liquidation sums. Derived lines (net
 * expenditure, RCL taken from the supplied tables, its percentage and the two limits) are built
 * from those. calculaDespesa checks its input, reads the entity that selects the limits, maps
 * months to columns, reads each exercise's months from the database holding them, then fills the
 * columns and totals. In December it adds each line's unprocessed year-end payables from FRESPA.
 * Without the previous exercise's database, and for bimesters 1 to 5, it overrides later columns
 * from a typed XML data file.
 */
#include "court_db_export/CalculaDespesa.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/files/LocalPath.h"
#include "platform/sql/SqlBackend.h"
#include "platform/sql/Transaction.h"
#include "platform/text/TextRoutines.h"

#include <QDate>
#include <QFileInfo>
#include <QHash>
#include <QMap>

namespace qolt::courtdb {

namespace {

// One demonstrative line; tipo is at once its number and the key used by values, indexOf and the
// typed file's seq.
struct DespesaDef {
    int tipo;
    const char* descricao;
    const char* condition;  // nullptr: a line computed from the others
};

// The lines of the demonstrative, in order, with the statement that gives an
// expenditure line its monthly values.
const QList<DespesaDef>& lineDefs()
{
    // The order here is the order of the returned lines; there is no tipo 14.
    static const QList<DespesaDef> defs = {
        {1, "DESPESA BRUTA COM PESSOAL (I)", "(B.CATEC LIKE '3.1%') AND C.EXTRA = 'N' "},
        {2, "     Pessoal Ativo",
         "B.CATEC LIKE '3.1%' AND NOT ( (B.CATEC LIKE '3.1.__.34%') OR (B.CATEC LIKE '3.1.__.01%') OR (B.CATEC LIKE "
         "'3.1.__.03%') OR (B.CATEC LIKE '3.1.__.05%') ) AND C.EXTRA = 'N' "},
        {3, "     Pessoal Inativo e Pensionistas",
         "B.CATEC LIKE '3.1%' AND C.EXTRA = 'N' AND (B.CATEC LIKE '3.1.__.01%' OR B.CATEC LIKE '3.1.__.03%' OR "
         "B.CATEC LIKE '3.1.__.05%') AND C.TIPO <> 'PR' "},
        {4, "     Outras despesas de pessoal decorrentes de contratos de terceirização(art. 18, § 1º da LRF)",
         "B.CATEC LIKE '3.1%' AND C.EXTRA = 'N' AND B.CATEC LIKE '3.1.__.34%' AND B.TPEM <> 'RD' "},
        {5, "DESPESAS NÃO COMPUTADAS (art. 19, § 1º da LRF) (II)",
         "B.CATEC LIKE '3.1%' AND ((B.CATEC LIKE '3.1.__.91%') OR (B.CATEC LIKE '3.1.__.92%') OR (B.CATEC LIKE "
         "'3.1.__.94%') OR (B.CATEC LIKE '3.1.__.11%' AND B.TIPO = 'CE') OR (B.CATEC LIKE '3.1.__.13%' AND B.TIPO = "
         "'CE') OR (B.CATEC LIKE '3.1.__.01%' AND C.TIPO = 'PR') OR (B.CATEC LIKE '3.1.__.03%' AND C.TIPO = 'PR') OR "
         "(B.CATEC LIKE '3.1.__.05%' AND C.TIPO = 'PR') ) AND C.EXTRA = 'N' "},
        {6, "     Indenizações por Demissão e Incentivos à Demissão Voluntária",
         "B.CATEC LIKE '3.1%' AND (B.CATEC LIKE '3.1.__.94%' AND B.TIPO <> 'CE') AND C.EXTRA = 'N' "},
        {7, "     Decorrentes Decisão Judiciais", "B.CATEC LIKE '3.1%' AND (B.CATEC LIKE '3.1.__.91%') AND C.EXTRA = 'N' "},
        {8, "     Despesas de Exercícios Anteriores",
         "B.CATEC LIKE '3.1%' AND (B.CATEC LIKE '3.1.__.92%') AND C.EXTRA = 'N' "},
        {9, "     Inativos e Pensionistas com Recursos Vinculados",
         "B.CATEC LIKE '3.1%' AND ((B.CATEC LIKE '3.1.__.01%' AND C.TIPO = 'PR') OR (B.CATEC LIKE '3.1.__.03%' AND "
         "C.TIPO = 'PR') OR (B.CATEC LIKE '3.1.__.05%' AND C.TIPO = 'PR')) AND C.EXTRA = 'N' "},
        {10, "     Convocação Extraordinária (inciso II, § 6º, art. 57 da CF)",
         "B.CATEC LIKE '3.1%' AND ((B.CATEC LIKE '3.1.__.11%' AND C.TIPO = 'CE') OR (B.CATEC LIKE '3.1.__.13%' AND "
         "C.TIPO = 'CE') OR (B.CATEC LIKE '3.1.__.94%' AND C.TIPO = 'CE')) AND C.EXTRA = 'N' "},
        {11, "DESPESA LÍQUIDA COM PESSOAL ( III ) = ( I-II )", nullptr},
        {12, "RECEITA CORRENTE LÍQUIDA - RCL ( IV )", nullptr},
        {13, "% DA DESPESA SOBRE A RCL ( V )", nullptr},
        {15, "LIMITE MAXIMO", nullptr},
        {16, "LIMITE PRUDENCIAL", nullptr},
    };
    return defs;
}

// The element conditions of the unprocessed payables at year end, by line.
const QList<std::pair<int, const char*>>& payablesConditions()
{
    static const char* const ativo = "SUBSTRING(CATEC_ANT FROM 8 FOR 2) NOT IN ('01','03','34')";
    static const char* const inativo = "(SUBSTRING(CATEC_ANT FROM 8 FOR 2) = '01' OR SUBSTRING(CATEC_ANT FROM 8 FOR 2) = '03')";
    static const QList<std::pair<int, const char*>> c = {
        {1, "((SUBSTRING(CATEC_ANT FROM 8 FOR 2) NOT IN ('01','03','34')) OR ((SUBSTRING(CATEC_ANT FROM 8 FOR 2) = "
            "'01' OR SUBSTRING(CATEC_ANT FROM 8 FOR 2) = '03')) OR (SUBSTRING(CATEC_ANT FROM 8 FOR 2) = '34'))"},
        {2, ativo},
        {3, inativo},
        {4, "SUBSTRING(CATEC_ANT FROM 8 FOR 2) = '34'"},
        {5, "SUBSTRING(CATEC_ANT FROM 8 FOR 2) IN ('01','03','91','92','94')"},
        {6, "SUBSTRING(CATEC_ANT FROM 8 FOR 2) = '94'"},
        {7, "SUBSTRING(CATEC_ANT FROM 8 FOR 2) = '91'"},
        {8, "SUBSTRING(CATEC_ANT FROM 8 FOR 2) = '92'"},
        {9, inativo},
        {10, inativo},
        {11, "((SUBSTRING(CATEC_ANT FROM 8 FOR 2) IN ('01','03','91','92','94')) OR ((SUBSTRING(CATEC_ANT FROM 8 FOR "
             "2) = '01' OR SUBSTRING(CATEC_ANT FROM 8 FOR 2) = '03')) OR (SUBSTRING(CATEC_ANT FROM 8 FOR 2) NOT IN "
             "('01','03','34')) OR (SUBSTRING(CATEC_ANT FROM 8 FOR 2) = '34'))"},
    };
    return c;
}

struct Entity {
    bool found = false;
    int empresa = 0;
    bool legislative = false;
};

// Only the first row is read. Columns are found by name because the callers use SELECT *. With no
// row, found stays false; a missing TIPO or EMPRESA column leaves legislative false or empresa 0.
Entity readEntity(sql::Backend& db, const QString& sql, const QVariantList& params)
{
    Entity e;
    auto c = db.select(sql, params);
    if (c->next()) {
        e.found = true;
        int tipoCol = -1, empresaCol = -1;
        for (int i = 0; i < c->columns().size(); ++i) {
            if (c->columns().at(i).name.compare(QLatin1String("TIPO"), Qt::CaseInsensitive) == 0)
                tipoCol = i;
            if (c->columns().at(i).name.compare(QLatin1String("EMPRESA"), Qt::CaseInsensitive) == 0)
                empresaCol = i;
        }
        // TIPO '2' after trimming marks a legislative entity, which switches the limits to 6 and
        // 5.7 percent.
        e.legislative = tipoCol >= 0 && c->value(tipoCol).toString().trimmed() == QLatin1String("2");
        e.empresa = empresaCol >= 0 ? c->value(empresaCol).toInt() : 0;
    }
    return e;
}

// Month values (key year * 100 + month) of one expenditure statement over a
// period (its first and last days), in one grouped read. A liquidation date
// may carry a time of day: the period ends where the day after its last begins.
QHash<int, Decimal> monthValues(sql::Backend& db, const DespesaDef& def, const QString& entityCondition,
                                const QString& legislativeExclusion, const QVariantList& entityParams,
                                const QDate& from, const QDate& to)
{
    // The fragments are concatenated in order, and each ends in a space so the next clause joins
    // onto it.
    QString sql = QStringLiteral("SELECT EXTRACT(YEAR FROM A.DATAE) AS ANO, EXTRACT(MONTH FROM A.DATAE) AS MES, "
                                 "COALESCE(SUM(A.VADEM),0) AS VALOR FROM VIEWLIQ A INNER JOIN DESPES B ON B.PKEMP = "
                                 "A.PKEMP INNER JOIN DESDIS C ON C.FICHA = B.FICHA WHERE ")
                  + QString::fromUtf8(def.condition) + entityCondition + legislativeExclusion;
    if (def.tipo != 4)
        sql += QStringLiteral("AND B.TPEM <> 'RD' ");
    // A liquidation is left out when its own commitment has a negative VADEM and its PKEMPA points
    // to an 'RD' commitment.
    sql += QStringLiteral("AND NOT EXISTS (SELECT Z.PKEMP FROM DESPES Z WHERE Z.VADEM < 0 AND EXISTS (SELECT Y.PKEMP "
                          "FROM DESPES Y WHERE Y.TPEM = 'RD' AND Y.PKEMP = Z.PKEMPA) AND Z.PKEMP = A.PKEMP) "
                          "AND A.DATAE >= ? AND A.DATAE < ? GROUP BY 1, 2");
    QVariantList params = entityParams;
    // The date bounds follow the entity value, matching placeholder order. The upper bound is
    // exclusive and one day past `to`, so 31 March at 23:59 counts and 1 April does not.
    params << from << to.addDays(1);
    QHash<int, Decimal> out;
    auto c = db.select(sql, params);
    while (c->next())
        out[c->value(0).toInt() * 100 + c->value(1).toInt()] += rclAmountOf(c->value(2));
    return out;
}

// Takes the month's value (month 1 to 12) from the table's line with seq 45. A null table, or one
// without that line, yields a default Decimal.
Decimal rclOfMonth(const RclTable* table, int month)
{
    if (!table)
        return Decimal();
    for (const RclLine& l : *table)
        if (l.seq == 45)
            return l.valores[month - 1];
    return Decimal();
}

} // namespace

QString despesaTypedFileName(int empresa)
{
    // Example: entity 12 gives ANX1_DP_P632_Dados12.XML.
    return QStringLiteral("ANX1_DP_P632_Dados%1.XML").arg(empresa);
}

QList<DespesaLine> calculaDespesa(const DespesaInput& in)
{
    if (!in.atual)
        throw RclError(QStringLiteral("Banco de dados do exercício não informado."));
    // okEmpresa starts true so that an empty entity passes; a non-numeric entity fails the check
    // below.
    bool okMes = false, okAno = false, okEmpresa = true;
    const int mes = in.mes.trimmed().toInt(&okMes);
    const int ano = in.ano.trimmed().toInt(&okAno);
    const int empresa = in.empresa.trimmed().isEmpty() ? 0 : in.empresa.trimmed().toInt(&okEmpresa);
    if (!okMes || mes < 1 || mes > 12 || !okAno || !okEmpresa)
        throw RclError(QStringLiteral("Mês, ano ou entidade inválidos: \"%1\", \"%2\", \"%3\".")
                           .arg(in.mes, in.ano, in.empresa));
    const bool byEntity = !in.empresa.trimmed().isEmpty();

    QList<DespesaLine> lines;
    QHash<int, int> indexOf;
    for (const DespesaDef& d : lineDefs()) {
        // indexOf maps each tipo to its position, because the tipos skip 14 and cannot index lines
        // directly.
        indexOf.insert(d.tipo, int(lines.size()));
        DespesaLine l;
        l.tipo = d.tipo;
        l.descricao = QString::fromUtf8(d.descricao);
        lines << l;
    }
    auto line = [&](int tipo) -> DespesaLine& { return lines[indexOf.value(tipo)]; };

    // The entity whose kind picks the limits: the one given, or the municipality's own.
    Entity entity;
    {
        sql::Transaction tx(*in.atual, sql::TransactionMode::ReadOnly);
        // An entity run reads that entity; a consolidated run reads the entity named in CADCLI.
        entity = byEntity ? readEntity(*in.atual, QStringLiteral("SELECT * FROM TABEMPRESA WHERE EMPRESA = ?"), {empresa})
                          : readEntity(*in.atual,
                                       QStringLiteral("SELECT * FROM TABEMPRESA WHERE EMPRESA IN (SELECT CADCLI.EMPRESA "
                                                      "FROM CADCLI)"),
                                       {});
        tx.commit();
    }
    const QString entityCondition = byEntity ? QStringLiteral(" AND C.EMPRESA = ? ") : QString();
    const QVariantList entityParams = byEntity ? QVariantList{empresa} : QVariantList{};
    // Only a consolidated run whose own entity is not legislative drops the legislative entities'
    // expenditure.
    const QString legislativeExclusion =
        !byEntity && !entity.legislative
            ? QStringLiteral(" AND C.EMPRESA NOT IN (SELECT Z.EMPRESA FROM TABEMPRESA Z WHERE Z.TIPO = '2') ")
            : QString();
    const Decimal maximo = entity.legislative ? Decimal(6) : Decimal(54);
    const Decimal prudencial = entity.legislative ? Decimal::parse(QStringLiteral("5.7"))
                                                  : Decimal::parse(QStringLiteral("51.3"));

    // The twelve months: column 13 is the given month, column 2 eleven months before.
    struct Pass {
        int column;  // 2..13
        int month;
        int year;
    };
    QList<Pass> passes;
    {
        int m = mes, y = ano;
        // Example: mes 3 and ano 2016 give column 13 = March 2016, column 11 = January 2016 and
        // column 10 = December 2015, down to column 2 = April 2015. So passes.last() is the
        // earliest month.
        for (int k = 13; k >= 2; --k) {
            if (m == 0) {
                m = 12;
                --y;
            }
            passes << Pass{k, m, y};
            --m;
        }
    }

    // Expenditure of each exercise's months, read from the database that holds them.
    QHash<int, QHash<int, Decimal>> values;  // tipo -> year*100+month -> value
    // Adds into values, so two calls over disjoint periods of different databases merge by month
    // key.
    auto readPeriod = [&](sql::Backend& db, const QDate& from, const QDate& to) {
        sql::Transaction tx(db, sql::TransactionMode::ReadOnly);
        for (const DespesaDef& d : lineDefs()) {
            if (!d.condition)
                continue;
            const QHash<int, Decimal> v = monthValues(db, d, entityCondition, legislativeExclusion, entityParams, from, to);
            for (auto it = v.constBegin(); it != v.constEnd(); ++it)
                values[d.tipo][it.key()] += it.value();
        }
        tx.commit();
    };
    const QDate first(passes.last().year, passes.last().month, 1);
    const QDate last(ano, mes, UltimoDiaMes(mes, ano));
    // With the example above, April to December 2015 comes from the previous database (or the
    // current one when none is given), and January to March 2016 comes from the current one.
    if (first.year() < ano) {
        // Months of the previous exercise come from its database when it is connected.
        sql::Backend& previous = in.anterior ? *in.anterior : *in.atual;
        readPeriod(previous, first, QDate(ano - 1, 12, 31));
        readPeriod(*in.atual, QDate(ano, 1, 1), last);
    } else {
        readPeriod(*in.atual, first, last);
    }

    const Decimal cem(100);
    for (const Pass& p : passes) {
        // valor is indexed from 0, so column 2 is valor[0] and column 13 is valor[11].
        const int col = p.column - 2;
        const int key = p.year * 100 + p.month;
        auto put = [&](int tipo, const Decimal& v, bool addToTotal = true) {
            DespesaLine& l = line(tipo);
            l.valor[col] = v;
            if (addToTotal)
                l.total += v;
        };
        for (int tipo = 1; tipo <= 10; ++tipo)
            put(tipo, values.value(tipo).value(key));
        const Decimal liquida = values.value(1).value(key) - values.value(5).value(key);
        put(11, liquida);
        // in.rcl serves the year whose number equals mexer; in.rclAnt serves every other year.
        const RclTable* rcl = QString::number(p.year) == in.mexer.trimmed() ? in.rcl : in.rclAnt;
        const Decimal receita = rclOfMonth(rcl, p.month);
        put(12, receita);
        // A zero RCL leaves the percentage at its default value instead of dividing. Example:
        // liquida 300 over receita 1000 gives 30 before ArredondaValor at 4 places.
        put(13, receita.isZero() ? Decimal() : ArredondaValor(liquida.divided(receita, 10) * cem, 4));
        // Example: an RCL of 1000 gives 540 with the 54 limit and 513 with the 51.3 prudential
        // limit.
        put(15, (receita * maximo).divided(cem, 4));
        put(16, (receita * prudencial).divided(cem, 4));
    }
    // The yearly percentage is recomputed from the totals, replacing the sum of monthly
    // percentages that put accumulated.
    line(13).total = line(12).total.isZero()
                         ? Decimal()
                         : ArredondaValor(line(11).total.divided(line(12).total, 10) * cem, 4);

    // December only: one SELECT per payables line, joined by UNION ALL and read as one statement.
    // The entity value is appended once per branch, so there is one value for each placeholder, in
    // order.
    if (mes == 12) {
        QString sql;
        QVariantList params;
        for (const auto& [seq, condition] : payablesConditions()) {
            if (!sql.isEmpty())
                sql += QStringLiteral(" UNION ALL ");
            sql += QStringLiteral("SELECT CAST(%1 AS INTEGER) AS SEQ, COALESCE(SUM(NPROCESSADO),0) AS VALOR FROM "
                                  "FRESPA WHERE SUBSTRING(CATEC_ANT FROM 1 FOR 3) = '3.1' AND %2")
                       .arg(seq)
                       .arg(QString::fromLatin1(condition));
            if (byEntity) {
                sql += QStringLiteral(" AND FRESPA.EMPRESA = ?");
                params << empresa;
            }
        }
        sql::Transaction tx(*in.atual, sql::TransactionMode::ReadOnly);
        auto c = in.atual->select(sql, params);
        while (c->next()) {
            const int seq = c->value(0).toInt();
            // Each SEQ is also a tipo, so the amount goes to that line's inscExerc.
            if (indexOf.contains(seq))
                line(seq).inscExerc = rclAmountOf(c->value(1));
        }
        tx.commit();
    }

    // Without the previous exercise's database, the months typed for it.
    if (!in.anterior && in.bimester >= 1 && in.bimester <= 5) {
        Entity own;
        {
            sql::Transaction tx(*in.atual, sql::TransactionMode::ReadOnly);
            own = readEntity(*in.atual,
                             QStringLiteral("SELECT * FROM TABEMPRESA WHERE EMPRESA = (SELECT CADCLI.EMPRESA FROM CADCLI)"),
                             {});
            tx.commit();
        }
        // The file name uses the municipality's own entity from CADCLI, not the run's entity.
        const QString file = LocalPath::resolve(LocalPath::withTrailingSeparator(in.dataFolder)
                                                + despesaTypedFileName(own.empresa));
        if (own.found && QFileInfo(file).isFile()) {
            ClientDataSet typed(QStringLiteral("CdsXML2"));
            typed.loadFromFile(file);
            const int b = in.bimester;
            for (typed.first(); !typed.eof(); typed.next()) {
                const int seq = typed.fieldByName(QStringLiteral("seq")).asString().trimmed().toInt();
                if (!indexOf.contains(seq))
                    continue;
                DespesaLine& l = line(seq);
                // Fields VALOR(2b+1) through VALOR12 fill the columns from column 2 onward and are
                // added to the total. For bimester 2, VALOR05 to VALOR12 go to valor[0] to
                // valor[7]. Null or blank fields keep the value already there.
                for (int j = 2 * b + 1; j <= 12; ++j) {
                    const Field& f = typed.fieldByName(QStringLiteral("VALOR%1").arg(j, 2, 10, QLatin1Char('0')));
                    if (f.isNull() || f.asString().trimmed().isEmpty())
                        continue;
                    const Decimal v = f.asDecimal();
                    l.valor[j - 2 * b + 1 - 2] = v;
                    l.total += v;
                }
            }
        }
    }
    return lines;
}

} // namespace qolt::courtdb
