/*
 * Builds the Anexo 42 file, named "A42" plus the bimester and the year's last two characters. It
 * writes a header, then a record "1" for each entity followed, once all are written, by a record
 * for each entity's officer. It then writes a record for each budget unit followed, once all are
 * written, by one for each unit's authorising officer, and ends with a trailer. Every read
 * (entities, budget units, budget law, municipality, managing entity and the officers gathered by
 * Ordenadores) happens first, inside one read-only transaction that is committed before any record
 * is written. A consolidated run reads every entity and every unit outside power "99"; otherwise
 * it reads one entity and the units of one power.
 */
#include "annex_text/GerarAnexo42.h"

#include "annex_text/AnnexFileWriter.h"
#include "platform/system/Clock.h"
#include "annex_text/GerarAnexo13.h"
#include "annex_text/TextFormatters.h"
#include "annex_text/layout/Anexo42Layout.h"
#include "annex_text/layout/ColumnTable.h"
#include "annex_text/layout/RecordWriter.h"
#include "platform/sql/SqlBackend.h"
#include "platform/sql/Transaction.h"

#include <QHash>

namespace qolt {

namespace {

// Columns of each entity read from TABEMPRESA; the entity code is read twice, once for the entity
// record and once (EMPRESA_ORDENA) for its officer's record.
constexpr layout::ColumnTable<19> kEntidades{{{
    {"CODINSTITUT", "A.EMPRESA"},
    {"UNIDADEGESTORA", "A.NOME"},
    {"CNPJ", "A.CGC"},
    {"ADM", "A.ADM"},
    {"TIPO", "A.TIPO"},
    {"LOGRADOURO", "A.ENDERECO"},
    {"BAIRRO", "A.BAIRRO"},
    {"CEP", "A.CEP"},
    // The official of the entity.
    {"DATAINICIO", "A.INIMANDATO_ORDENA"},
    {"DATAFIM", "A.FIMMANDATO_ORDENA"},
    {"NOME", "A.NOME_ORDENA"},
    {"CPF", "A.CPF_ORDENA"},
    {"CARGO", "A.CARGO_ORDENA"},
    {"END_ORDENA", "A.END_ORDENA"},
    {"BAIRRO_ORDENA", "A.BAIRRO_ORDENA"},
    {"CEP_ORDENA", "A.CEP_ORDENA"},
    {"CIDADE_ORDENA", "A.CIDADE_ORDENA"},
    {"UF_ORDENA", "A.UF_ORDENA"},
    {"EMPRESA_ORDENA", "A.EMPRESA"},
}}};
// Position of a named column in an entity row, computed at compile time.
consteval int ce(std::string_view name) { return kEntidades.index(name); }

// Budget units from TABUNIDADE, with the number and date of their law.
constexpr layout::ColumnTable<4> kUnidades{{{
    {"CODINSTITUT", "A.CODLO"},
    {"NOME", "A.NOME"},
    {"NORMA", "A.LEI_NUMERO"},
    {"DTNORMA", "A.DT_LEI"},
}}};
// Position of a named column in a budget unit row, computed at compile time.
consteval int cu(std::string_view name) { return kUnidades.index(name); }

const QString kReg1 = QStringLiteral("1");
const QString kDataDaLei = QStringLiteral("DATA DA LEI");

using Row = QVariantList;

// Copies every remaining row of the cursor, taking the first `columns` values of each; an empty
// result gives an empty list.
QList<Row> readAll(sql::Cursor& c, int columns)
{
    QList<Row> rows;
    while (c.next()) {
        Row row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << c.value(i);
        rows << row;
    }
    return rows;
}

QString text(const QVariant& v)
{
    return textoCampo(v);
}

// The first row of a statement that should give one, and whether it gave more.
struct Singleton {
    // Empty when the statement returns no row.
    Row row;
    // True only when a second row exists; rows after the second are never read.
    bool several = false;
};

// Reads at most two rows: the first fills `row` and a second only sets `several`; with no row,
// both stay at their defaults.
Singleton singleton(sql::Backend& db, const QString& sql, const QVariantList& params, int columns)
{
    auto c = db.select(sql, params);
    Singleton s;
    if (c->next()) {
        for (int i = 0; i < columns; ++i)
            s.row << c->value(i);
        s.several = c->next();
    }
    return s;
}

// The authorising officer's name, office and CPF of each budget unit, as
// TDM::Retorna_Autorizador gives them field by field: the entity's ordering
// period holding today, else the budget unit's officer, else the entity's,
// else the municipality's (name and office only). Each source is read once.
class Ordenadores {
public:
    // With `entidade` 0 (a consolidated run), neither the ordering period nor the entity's officer
    // is read, so those rows stay empty and `of` falls through to the unit and the municipality.
    // Of the periods holding `hoje`, only the one with the earliest start is kept.
    Ordenadores(sql::Backend& db, int entidade, const QDate& hoje) : m_entidade(entidade)
    {
        if (entidade > 0) {
            m_periodo = singleton(db,
                                  QStringLiteral("SELECT AUTORIZADOR_NOME, AUTORIZADOR_CARGO, CPF FROM ORDENPER "
                                                 "WHERE PERINICI <= ? AND PERFINAL >= ? AND EMPRESA = ? "
                                                 "ORDER BY PERINICI"),
                                  {hoje, hoje, entidade}, 3)
                            .row;
            m_entidade3 = singleton(db,
                                    QStringLiteral("SELECT NOME_ORDENA, CARGO_ORDENA, CPF_ORDENA FROM TABEMPRESA "
                                                   "WHERE EMPRESA = ?"),
                                    {entidade}, 3)
                              .row;
        }
        // A budget unit with several officers: the first by name, office and CPF.
        auto c = db.select(
            QStringLiteral("SELECT CODLO, NOME, CARGO, CPF FROM TABAUTORIZADOR ORDER BY CODLO, NOME, CARGO, CPF"));
        while (c->next()) {
            // The key is the code as text, the same form in which `of` is later called.
            const QString codlo = text(c->value(0));
            if (!m_unidade.contains(codlo))
                m_unidade.insert(codlo, {c->value(1), c->value(2), c->value(3)});
        }
        // Only the first CADCLI row is used.
        m_municipio = singleton(db, QStringLiteral("SELECT AUTORIZN, AUTORIZC FROM CADCLI"), {}, 2).row;
    }

    // `campo`: 0 name, 1 office, 2 CPF.
    QString of(const QString& codlo, int campo) const
    {
        // Each field is taken from the first source where it is not blank, so a period with a name
        // but no CPF gives the name from the period and the CPF from the next source that has one.
        QString r = at(m_periodo, campo);
        if (!r.trimmed().isEmpty())
            return r;
        if (!codlo.trimmed().isEmpty()) {
            r = at(m_unidade.value(codlo), campo);
            if (!r.trimmed().isEmpty())
                return r;
        }
        // When the entity's officer is skipped, `r` still holds the unit's blank field, so the
        // municipality is tried next.
        if (m_entidade > 0)
            r = at(m_entidade3, campo);
        // The municipality row has only a name and an office, so a CPF found nowhere else comes
        // out empty.
        if (r.trimmed().isEmpty())
            r = campo < 2 ? at(m_municipio, campo) : QString();
        return r;
    }

private:
    // An index past the row's end, as on an empty row, gives an empty string.
    static QString at(const Row& row, int i) { return i < row.size() ? text(row[i]) : QString(); }

    int m_entidade;
    Row m_periodo;
    Row m_entidade3;
    QHash<QString, Row> m_unidade;
    Row m_municipio;
};

} // namespace

namespace anexo42 {

// Maps the entity's TIPO, trimmed, to a two-digit code; types 4 and 8 share "07", and any type
// outside 1 to 10 gives an empty string.
QString natureza(const QString& tipo)
{
    static const QHash<QString, QString> codes = {
        {"1", "11"}, {"2", "03"}, {"3", "12"}, {"4", "07"}, {"5", "02"},
        {"6", "05"}, {"7", "04"}, {"8", "07"}, {"9", "13"}, {"10", "09"},
    };
    return codes.value(trimControl(tipo));
}

// Completes a year with the given day-and-month prefix; a blank year gives an empty field rather
// than a bare prefix.
QString mandato(const QString& prefixo, const QString& ano)
{
    return ano.trimmed().isEmpty() ? QString() : prefixo + ano.trimmed();
}

// Strips dots, slashes and hyphens and keeps every other character, so "12.345/678-9" becomes
// "123456789".
QString digitos(const QString& documento)
{
    QString d = documento;
    d.remove(QLatin1Char('.')).remove(QLatin1Char('/')).remove(QLatin1Char('-'));
    return d;
}

} // namespace anexo42

void GerarAnexo42(RunContext& ctx)
{
    namespace a42 = layout::anexo42;
    AnnexFileWriter& w = ctx.writer;
    const RunFields& f = ctx.fields;
    const Clock& clock = Clock::instance();

    ctx.progress.setRecordsMaximum(0);
    AnnexFileScope file(w, QStringLiteral("A42") + f.bim + f.ANO.right(2));
    // Every statement of the file reads in one transaction.
    sql::Transaction transaction(ctx.db, sql::TransactionMode::ReadOnly);

    // A consolidated entity code leaves `entidade` at 0, which also makes Ordenadores skip the
    // entity's own sources.
    const bool consolidado = RunFilter::isConsolidatedEntity(f.empresa);
    const int entidade = consolidado ? 0 : f.empresa.toInt();

    // One entity and the budget units of its power, or everything.
    QString entidadeWhere;
    QVariantList entidadeParams;
    QString unidadeWhere;
    QVariantList unidadeParams;
    if (!consolidado) {
        const Singleton tipo =
            singleton(ctx.db, QStringLiteral("SELECT TIPO FROM TABEMPRESA WHERE EMPRESA = ?"), {entidade}, 1);
        // Type "2" selects power "01"; any other type, or a missing entity row, selects power
        // "02".
        const bool camara = !tipo.row.isEmpty() && trimControl(text(tipo.row[0])) == QLatin1String("2");
        entidadeWhere = QStringLiteral(" WHERE A.EMPRESA = ? ");
        entidadeParams = {entidade};
        unidadeWhere = QStringLiteral(" AND A.PODER = ? ");
        unidadeParams = {camara ? QStringLiteral("01") : QStringLiteral("02")};
    }

    auto ce1 = ctx.db.select(QStringLiteral("SELECT ") + kEntidades.selectList()
                                 + QStringLiteral(" FROM TABEMPRESA A") + entidadeWhere
                                 + QStringLiteral(" ORDER BY A.EMPRESA"),
                             entidadeParams);
    kEntidades.check(*ce1);
    const QList<Row> entidades = readAll(*ce1, int(kEntidades.columns.size()));

    auto cu1 = ctx.db.select(QStringLiteral("SELECT ") + kUnidades.selectList()
                                 + QStringLiteral(" FROM TABUNIDADE A WHERE A.PODER <> '99'") + unidadeWhere
                                 + QStringLiteral(" ORDER BY A.CODLO"),
                             unidadeParams);
    kUnidades.check(*cu1);
    const QList<Row> unidades = readAll(*cu1, int(kUnidades.columns.size()));

    // The budget law: the earliest when there are several.
    const Singleton lei = singleton(ctx.db, QStringLiteral("SELECT LEI, DTLEI FROM PARAMORC ORDER BY DTLEI, LEI"), {}, 2);
    // City and state are written into every entity record.
    const Singleton municipio = singleton(ctx.db, QStringLiteral("SELECT CID, EST FROM CADCLI"), {}, 2);
    // The budget units' managing entity: the run's, else the entity of type 1.
    QString gestora = consolidado ? QString() : QString::number(entidade);
    // This is read only in a consolidated run, so the warning about several type-1 entities can
    // arise only there; the lowest entity code is used.
    Singleton tipo1;
    if (consolidado) {
        tipo1 = singleton(ctx.db, QStringLiteral("SELECT EMPRESA FROM TABEMPRESA WHERE TIPO = '1' ORDER BY EMPRESA"),
                          {}, 1);
        gestora = tipo1.row.isEmpty() ? QString() : text(tipo1.row[0]);
    }
    // Built before the commit because its constructor runs its own reads; today's date picks the
    // ordering period.
    const Ordenadores ordenadores(ctx.db, entidade, clock.now().date());
    transaction.commit();

    // Counts the header and two records per entity and per unit, so 2 entities and 5 units give 1
    // + 4 + 10 = 15 steps.
    ctx.progress.setRecordsMaximum(1 + 2 * int(entidades.size()) + 2 * int(unidades.size()));

    // The header layout depends on the length of the trimmed organ code, and the organ name is cut
    // to the width that layout gives it.
    const layout::RecordLayout cabecalho = a42::header(int(f.codorgao.trimmed().size()));
    layout::RecordWriter header(w, cabecalho);
    header.set("ANO", f.ANO)
        .set("BIM", f.bim)
        .set("TIPOARQUIVO", f.tipo)
        .set("HORA", clock.timeText())
        .set("DATA", clock.dateText())
        .set("CODORGAO", f.codorgao)
        .set("NOMEORGAO", f.nomeorgao.left(cabecalho.width("NOMEORGAO")));
    header.write();
    ctx.progress.stepRecord();
    ctx.progress.processEvents();

    // Advances the progress by one record after each record is written.
    auto done = [&] {
        ctx.progress.stepRecord();
        ctx.progress.processEvents();
    };

    // These values are shared by every entity record and are empty when their source row is
    // missing.
    const QString norma = lei.row.isEmpty() ? QString() : text(lei.row[0]);
    const QString dtNorma = lei.row.isEmpty() ? QString() : textoData(lei.row[1]);
    const QString cidade = municipio.row.isEmpty() ? QString() : text(municipio.row[0]);
    const QString uf = municipio.row.isEmpty() ? QString() : text(municipio.row[1]);

    layout::RecordWriter r1(w, a42::entidade());
    bool leiAvisada = false;
    for (const Row& e : entidades) {
        // The duplicate-law warning is logged once, before the first entity, so only when at least
        // one entity exists.
        if (lei.several && !leiAvisada) {
            w.logErro(kReg1, InformacaoInvalida,
                      QStringLiteral("PARÂMETROS DO ORÇAMENTO (PARAMORC) COM MAIS DE UM REGISTRO: USADA A LEI ") + norma);
            leiAvisada = true;
        }
        // An empty law date is logged again for each entity.
        if (dtNorma.trimmed().isEmpty())
            w.logErro(kReg1, CampoVazio, QStringLiteral("DATA DA LEI ORÇAMENTÁRIA"), kDataDaLei);
        // ADMINISTRACAO is "1" only when ADM trims to "D"; anything else, blank included, gives
        // "2".
        r1.set("CODINSTITUT", text(e[ce("CODINSTITUT")]))
            .set("UNIDADEGESTORA", text(e[ce("UNIDADEGESTORA")]))
            .set("CNPJ", anexo42::digitos(text(e[ce("CNPJ")])))
            .set("ADMINISTRACAO", trimControl(text(e[ce("ADM")])) == QLatin1String("D") ? QStringLiteral("1")
                                                                                         : QStringLiteral("2"))
            .set("NATUREZA", anexo42::natureza(text(e[ce("TIPO")])))
            .set("NORMA", norma)
            .set("DTNORMA", dtNorma)
            .set("LOGRADOURO", text(e[ce("LOGRADOURO")]))
            .set("BAIRRO", text(e[ce("BAIRRO")]))
            .set("CEP", text(e[ce("CEP")]))
            .set("CIDADE", cidade)
            .set("UF", uf);
        r1.write();
        done();
    }

    layout::RecordWriter r2(w, a42::responsavel());
    for (const Row& e : entidades) {
        const QString nome = text(e[ce("NOME")]);
        if (nome.trimmed().isEmpty())
            w.logErro(kReg1, CampoVazio, QStringLiteral("NOME DO RESPONSÁVEL DA UNIDADE GESTORA"),
                      QStringLiteral("NOME RESPONSÁVEL"));
        // The mandate columns hold years only, which mandato turns into the first and last day of
        // those years.
        r2.set("CPF", anexo42::digitos(text(e[ce("CPF")])))
            .set("NOME", nome)
            .set("CARGO", text(e[ce("CARGO")]))
            .set("DATAINICIO", anexo42::mandato(QStringLiteral("01/01/"), text(e[ce("DATAINICIO")])))
            .set("DATAFIM", anexo42::mandato(QStringLiteral("31/12/"), text(e[ce("DATAFIM")])))
            .set("LOGRADOURO", text(e[ce("END_ORDENA")]))
            .set("BAIRRO", text(e[ce("BAIRRO_ORDENA")]))
            .set("CEP", text(e[ce("CEP_ORDENA")]))
            .set("CIDADE", text(e[ce("CIDADE_ORDENA")]))
            .set("UF", text(e[ce("UF_ORDENA")]))
            .set("CODINSTITUT", text(e[ce("EMPRESA_ORDENA")]));
        r2.write();
        done();
    }

    layout::RecordWriter r3(w, a42::unidade());
    bool tipo1Avisado = false;
    for (const Row& u : unidades) {
        const QString codigo = text(u[cu("CODINSTITUT")]);
        if (tipo1.several && !tipo1Avisado) {
            w.logErro(kReg1, InformacaoInvalida,
                      QStringLiteral("MAIS DE UMA ENTIDADE DO TIPO 1 (TABEMPRESA): USADA A ENTIDADE ") + gestora);
            tipo1Avisado = true;
        }
        // Each unit's own law date is checked and logged together with the unit code.
        const QString dt = textoData(u[cu("DTNORMA")]);
        if (dt.trimmed().isEmpty())
            w.logErro(kReg1, CampoVazio, QStringLiteral("DATA DA LEI DA UNIDADE ORÇAMENTÁRIA: ") + codigo, kDataDaLei);
        // Every unit record carries the same managing entity, which is empty in a consolidated run
        // with no type-1 entity.
        r3.set("CODINSTITUT", codigo)
            .set("NOME", text(u[cu("NOME")]))
            .set("NORMA", text(u[cu("NORMA")]))
            .set("DTNORMA", dt)
            .set("CODINSTUG", gestora);
        r3.write();
        done();
    }

    layout::RecordWriter r4(w, a42::ordenador());
    for (const Row& u : unidades) {
        const QString codigo = text(u[cu("CODINSTITUT")]);
        // Each field goes through the fallback chain on its own, so the name, office and CPF of
        // one record can come from different sources.
        r4.set("CPF", anexo42::digitos(ordenadores.of(codigo, 2)))
            .set("NOME", ordenadores.of(codigo, 0))
            .set("CARGO", ordenadores.of(codigo, 1))
            .set("CODINSTITUT", codigo);
        r4.write();
        done();
    }

    // The trailer is written with no fields set and is not counted in the progress.
    layout::RecordWriter trailer(w, a42::trailer());
    trailer.write();
    file.close();
}

} // namespace qolt
