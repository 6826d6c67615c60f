#include "annex_text/GerarAnexo14.h"

#include "annex_text/AnnexFileWriter.h"
#include "platform/system/Clock.h"
#include "annex_text/GerarAnexo13.h"
#include "annex_text/TextFormatters.h"
#include "annex_text/layout/Anexo14Layout.h"
#include "annex_text/layout/ColumnTable.h"
#include "annex_text/layout/RecordWriter.h"
#include "platform/money/Decimal.h"
#include "platform/sql/SqlBackend.h"
#include "platform/sql/Transaction.h"
#include "platform/text/CheckDigits.h"
#include "platform/text/TextRoutines.h"

#include <QHash>

#include <algorithm>
#include <deque>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace qolt {

namespace anexo14 {

QString codigoModalidade(const QString& licit, const QString& tpem)
{
    static const struct {
        const char* word;
        const char* code;
    } rules[] = {
        {"CONCOR", "0001"},  {"TOMADA", "0002"},          {"CONVITE", "0003"},  {"CONCURSO", "0004"},
        {"LEIL", "0005"},    {"PRESENCIAL", "0006"},      {"ELETR", "0007"},    {"INEXIGIBILIDADE", "0037"},
        {"DISPENSA", "0036"}, {"OUTRO", "0042"},
    };
    if (trimControl(tpem) == QLatin1String("AD"))
        return QStringLiteral("0039");
    const QString text = trimControl(licit).toUpper();
    for (const auto& r : rules) {
        if (text.contains(QLatin1String(r.word)))
            return QString::fromLatin1(r.code);
    }
    return QStringLiteral("0000");
}

DocumentoFiscal documentoFiscal(const QString& nota, const QString& serie, const QString& nfeant,
                                const QString& nfe, const QString& doc)
{
    // The widths of the record's fields, found once.
    static const int kNota = layout::anexo14::liquidacao().width("NOTA");
    static const int kNfe = layout::anexo14::liquidacao().width("NFE");
    // Each liquidation starts from a blank type: a type is written only when a
    // rule of this liquidation sets it.
    QString tipo;
    QString numero = nota;
    numero.remove(QLatin1Char('.'));
    // The note number keeps its last characters.
    numero = numero.right(kNota);
    const QString serieOut = trimControl(serie);
    // A note with a series takes its access key as typed; else the digits of
    // the older key, or of the access key.
    QString chave;
    if (!serieOut.isEmpty()) {
        tipo = QStringLiteral("0001");
        chave = trimControl(nfe);
    } else {
        chave = PEGANUMERO(nfeant);
        if (chave.isEmpty())
            chave = PEGANUMERO(nfe);
    }
    // A whole access key.
    if (trimControl(chave).size() == kNfe)
        tipo = QStringLiteral("0030");
    if (doc.contains(QLatin1String("RECIBO")))
        tipo = QStringLiteral("0038");
    else if (doc.contains(QLatin1String("BILHETE")))
        tipo = QStringLiteral("0011");
    else if (doc.contains(QLatin1String("FOLHA")))
        tipo = QStringLiteral("0039");
    else if (doc.contains(QLatin1String("OUTROS")) || doc.size() < 2 || doc.contains(QStringLiteral("DIÁRIA"))
             || doc.contains(QLatin1String("CONTRATO")))
        tipo = QStringLiteral("0041");
    return {tipo, numero, serieOut, chave};
}

CamposPagamento camposPagamento(const QString& banco, const QString& agencia, const QString& conta,
                                const QVariant& tipodocfinan, const QString& cheqn)
{
    CamposPagamento c;
    c.banco = trimControl(banco);
    if (c.banco == QLatin1String("000"))
        c.banco = QStringLiteral("999");
    c.agencia = trimControl(agencia).left(4);
    c.conta = trimControl(conta);
    // A whole number is compared as it stands (its text would be its digits).
    int tipo = 0;
    if (tipodocfinan.userType() == QMetaType::Int || tipodocfinan.userType() == QMetaType::LongLong) {
        const qint64 n = tipodocfinan.toLongLong();
        tipo = n == 2 || n == 3 ? int(n) : 0;
    } else if (!tipodocfinan.isNull()) {
        const QString text = trimControl(tipodocfinan.toString());
        tipo = text == QLatin1String("2") ? 2 : text == QLatin1String("3") ? 3 : 0;
    }
    c.tipoDocumento = tipo == 2 ? QStringLiteral("002") : tipo == 3 ? QStringLiteral("001") : QStringLiteral("003");
    c.cheque = trimControl(cheqn);
    c.chequeVazio = c.cheque.isEmpty();
    if (c.chequeVazio)
        c.cheque = QStringLiteral("N_INFORMAD");
    return c;
}

QString cpfResponsavelEmpenho(const QStringList& cpfsAutorizadores, const QString& cpfAdmin1)
{
    for (const QString& cpf : cpfsAutorizadores) {
        const QString digits = PEGANUMERO(cpf);
        if (!digits.isEmpty() && isValidCpf(digits))
            return digits;
    }
    return PEGANUMERO(cpfAdmin1);
}

QString cpfResponsavelLiquidacao(const QString& cpfOrdenador, const QString& cpfAdmin2)
{
    const QString own = PEGANUMERO(cpfOrdenador);
    return own.isEmpty() ? PEGANUMERO(cpfAdmin2) : own;
}

QString referenciaPagamento(const QString& balco, int ano, const QString& ordpg, const QString& cheqn)
{
    if (balco.startsWith(QLatin1String("3111")))
        return QString::number(ano) + QStringLiteral("OB") + ordpg;
    return QStringLiteral("CH") + cheqn;
}

} // namespace anexo14

namespace {

using namespace anexo14;

// A commitment's validity of the receipt number of the bidding annex starts after this day.
const QDate kA14ReceiptRequiredAfter(2016, 8, 7);

// The commitment's process when it has one, else its number (the text is ours).
const char* const kProcesso = "CASE WHEN (D.PROC IS NOT NULL AND D.PROC <> '') THEN D.PROC ELSE D.NEMPG END";

// ---------------------------------------------------------------------------
// Statements. Each leads with the key of the commitment the row belongs to and
// is ordered by it, so it can be merged with the commitments; its columns are
// read by name through its column table.

// One row per commitment (the placeholders of its select list are the
// bimester's two months). The court's codes, the entity's administrators and
// the officers are looked up in the code tables loaded beforehand; the source
// is the commitment's own before its budget line's; the tender date is the
// earliest event of the tender.
constexpr layout::ColumnTable<24> kEmp{{{
    {"PKEMP", "A.PKEMP"},
    {"EMPENHO", "A.NEMPG"},
    {"PROCESSO", "CASE WHEN (A.PROC IS NOT NULL AND A.PROC <> '') THEN A.PROC ELSE A.NEMPG END"},
    {"TIPOEMPENHO",
     "CASE WHEN A.TPEM = 'OR' THEN 'O' WHEN A.TPEM = 'ES' THEN 'E' WHEN A.TPEM = 'GL' THEN 'G' ELSE 'O' END"},
    {"CATEC", "A.CATEC"},
    {"CATEC_ANT", "A.CATEC_ANT"},
    // The description is written only for the bimester's commitments: the
    // others bring no blob along, and the stored blob is read whole.
    {"PRODU", "CASE WHEN EXTRACT(MONTH FROM A.DATAE) IN (?, ?) THEN A.PRODU END"},
    {"FONINDUSO", "B.FONINDUSO"},
    {"FONGRUPO", "COALESCE(NULLIF(A.FRG, ''), B.FONGRUPO)"},
    {"FONCODIGO", "COALESCE(NULLIF(A.FRC, ''), B.FONCODIGO)"},
    {"CODTIP", "D.CODTIP"},
    {"INSMF", "D.INSMF"},
    {"FORNECEDOR", "D.CODIF"},
    {"DATA_EMP", "A.DATAE"},
    {"ANEXO38", "A.LICITACAO_VUK"},
    {"LICIT", "A.LICIT"},
    {"TPEM", "A.TPEM"},
    {"EMPRESA", "B.EMPRESA"},
    {"DTLIC", "(SELECT MIN(CL.DATAE) FROM CADLIC CL WHERE CL.NUMLIC = A.NUMLIC)"},
    {"VALOR_EMP", "A.VADEM"},
    {"CLASS_INSTITUCIONAL", "B.CODLO"},
    {"FUNCAO", "B.FUNCAO"},
    {"SUBFUNCAO", "B.SUBFUNCAO"},
    {"CLASS_PROGRAMATICA", "'0' || B.PROGRAMA || '0' || B.PROJATIV"},
}}};
consteval int E(std::string_view name) { return kEmp.index(name); }

const char* const kEmpenhosFrom =
    "FROM DESPES A "
    "INNER JOIN DESDIS B ON B.FICHA = A.FICHA ";

const char* const kEmpenhosWhere =
    "WHERE B.EXTRA = 'N' AND CAST(A.VADEM AS NUMERIC(14,2)) > 0.00 "
    "AND EXTRACT(MONTH FROM A.DATAE) <= ? AND EXTRACT(YEAR FROM A.DATAE) = ? ";

const char* const kEmpenhosJoins = "LEFT JOIN DESFOR D ON D.CODIF = A.CODIF ";

// The liquidations, payments and liquidation cancellations of a commitment take
// its process, number, budget unit, supplier and entity from the commitment's
// own row: they are written only under a commitment of the selection, whose
// budget line passed the run filter.
constexpr layout::ColumnTable<12> kLiq{{{
    {"PKEMP", "V.PKEMP"},
    {"NOTA", "N.NOTA"},
    {"DTNOTA", "N.DTLAN"},
    {"VALORNOTA", "N.VALOR"},
    {"SERIE", "N.SERIE"},
    {"NFE", "N.NFE_CHAVE_ACESSO"},
    {"NFEANT", "N.CHAVE_NOTA"},
    {"NUMSUB", "V.NUMSUB"},
    {"DATAE", "V.DATAE"},
    {"VADEM", "V.VADEM"},
    {"CODPER", "V.CODPER"},
    {"DOC", "V.DOC"},
}}};
consteval int L(std::string_view name) { return kLiq.index(name); }

// LIQUIDACAO is blank for a cancellation whose liquidation is missing.
constexpr layout::ColumnTable<8> kAnLiq{{{
    {"PKEMP", "V.PKEMP"},
    {"NOTA", "N.NOTA"},
    {"NUMSUB", "V.NUMSUB"},
    {"DATAE", "V.DATAE"},
    {"VADEM", "V.VADEM * -1"},
    {"NUMSUBA", "V.NUMSUBA"},
    {"MOTIVO", "CAST(SUBSTRING(V.PRODU FROM 1 FOR 50) AS VARCHAR(50))"},
    {"LIQUIDACAO", "LA.PKEMP"},
}}};
consteval int AL(std::string_view name) { return kAnLiq.index(name); }

// LIQUIDACAO is blank for an apportionment row whose liquidation is missing.
constexpr layout::ColumnTable<12> kPag{{{
    {"PKEMP", "R.PKEMP"},
    {"ID", "R.ID"},
    {"ORDPG", "R.ORDPG"},
    {"NUMSUB", "R.NUMSUB"},
    {"LIQUIDACAO", "DS.PKEMP"},
    {"NUMLIQ", "DS.NUMLIQ"},
    {"CONTA", "R.CONTA"},
    {"CHEQN", "R.CHEQN"},
    {"VALOR", "R.VALOR"},
    {"DTLAN", "R.DTLAN"},
    {"TIPODOCFINAN", "R.TIPODOCFINAN"},
    {"TIPORETENCAO", "CASE WHEN R.FICHAREC IS NULL THEN '000' ELSE RD.SUBTIPO_VUK END"},
}}};
consteval int P(std::string_view name) { return kPag.index(name); }

constexpr layout::ColumnTable<8> kAnEmp{{{
    {"PKEMP", "Z.PKEMP"},
    {"EMPENHO_ANULACAO", "Z.NEMPG"},
    {"PROCESSO", "CASE WHEN (D.PROC IS NOT NULL AND D.PROC <> '') THEN D.PROC ELSE D.NEMPG END"},
    {"CODLO", "A.CODLO"},
    {"NOTA_ANULACAO", "Z.NEMPG"},
    {"VALOR_ANULACAO", "SUM(D.VADEM) * -1"},
    {"MOTIVO_ANULACAO", "CAST(SUBSTRING(D.PRODU FROM 1 FOR 50) AS VARCHAR(50))"},
    {"DATA_ANULACAO", "D.DATAE"},
}}};
consteval int AE(std::string_view name) { return kAnEmp.index(name); }

// The reference is that of the cancelled payment itself: the commitment's
// payment with the cancelled order (PAGAMENTO_ANULADO is blank when there is
// none); the note is that of the liquidation that order paid for this
// commitment, else the commitment's first note.
constexpr layout::ColumnTable<12> kAnPag{{{
    {"PKEMP", "A.PKEMPA"},
    {"NUMEROOBCHEQUE",
     "(SELECT FIRST 1 CASE WHEN SUBSTRING((SELECT FIRST 1 X.BALCO FROM DESCON X WHERE X.CONTA = Z.CONTA "
     "ORDER BY X.BALCO) FROM 1 FOR 4) = '3111' THEN EXTRACT(YEAR FROM Z.DTLAN) || 'OB' || Z.ORDPG "
     "ELSE 'CH' || Z.CHEQN END "
     "FROM RATEIO_PAGAMENTO Z WHERE Z.PKEMP = A.PKEMPA AND Z.ORDPG = R.ORDPG AND Z.VALOR > 0 "
     "ORDER BY Z.DTLAN, Z.ID)"},
    {"ORDPG", "R.ORDPG"},
    {"CHEQN", "R.CHEQN"},
    {"BALCO", "(SELECT FIRST 1 X.BALCO FROM DESCON X WHERE X.CONTA = R.CONTA ORDER BY X.BALCO)"},
    {"DATAANULA", "CAST(R.DTLAN AS DATE)"},
    {"NOTAANULA",
     "COALESCE((SELECT FIRST 1 N.NOTA FROM NOTA N "
     "INNER JOIN VIEWLIQ Z ON Z.PKEMP = N.PKEMP AND N.NUMSUB = Z.NUMSUB "
     "INNER JOIN DESSUB Y ON Y.PKEMP = Z.PKEMP AND Y.NUMLIQ = Z.NUMSUB "
     "INNER JOIN SUBORD S ON S.PKEMP = Y.PKEMP AND S.NUMSUB = Y.NUMSUB "
     "WHERE S.ORDPG = R.ORDPG AND S.PKEMP = A.PKEMPA ORDER BY N.NUMSUB), "
     "(SELECT FIRST 1 N.NOTA FROM NOTA N WHERE N.PKEMP = A.PKEMPA ORDER BY N.NUMSUB))"},
    {"NUMEROEMPENHO", "A.NEMPG"},
    {"PROC", "COALESCE(A.PROC, A.NEMPG)"},
    {"CODLO", "B.CODLO"},
    {"VALORANULA", "SUM(R.VALOR) * -1"},
    {"PAGAMENTO_ANULADO",
     "(SELECT FIRST 1 Z.ID FROM RATEIO_PAGAMENTO Z WHERE Z.PKEMP = A.PKEMPA AND Z.ORDPG = R.ORDPG "
     "AND Z.VALOR > 0 ORDER BY Z.DTLAN, Z.ID)"},
}}};
consteval int AP(std::string_view name) { return kAnPag.index(name); }

// The code tables, small beside the commitments, loaded before them. Each
// names its columns CODIGO, VALOR and, where it has a second value, VALOR2.
// A budget unit with several officers: the first by name, office and CPF.
const char* const kOficiais =
    "SELECT CODLO AS CODIGO, CPF AS VALOR FROM TABAUTORIZADOR ORDER BY CODLO, NOME, CARGO, CPF";
const char* const kCategorias = "SELECT CATEC AS CODIGO, COD_VUK AS VALOR FROM TABCATEC";
const char* const kFuncoes = "SELECT FUNCAO AS CODIGO, FUNCAO_VUK AS VALOR FROM TABFUNCAO";
const char* const kSubfuncoes = "SELECT SUBFUNCAO AS CODIGO, SUBFUNCAO_VUK AS VALOR FROM TABSUBFUNCAO";
const char* const kGrupos = "SELECT FONGRUPO AS CODIGO, FONGRUPOVUK AS VALOR FROM FONGRUPO";
const char* const kCodigos = "SELECT FONCODIGO AS CODIGO, FONCODIGOVUK AS VALOR FROM FONCODIGO";
const char* const kOrdenadores = "SELECT CODPER AS CODIGO, CPF AS VALOR FROM ORDENPER WHERE CODPER IS NOT NULL "
                                 "ORDER BY CODPER, PERINICI DESC";
const char* const kEntidades = "SELECT EMPRESA AS CODIGO, CPF_ADMIN1 AS VALOR, CPF_ADMIN2 AS VALOR2 FROM TABEMPRESA";
const char* const kContas = "SELECT CONTA AS CODIGO, BANCO AS VALOR, AGENCIA AS VALOR2 FROM DESCON "
                            "WHERE CONTA IS NOT NULL ORDER BY CONTA, BANCO, AGENCIA";

template <std::size_t N>
QString selectOf(const layout::ColumnTable<N>& table)
{
    return QStringLiteral("SELECT ") + table.selectList() + QLatin1Char(' ');
}

struct Statement {
    QString sql;
    QVariantList params;
};

Statement liquidacoes(int ano, int m1, int m2)
{
    return {selectOf(kLiq)
                + QStringLiteral("FROM VIEWLIQ V "
                                 "LEFT JOIN NOTA N ON N.PKEMP = V.PKEMP AND N.NUMSUB = V.NUMSUB "
                                 "WHERE EXTRACT(YEAR FROM V.DATAE) = ? AND CAST(V.VADEM AS NUMERIC(14,2)) > 0.00 "
                                 "AND EXTRACT(MONTH FROM V.DATAE) IN (?, ?) "
                                 "ORDER BY V.PKEMP, V.NUMSUB"),
            {ano, m1, m2}};
}

Statement anulacoesLiquidacao(int ano, int m1, int m2)
{
    return {selectOf(kAnLiq)
                + QStringLiteral("FROM VIEWLIQ V "
                                 "LEFT JOIN VIEWLIQ LA ON LA.PKEMP = V.PKEMP AND LA.NUMSUB = V.NUMSUBA "
                                 "LEFT JOIN NOTA N ON N.PKEMP = V.PKEMP AND N.NUMSUB = V.NUMSUB "
                                 "WHERE EXTRACT(YEAR FROM V.DATAE) = ? AND CAST(V.VADEM AS NUMERIC(14,2)) < 0.00 "
                                 "AND EXTRACT(MONTH FROM V.DATAE) IN (?, ?) "
                                 "ORDER BY V.PKEMP, V.NUMSUB"),
            {ano, m1, m2}};
}

// The bimester's payments, and the apportionment rows without a date (they
// belong to no bimester and are logged, as are rows whose liquidation is missing).
// Ordered by the commitment alone, which the index on the commitment key gives
// without a sort of the whole table; the few rows of one commitment are put in
// their order (date, order, id) as they are read (see PaymentGroup).
Statement pagamentos(int ano, int m1, int m2)
{
    return {selectOf(kPag)
                + QStringLiteral("FROM RATEIO_PAGAMENTO R "
                                 "LEFT JOIN DESSUB DS ON DS.PKEMP = R.PKEMP AND DS.NUMSUB = R.NUMSUB "
                                 "LEFT JOIN RECDIS RD ON RD.FICHA = R.FICHAREC "
                                 "WHERE CAST(R.VALOR AS NUMERIC(14,2)) > 0.00 AND (R.DTLAN IS NULL OR "
                                 "(EXTRACT(YEAR FROM R.DTLAN) = ? AND EXTRACT(MONTH FROM R.DTLAN) IN (?, ?))) "
                                 "ORDER BY R.PKEMP"),
            {ano, m1, m2}};
}

Statement anulacoesEmpenho(const RunFilter& filter, int ano, int m1, int m2)
{
    Statement s;
    s.sql = selectOf(kAnEmp)
        + QStringLiteral("FROM DESPES D "
                         "INNER JOIN DESDIS A ON A.FICHA = D.FICHA "
                         "INNER JOIN DESPES Z ON Z.PKEMP = D.PKEMPA "
                         "WHERE A.EXTRA = 'N' AND CAST(D.VADEM AS NUMERIC(14,2)) < 0.00 AND D.TPEM IN ('AN', 'DA') "
                         "AND EXTRACT(MONTH FROM D.DATAE) IN (?, ?) AND EXTRACT(YEAR FROM D.DATAE) = ? ");
    s.params = {m1, m2, ano};
    filter.where(QStringLiteral("A")).appendTo(s.sql, s.params);
    s.sql += QStringLiteral("GROUP BY Z.PKEMP, Z.NEMPG, %1, A.CODLO, D.DATAE, "
                            "CAST(SUBSTRING(D.PRODU FROM 1 FOR 50) AS VARCHAR(50)) "
                            "ORDER BY 1, 8, 3, 7")
                 .arg(QLatin1String(kProcesso));
    return s;
}

Statement anulacoesPagamento(const RunFilter& filter, int ano, int m1, int m2)
{
    Statement s;
    s.sql = selectOf(kAnPag)
        + QStringLiteral("FROM RATEIO_PAGAMENTO R "
                         "INNER JOIN DESPES A ON A.PKEMP = R.PKEMP "
                         "INNER JOIN DESDIS B ON B.FICHA = A.FICHA "
                         "WHERE B.EXTRA = 'N' AND A.PKEMPA IS NOT NULL AND CAST(R.VALOR AS NUMERIC(14,2)) < 0.00 "
                         "AND EXTRACT(MONTH FROM R.DTLAN) IN (?, ?) AND EXTRACT(YEAR FROM R.DTLAN) = ? ");
    s.params = {m1, m2, ano};
    filter.where(QStringLiteral("B")).appendTo(s.sql, s.params);
    s.sql += QStringLiteral("GROUP BY A.PKEMPA, A.NEMPG, COALESCE(A.PROC, A.NEMPG), B.CODLO, R.ORDPG, R.CHEQN, "
                            "R.CONTA, R.DTLAN "
                            "ORDER BY 1, 6, 3");
    return s;
}

// The commitments of the exercise up to the bimester's last month, of the run's entity or fund.
Statement empenhos(const RunFilter& filter, int ano, int m1, int m2)
{
    Statement s;
    s.params = {m1, m2};
    s.params << m2 << ano;
    QString where = QLatin1String(kEmpenhosWhere);
    filter.where(QStringLiteral("B")).appendTo(where, s.params);
    s.sql = selectOf(kEmp) + QLatin1String(kEmpenhosFrom) + QLatin1String(kEmpenhosJoins) + where
        + QStringLiteral("ORDER BY A.PKEMP");
    return s;
}

// The records bar of the file, moved by the commitment keys. The commitments
// are read in key order and the engine passes every key on the way, selected
// or not, so the share of the key range passed is the share of the reading
// done. The lowest and highest keys are found through the key's index (the
// highest by halving the range: about thirty probes of one index entry each),
// never by counting the selection, which costs a pass over the table.
class KeyProgress {
public:
    static constexpr int kSteps = 1000;

    KeyProgress(sql::Backend& db, RunProgress& progress) : m_progress(progress)
    {
        auto first = db.select(QStringLiteral("SELECT FIRST 1 A.PKEMP FROM DESPES A ORDER BY A.PKEMP"));
        if (!first->next())
            return;
        m_low = first->value(0).toLongLong();
        // The highest key lies in [m_low, top): every probe keeps that true.
        const QString probe = QStringLiteral("SELECT FIRST 1 A.PKEMP FROM DESPES A WHERE A.PKEMP >= ? ORDER BY A.PKEMP");
        qint64 low = m_low;
        qint64 top = qint64(std::numeric_limits<qint32>::max()) + 1;
        while (top - low > 1) {
            const qint64 middle = low + (top - low) / 2;
            auto c = db.select(probe, {middle});
            if (c->next())
                low = c->value(0).toLongLong();
            else
                top = middle;
        }
        m_high = low;
    }

    // Moves the bar to the share of the key range up to `key`.
    void reach(qint64 key)
    {
        if (m_high < m_low)
            return;
        const qint64 share = (std::clamp(key, m_low, m_high) - m_low + 1) * kSteps / (m_high - m_low + 1);
        stepTo(int(share));
    }
    // The reading has ended: the bar reaches its end.
    void finish() { stepTo(kSteps); }

private:
    void stepTo(int target)
    {
        for (; m_done < target; ++m_done)
            m_progress.stepRecord();
    }

    RunProgress& m_progress;
    qint64 m_low = 0;
    qint64 m_high = -1;
    int m_done = 0;
};

// Rows of one movement statement, ordered by commitment key, consumed while
// the commitments stream by. They are read ahead, `kReadAhead` rows at a time
// with every column decoded, so that the engine runs its fetches back to back
// rather than between the writing of records; each row is decoded into the
// variants an earlier row left in its place, so a text reuses their memory.
class MovementStream {
public:
    using Row = std::vector<QVariant>;
    static constexpr size_t kReadAhead = 256;

    template <std::size_t N>
    MovementStream(sql::Backend& db, const Statement& s, const layout::ColumnTable<N>& columns)
        : m_cursor(db.select(s.sql, s.params)), m_rows(kReadAhead, Row(N))
    {
        columns.check(*m_cursor);
        advance();
    }

    // True while the current row belongs to commitment `key`; rows of earlier
    // keys (commitments outside the selection) are passed over.
    bool at(qint64 key)
    {
        while (m_has && m_key < key)
            advance();
        return m_has && m_key == key;
    }
    // A column of the current row.
    const QVariant& operator[](int column) const { return m_rows[m_at][size_t(column)]; }
    // Moves the whole current row into `out`, whose old values take its place
    // (their memory is reused for a later row); the row can be read no more.
    void takeRow(Row& out)
    {
        out.resize(m_rows[m_at].size());
        std::swap(out, m_rows[m_at]);
    }
    bool valid() const { return m_has; }
    qint64 key() const { return m_key; }
    void next() { advance(); }

private:
    void advance()
    {
        if (++m_at >= m_filled)
            readAhead();
        m_has = m_at < m_filled;
        if (!m_has)
            return;
        const qint64 key = (*this)[0].toLongLong();
        // The merge relies on the order: rows out of it would be passed over unseen.
        if (key < m_key)
            throw std::logic_error("Anexo 14: movement rows out of commitment order");
        m_key = key;
    }
    void readAhead()
    {
        m_at = 0;
        m_filled = 0;
        while (m_filled < m_rows.size() && m_cursor->next()) {
            Row& row = m_rows[m_filled++];
            for (size_t c = 0; c < row.size(); ++c)
                m_cursor->valueInto(int(c), row[c]);
        }
    }

    std::unique_ptr<sql::Cursor> m_cursor;
    // The rows read ahead, the first `m_filled` of them read, the current one `m_at`.
    std::vector<Row> m_rows;
    size_t m_at = 0;
    size_t m_filled = 0;
    bool m_has = false;
    qint64 m_key = std::numeric_limits<qint64>::min();
};

// The payment rows of one commitment, in the order of their date (rows
// without one first, as the database orders NULL), order and id.
// The rows are read into a pool that the next commitment's rows reuse.
class PaymentGroup {
public:
    using Row = MovementStream::Row;

    const std::vector<const Row*>& take(MovementStream& pag, qint64 key)
    {
        m_order.clear();
        for (size_t n = 0; pag.at(key); pag.next(), ++n) {
            if (n == m_pool.size())
                m_pool.emplace_back();
            pag.takeRow(m_pool[n]);
            m_order.push_back(&m_pool[n]);
        }
        if (m_order.size() > 1)
            std::stable_sort(m_order.begin(), m_order.end(),
                             [](const Row* a, const Row* b) { return before(*a, *b); });
        return m_order;
    }

private:
    static bool before(const Row& a, const Row& b)
    {
        const QVariant& da = a[P("DTLAN")];
        const QVariant& db = b[P("DTLAN")];
        if (da.isNull() != db.isNull())
            return da.isNull();
        if (!da.isNull()) {
            const QDate x = da.toDate();
            const QDate y = db.toDate();
            if (x != y)
                return x < y;
        }
        for (const int c : {P("ORDPG"), P("ID")}) {
            const QVariant& x = a[c];
            const QVariant& y = b[c];
            if (x.isNull() != y.isNull())
                return x.isNull();
            if (x.toLongLong() != y.toLongLong())
                return x.toLongLong() < y.toLongLong();
        }
        return false;
    }

    std::deque<Row> m_pool; // grows at the end only: the pointers in m_order stay valid
    std::vector<const Row*> m_order;
};

QString chave(const QVariant& v);

// A code table's value for a key column (looked up by its trimmed text, empty
// when the table lacks it), remembered for the last key asked.
template <typename Value>
class LastLookup {
public:
    const Value& operator()(const QHash<QString, Value>& table, const QVariant& key)
    {
        if (!m_asked || key != m_key) {
            m_key = key;
            m_value = table.value(chave(key));
            m_asked = true;
        }
        return m_value;
    }

private:
    bool m_asked = false;
    QVariant m_key;
    Value m_value;
};

class Anexo14Writer {
public:
    explicit Anexo14Writer(RunContext& ctx)
        : m_ctx(ctx), m_w(ctx.writer), m_f(ctx.fields), m_r1(m_w, layout::anexo14::empenho()),
          m_r2(m_w, layout::anexo14::liquidacao()), m_r3(m_w, layout::anexo14::pagamento()),
          m_r4(m_w, layout::anexo14::anulacaoEmpenho()), m_r5(m_w, layout::anexo14::anulacaoLiquidacao()),
          m_r6(m_w, layout::anexo14::anulacaoPagamento())
    {
        RunFields::monthsOf(m_f.bim, m_m1, m_m2);
        m_month1 = m_m1.toInt();
        m_month2 = m_m2.toInt();
        m_ano = m_f.ANO.toInt();
    }

    void run();

private:
    void loadCodeTables();
    void empenho(const MovementStream& e);
    void liquidacao(const MovementStream& e, const MovementStream& r);
    void pagamento(const MovementStream& e, const std::vector<QVariant>& r);
    void anulacaoEmpenho(const MovementStream& r);
    void anulacaoLiquidacao(const MovementStream& e, const MovementStream& r);
    void anulacaoPagamento(const MovementStream& r);
    // The year and bimester every detail record starts with.
    layout::RecordWriter& prefixed(layout::RecordWriter& r) const
    {
        return r.set("ANO", m_f.ANO).set("BIM", m_f.bim);
    }
    bool inBimester(const QVariant& date) const
    {
        const QDate d = dataDe(date);
        return d.isValid() && (d.month() == m_month1 || d.month() == m_month2);
    }
    // The commitment's number as its field holds it, for the log texts.
    QString empenhoDe(const MovementStream& e) const
    {
        return m_r1.formatted("EMPENHO", textoCampo(e[E("EMPENHO")]));
    }
    // The texts of the current commitment that each of its movements writes,
    // made at its first movement (most commitments of the year have none in
    // the bimester) and kept for the others.
    struct CommitmentTexts {
        qint64 key = std::numeric_limits<qint64>::min();
        QString proc, nempg, codlo, codtip, insmfDigits, cpfAdmin2;
    };
    const CommitmentTexts& commitment(const MovementStream& e)
    {
        if (m_commitment.key != e.key()) {
            CommitmentTexts& c = m_commitment;
            c.key = e.key();
            c.proc = textoCampo(e[E("PROCESSO")]);
            c.nempg = textoCampo(e[E("EMPENHO")]);
            c.codlo = textoCampo(e[E("CLASS_INSTITUCIONAL")]);
            c.codtip = textoCampo(e[E("CODTIP")]);
            c.insmfDigits = PEGANUMERO(textoCampo(e[E("INSMF")]));
            c.cpfAdmin2 = m_entidade(m_entidades, e[E("EMPRESA")]).value(1);
        }
        return m_commitment;
    }
    // Logs a movement of a commitment whose supplier has no document.
    void checkDocumentoFornecedor(const QString& reg, const CommitmentTexts& c)
    {
        if (c.insmfDigits.isEmpty())
            m_w.logErro(reg, CampoVazio,
                        QStringLiteral("DOCUMENTO DO FORNECEDOR DO EMPENHO N.º ") + m_r1.formatted("EMPENHO", c.nempg),
                        QStringLiteral("DESFOR"));
    }
    // Logs a note number that holds other characters than digits.
    void checkNota(const QString& reg, const QString& nota)
    {
        if (Verif_AlfaNum(nota))
            m_w.logErro(reg, 0, QStringLiteral("NÚMERO DA NOTA COM CARACTER INVÁLIDO"), QStringLiteral("LIQUIDAÇÃO"));
    }

    RunContext& m_ctx;
    AnnexFileWriter& m_w;
    const RunFields& m_f;
    QString m_m1, m_m2;
    int m_month1 = 0, m_month2 = 0; // the bimester's months as numbers
    int m_ano = 0;
    layout::RecordWriter m_r1, m_r2, m_r3, m_r4, m_r5, m_r6;
    // Code tables, small beside the commitments, keyed by their trimmed codes.
    // Where a code has several rows the first one (in the order given) is taken.
    QHash<QString, QStringList> m_officers;      // budget unit -> CPFs of its officers, in registration order
    QHash<QString, QString> m_categorias;        // category -> court code
    QHash<QString, QString> m_funcoes, m_subfuncoes, m_grupos, m_codigos;
    QHash<QString, QStringList> m_entidades;     // entity -> first and second administrator's CPF
    QHash<QString, QString> m_ordenadores;       // officer of a liquidation -> CPF (latest period)
    QHash<QString, QStringList> m_contas;        // bank account -> bank, branch
    CommitmentTexts m_commitment;
    // The last lookups of the officer of a liquidation, of the bank of a
    // payment and of a commitment's entity: consecutive rows mostly name the same one.
    LastLookup<QString> m_ordenador;
    LastLookup<QStringList> m_banco;
    LastLookup<QStringList> m_entidade;
};

bool allDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool hasDigit(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Whether a date column gives no date (its text blank), a date read as one at once.
bool semData(const QVariant& v)
{
    if (v.userType() == QMetaType::QDate)
        return !static_cast<const QDate*>(v.constData())->isValid();
    return textoData(v).trimmed().isEmpty();
}

QString chave(const QVariant& v)
{
    return trimControl(textoCampo(v));
}

void Anexo14Writer::loadCodeTables()
{
    const auto load = [this](const char* sql, auto&& add) {
        auto c = m_ctx.db.select(QString::fromLatin1(sql));
        const int k = layout::columnIndex(*c, "CODIGO");
        const int v = layout::columnIndex(*c, "VALOR");
        const int v2 = layout::columnIndex(*c, "VALOR2", false);
        while (c->next())
            add(chave(c->value(k)), textoCampo(c->value(v)), v2 < 0 ? QString() : textoCampo(c->value(v2)));
    };
    const auto first = [](QHash<QString, QString>& map) {
        return [&map](const QString& k, const QString& v, const QString&) {
            if (!map.contains(k))
                map.insert(k, v);
        };
    };
    load(kOficiais, [this](const QString& k, const QString& v, const QString&) { m_officers[k] << v; });
    load(kCategorias, first(m_categorias));
    load(kFuncoes, first(m_funcoes));
    load(kSubfuncoes, first(m_subfuncoes));
    load(kGrupos, first(m_grupos));
    load(kCodigos, first(m_codigos));
    load(kOrdenadores, first(m_ordenadores));
    load(kEntidades, [this](const QString& k, const QString& v, const QString& v2) { m_entidades.insert(k, {v, v2}); });
    load(kContas, [this](const QString& k, const QString& v, const QString& v2) {
        if (!m_contas.contains(k))
            m_contas.insert(k, {v, v2});
    });
}

void Anexo14Writer::run()
{
    namespace a14 = layout::anexo14;
    const QString nome = QStringLiteral("A14_") + m_f.ANO + m_f.bim;
    m_ctx.progress.setRecordsMaximum(0);
    AnnexFileScope file(m_w, nome);

    sql::Transaction transaction(m_ctx.db, sql::TransactionMode::ReadOnly);
    loadCodeTables();
    const int m1 = m_m1.toInt();
    const int m2 = m_m2.toInt();

    // The header, the key range's steps and the trailer.
    KeyProgress bar(m_ctx.db, m_ctx.progress);
    m_ctx.progress.setRecordsMaximum(KeyProgress::kSteps + 2);

    const Clock& clock = Clock::instance();
    layout::RecordWriter header(m_w, a14::header());
    header.set("ARQUIVO", nome)
        .set("ANO", m_f.ANO)
        .set("BIM", m_f.bim)
        .set("TIPOARQUIVO", m_f.tipo)
        .set("DATA", clock.dateText())
        .set("HORA", clock.timeText())
        .set("CODORGAO", m_f.codorgao)
        .set("NOMEORGAO", m_f.nomeorgao.left(a14::header().width("NOMEORGAO")))
        .set("DESENVOLVEDORA", m_f.desenvolvedora);
    header.write();
    m_ctx.progress.stepRecord();
    m_ctx.progress.processEvents();

    {
        MovementStream emp(m_ctx.db, empenhos(m_ctx.filter, m_ano, m1, m2), kEmp);
        MovementStream liq(m_ctx.db, liquidacoes(m_ano, m1, m2), kLiq);
        MovementStream pag(m_ctx.db, pagamentos(m_ano, m1, m2), kPag);
        MovementStream anEmp(m_ctx.db, anulacoesEmpenho(m_ctx.filter, m_ano, m1, m2), kAnEmp);
        MovementStream anLiq(m_ctx.db, anulacoesLiquidacao(m_ano, m1, m2), kAnLiq);
        MovementStream anPag(m_ctx.db, anulacoesPagamento(m_ctx.filter, m_ano, m1, m2), kAnPag);
        PaymentGroup payments;

        for (; emp.valid(); emp.next()) {
            const qint64 pkemp = emp.key();
            empenho(emp);
            for (; liq.at(pkemp); liq.next())
                liquidacao(emp, liq);
            for (const std::vector<QVariant>* row : payments.take(pag, pkemp))
                pagamento(emp, *row);
            for (; anEmp.at(pkemp); anEmp.next())
                anulacaoEmpenho(anEmp);
            for (; anLiq.at(pkemp); anLiq.next())
                anulacaoLiquidacao(emp, anLiq);
            for (; anPag.at(pkemp); anPag.next())
                anulacaoPagamento(anPag);
            bar.reach(pkemp);
            m_ctx.progress.processEvents();
        }
    }
    bar.finish();
    transaction.commit();

    layout::RecordWriter(m_w, a14::trailer()).write();
    m_ctx.progress.stepRecord();
    file.close();
}

void Anexo14Writer::empenho(const MovementStream& e)
{
    static const int kProduWidth = layout::anexo14::empenho().width("PRODU");
    if (!inBimester(e[E("DATA_EMP")]))
        return;
    const QString reg = QStringLiteral("1");
    layout::RecordWriter& r = m_r1;
    const QString empenho = empenhoDe(e);
    const QString codlo = textoCampo(e[E("CLASS_INSTITUCIONAL")]);

    const QStringList admins = m_entidades.value(chave(e[E("EMPRESA")]));
    const QString cpf = cpfResponsavelEmpenho(m_officers.value(trimControl(codlo)), admins.value(0));
    if (cpf.trimmed().isEmpty())
        m_w.logErro(reg, CampoVazio,
                    QStringLiteral("CPF Responsável pelos empenhos em VARODI/Cad. Aux./Aut. Desp./Unid. Orç. ou no "
                                   "KARU/Parâmetros / Entidade"));

    QString processo = textoCampo(e[E("PROCESSO")]);
    if (r.formatted("PROCESSO", processo).trimmed().isEmpty()) {
        m_w.logErro(reg, CampoVazio, QStringLiteral("PROCESSO DO EMPENHO: ") + empenho, QStringLiteral("EMPENHO"));
        processo = empenho;
    }

    // The current category before the one carried over from an earlier exercise.
    auto categoria = m_categorias.constFind(chave(e[E("CATEC")]));
    if (categoria == m_categorias.cend())
        categoria = m_categorias.constFind(chave(e[E("CATEC_ANT")]));
    const QString catec = PEGANUMERO(categoria == m_categorias.cend() ? QString() : categoria.value());
    if (categoria == m_categorias.cend())
        m_w.logErro(reg, RegistroNaoEncontrado,
                    QStringLiteral("CATEGORIA ECONÔMICA DO EMPENHO SEM CÓDIGO VUK: ") + empenho,
                    QStringLiteral("TABCATEC"));

    const QString fonte = trimControl(textoCampo(e[E("FONINDUSO")]) + m_grupos.value(chave(e[E("FONGRUPO")]))
                                      + m_codigos.value(chave(e[E("FONCODIGO")])));
    if (fonte.isEmpty())
        m_w.logErro(reg, CampoVazio, QStringLiteral("FONTE DE RECURSO VUK NÃO INFORMADO "),
                    QStringLiteral("FICHA DE DESPESA"));

    // Blank for a supplier without document type (or without a row), "9" for a type other than CNPJ and CPF.
    const QString tipoFor =
        e[E("CODTIP")].isNull() ? QString() : tipoPessoa(textoCampo(e[E("CODTIP")]), QStringLiteral("9"));
    if (tipoFor == QLatin1String("9"))
        m_w.logErro(reg, InformacaoInvalida, QStringLiteral("TIPO DE FORNECEDOR INVALIDO DO EMPENHO: ") + empenho,
                    QStringLiteral("EMPENHO"));

    if (e[E("FORNECEDOR")].isNull())
        m_w.logErro(reg, RegistroNaoEncontrado, QStringLiteral("FORNECEDOR DO EMPENHO: ") + empenho,
                    QStringLiteral("FORNECEDOR"));
    const QString documento = e[E("INSMF")].isNull() ? QStringLiteral("00000000000000") : textoCampo(e[E("INSMF")]);
    QString docSemPontos = documento;
    docSemPontos.remove(QLatin1Char('.')).remove(QLatin1Char('-')).remove(QLatin1Char('/'));
    if (PEGANUMERO(documento).isEmpty()) {
        m_w.logErro(reg, CampoVazio, QStringLiteral("DOCUMENTO DO FORNECEDOR DO EMPENHO: ") + empenho,
                    QStringLiteral("FORNECEDOR"));
    } else if (tipoFor == QLatin1String("1") && !isValidCnpj(PEGANUMERO(documento))) {
        m_w.Log_erro(QString(), reg, m_w.seqlinha(), r.formatted("N_DOCUMENTO", docSemPontos), QStringLiteral(" CNPJ"),
                     ReceitaNaoEncontradaTabela);
    } else if (tipoFor == QLatin1String("0") && !isValidCpf(PEGANUMERO(documento))) {
        m_w.Log_erro(QString(), reg, m_w.seqlinha(), r.formatted("N_DOCUMENTO", docSemPontos), QStringLiteral(" CPF"),
                     ReceitaNaoEncontradaTabela);
    }

    const QString modalidade = codigoModalidade(textoCampo(e[E("LICIT")]), textoCampo(e[E("TPEM")]));
    const QString anexo38 = textoCampo(e[E("ANEXO38")]);
    const QDate dataEmp = dataDe(e[E("DATA_EMP")]);
    if (r.formatted("ANEXO38", anexo38).trimmed().isEmpty() && dataEmp.isValid() && dataEmp > kA14ReceiptRequiredAfter
        && modalidade.toInt() < 38)
        m_w.logErro(reg, CampoVazio, QStringLiteral("Nº RECIBO ANEXO 38"), QStringLiteral("EMPENHO"));

    r.set("VALOR_EMP", valorCampo(e[E("VALOR_EMP")]));

    const QString funcao = m_funcoes.value(chave(e[E("FUNCAO")]));
    const QString subfuncao = m_subfuncoes.value(chave(e[E("SUBFUNCAO")]));
    if (trimControl(funcao).isEmpty())
        m_w.logErro(reg, CampoVazio, QStringLiteral("FUNCIONAL PROGRAMÁTICA: \"FUNÇÃO\" DO VUK NÃO INFORMADA"),
                    QStringLiteral("EMPENHO"));
    if (trimControl(subfuncao).isEmpty())
        m_w.logErro(reg, CampoVazio, QStringLiteral("FUNCIONAL PROGRAMÁTICA: \"SUBFUNÇÃO\" DO VUK NÃO INFORMADA"),
                    QStringLiteral("EMPENHO"));

    // The tender date is the commitment's when the tender has none.
    const QVariant& dtlic = semData(e[E("DTLIC")]) ? e[E("DATA_EMP")] : e[E("DTLIC")];
    prefixed(r)
        .set("PROCESSO", processo)
        .set("MODALIDADE", modalidade)
        .set("ANEXO38", anexo38)
        .setDate("DTLIC", dtlic)
        .set("EMPENHO", textoCampo(e[E("EMPENHO")]))
        .set("TIPOEMPENHO", textoCampo(e[E("TIPOEMPENHO")]))
        .setDate("DATA_EMP", e[E("DATA_EMP")])
        .set("TIPOFOR", tipoFor)
        .set("N_DOCUMENTO", docSemPontos)
        .set("CLASS_INSTITUCIONAL", codlo)
        .set("FUNCAO_SUBFUNCAO", funcao + subfuncao)
        .set("CLASS_PROGRAMATICA", textoCampo(e[E("CLASS_PROGRAMATICA")]))
        .set("CATEC", catec)
        .set("FONTE", fonte + QStringLiteral("00000"))
        .set("CPF", cpf)
        .set("PRODU", RetiraQuebraLinha(Tira_Char39(kProduWidth, textoCampo(e[E("PRODU")]))));
    r.write();
}

void Anexo14Writer::liquidacao(const MovementStream& e, const MovementStream& r)
{
    if (!inBimester(r[L("DATAE")]))
        return;
    const QString reg = QStringLiteral("2");
    layout::RecordWriter& out = m_r2;
    const CommitmentTexts& c = commitment(e);
    const QString& proc = c.proc;
    const DocumentoFiscal doc = documentoFiscal(textoCampo(r[L("NOTA")]), textoCampo(r[L("SERIE")]),
                                                textoCampo(r[L("NFEANT")]), textoCampo(r[L("NFE")]),
                                                textoCampo(r[L("DOC")]));
    const QVariant& dataNota = semData(r[L("DTNOTA")]) ? r[L("DATAE")] : r[L("DTNOTA")];
    const QString& cpfOrdenador = m_ordenador(m_ordenadores, r[L("CODPER")]);
    const QString& cpfAdmin2 = c.cpfAdmin2;
    const QString cpf = cpfResponsavelLiquidacao(cpfOrdenador, cpfAdmin2);

    if (!hasDigit(cpfOrdenador) && trimControl(cpfAdmin2).isEmpty())
        m_w.logErro(reg, CampoVazio,
                    QStringLiteral("Liquidação sem responsavel, Informar no ato liquidação ou em Parametros/Entidade"),
                    QStringLiteral("LIQUIDAÇÃO"));
    checkDocumentoFornecedor(reg, c);
    // A number of digits alone is what its field holds: nothing to look at.
    if (!allDigits(doc.nota))
        checkNota(reg, out.formatted("NOTA", doc.nota));

    out.set("VALORNOTA", valorCampo(r[L("VALORNOTA")])).set("VADEM", valorCampo(r[L("VADEM")]));
    prefixed(out)
        .set("PROC", proc)
        .set("NEMPG", c.nempg)
        .set("PROC_REPETIDO", proc)
        .set("CODLO", c.codlo)
        .set("TIPODOCFISCAL", doc.tipo)
        .set("NOTA", doc.nota)
        .set("SERIE", doc.serie)
        .setDate("DTNOTA", dataNota)
        .set("NFE", doc.chave)
        .set("NUMSUB", textoCampo(r[L("NUMSUB")]))
        .setDate("DATAE", r[L("DATAE")])
        .set("CODTIP", tipoPessoa(c.codtip, QString()))
        .set("INSMF", c.insmfDigits)
        .set("CPF", cpf);
    out.write();
}

void Anexo14Writer::pagamento(const MovementStream& e, const std::vector<QVariant>& r)
{
    const QString reg = QStringLiteral("3");
    // An apportionment row that cannot be placed is left out, and said so.
    const auto leftOut = [&](const char* why) {
        m_w.logErro(reg, RegistroNaoEncontrado,
                    QString::fromUtf8(why) + QStringLiteral(" RATEIO_PAGAMENTO ID ") + textoCampo(r[P("ID")])
                        + QStringLiteral(" ORDPG ") + textoCampo(r[P("ORDPG")]) + QStringLiteral(" EMPENHO ")
                        + textoCampo(e[E("EMPENHO")]) + QStringLiteral(" NUMSUB ") + textoCampo(r[P("NUMSUB")]),
                    QStringLiteral("RATEIO_PAGAMENTO"));
    };
    if (r[P("DTLAN")].isNull()) {
        leftOut("PAGAMENTO SEM DATA:");
        return;
    }
    if (!inBimester(r[P("DTLAN")]))
        return;
    if (r[P("LIQUIDACAO")].isNull()) {
        leftOut("PAGAMENTO SEM LIQUIDAÇÃO:");
        return;
    }
    layout::RecordWriter& out = m_r3;
    const CommitmentTexts& cm = commitment(e);
    const QString& proc = cm.proc;
    const QStringList& banco = m_banco(m_contas, r[P("CONTA")]);
    const CamposPagamento c = camposPagamento(banco.value(0), banco.value(1), textoCampo(r[P("CONTA")]),
                                              r[P("TIPODOCFINAN")], textoCampo(r[P("CHEQN")]));
    const QString retencao = trimControl(textoCampo(r[P("TIPORETENCAO")]));

    if (c.chequeVazio)
        m_w.logErro(reg, CampoVazio, QStringLiteral("CHEQUE"), QStringLiteral("RATEIO_PAGAMENTO"));
    if (retencao.isEmpty())
        m_w.logErro(reg, CampoVazio, QStringLiteral("CÓD. VUK DA FICHA DESCONTO DO EMPENHO N.º ")
                        + m_r1.formatted("EMPENHO", cm.nempg),
                    QStringLiteral("FICHA DESCONTO"));
    checkDocumentoFornecedor(reg, cm);

    out.set("VALOR", valorCampo(r[P("VALOR")]));
    prefixed(out)
        .set("PROC", proc)
        .set("NEMPG", cm.nempg)
        .set("PROC_REPETIDO", proc)
        .set("CODLO", cm.codlo)
        .set("NUMLIQ", textoCampo(r[P("NUMLIQ")]))
        .set("BANCO", c.banco)
        .set("AGENCIA", c.agencia)
        .set("CONTA", c.conta)
        .set("TIPODOCFINAN", c.tipoDocumento)
        .set("CHEQN", c.cheque)
        .setDate("DTLAN", r[P("DTLAN")])
        .set("CODTIP", tipoPessoa(cm.codtip, QStringLiteral("9")))
        .set("INSMF", cm.insmfDigits)
        .set("TIPORETENCAO", retencao);
    out.write();
}

void Anexo14Writer::anulacaoEmpenho(const MovementStream& r)
{
    if (!inBimester(r[AE("DATA_ANULACAO")]))
        return;
    layout::RecordWriter& out = m_r4;
    out.set("VALOR_ANULACAO", valorCampo(r[AE("VALOR_ANULACAO")]));
    prefixed(out)
        .set("PROCESSO", textoCampo(r[AE("PROCESSO")]))
        .set("EMPENHO_ANULACAO", textoCampo(r[AE("EMPENHO_ANULACAO")]))
        .set("CODLO", textoCampo(r[AE("CODLO")]))
        .set("NOTA_ANULACAO", textoCampo(r[AE("NOTA_ANULACAO")]))
        .set("MOTIVO_ANULACAO", RetiraQuebraLinha(textoCampo(r[AE("MOTIVO_ANULACAO")])))
        .setDate("DATA_ANULACAO", r[AE("DATA_ANULACAO")]);
    out.write();
}

void Anexo14Writer::anulacaoLiquidacao(const MovementStream& e, const MovementStream& r)
{
    if (!inBimester(r[AL("DATAE")]))
        return;
    const QString reg = QStringLiteral("5");
    if (r[AL("LIQUIDACAO")].isNull()) {
        // The liquidation it cancels is missing: left out, and said so.
        m_w.logErro(reg, RegistroNaoEncontrado,
                    QStringLiteral("ANULAÇÃO DE LIQUIDAÇÃO SEM LIQUIDAÇÃO: EMPENHO ") + textoCampo(e[E("EMPENHO")])
                        + QStringLiteral(" NUMSUB ") + textoCampo(r[AL("NUMSUB")]) + QStringLiteral(" NUMSUBA ")
                        + textoCampo(r[AL("NUMSUBA")]) + QStringLiteral(" DATA ")
                        + dataDe(r[AL("DATAE")]).toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" VALOR ")
                        + valorCampo(r[AL("VADEM")]).toBrazilian(),
                    QStringLiteral("VIEWLIQ"));
        return;
    }
    layout::RecordWriter& out = m_r5;
    const CommitmentTexts& c = commitment(e);
    checkDocumentoFornecedor(reg, c);
    QString nota = textoCampo(r[AL("NOTA")]);
    nota.remove(QLatin1Char('.'));
    checkNota(reg, TamString(nota, m_r2.layout().width("NOTA")));
    out.set("VADEM", valorCampo(r[AL("VADEM")]));
    prefixed(out)
        .set("PROC", c.proc)
        .set("NEMPG", c.nempg)
        .set("CODLO", c.codlo)
        .set("NUMSUBA", textoCampo(r[AL("NUMSUBA")]))
        .set("NUMSUB", textoCampo(r[AL("NUMSUB")]))
        .set("MOTIVO", RetiraQuebraLinha(textoCampo(r[AL("MOTIVO")])))
        .setDate("DATAE", r[AL("DATAE")]);
    out.write();
}

void Anexo14Writer::anulacaoPagamento(const MovementStream& r)
{
    if (!inBimester(r[AP("DATAANULA")]))
        return;
    layout::RecordWriter& out = m_r6;
    // The cancelled payment's own reference: blank when that payment has no
    // cheque number. Only without the cancelled payment in the database do the
    // cancellation's own order, cheque and account tell the reference.
    QString referencia = textoCampo(r[AP("NUMEROOBCHEQUE")]);
    if (r[AP("PAGAMENTO_ANULADO")].isNull())
        referencia = referenciaPagamento(trimControl(textoCampo(r[AP("BALCO")])), dataDe(r[AP("DATAANULA")]).year(),
                                         textoCampo(r[AP("ORDPG")]), textoCampo(r[AP("CHEQN")]));
    out.set("VALORANULA", valorCampo(r[AP("VALORANULA")]));
    prefixed(out)
        .set("PROC", textoCampo(r[AP("PROC")]))
        .set("NUMEROEMPENHO", textoCampo(r[AP("NUMEROEMPENHO")]))
        .set("CODLO", textoCampo(r[AP("CODLO")]))
        .set("NUMEROOBCHEQUE", referencia)
        .set("NOTAANULA", textoCampo(r[AP("NOTAANULA")]))
        .setDate("DATAANULA", r[AP("DATAANULA")]);
    out.write();
}

} // namespace

void GerarAnexo14(RunContext& ctx)
{
    Anexo14Writer(ctx).run();
}

namespace anexo14 {

QList<BoundStatement> readStatements(const RunFields& fields, const RunFilter& filter)
{
    QString m1, m2;
    RunFields::monthsOf(fields.bim, m1, m2);
    const int ano = fields.ANO.toInt();
    QList<BoundStatement> out;
    for (const char* sql : {kOficiais, kCategorias, kFuncoes, kSubfuncoes, kGrupos, kCodigos, kOrdenadores,
                            kEntidades, kContas})
        out.append({QString::fromLatin1(sql), {}});
    for (const Statement& s : {empenhos(filter, ano, m1.toInt(), m2.toInt()),
                               liquidacoes(ano, m1.toInt(), m2.toInt()), pagamentos(ano, m1.toInt(), m2.toInt()),
                               anulacoesEmpenho(filter, ano, m1.toInt(), m2.toInt()),
                               anulacoesLiquidacao(ano, m1.toInt(), m2.toInt()),
                               anulacoesPagamento(filter, ano, m1.toInt(), m2.toInt())})
        out.append({s.sql, s.params});
    return out;
}

} // namespace anexo14

} // namespace qolt
