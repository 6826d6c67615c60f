#include "annex_text/GerarAnexo14.h"

#include "annex_text/AnnexFileWriter.h"
#include "annex_text/Clock.h"
#include "annex_text/GerarAnexo13.h"
#include "annex_text/TextFormatters.h"
#include "app/SharedRoutines.h"
#include "app/controls/CheckDigits.h"
#include "platform/money/Decimal.h"
#include "platform/sql/SqlBackend.h"
#include "platform/sql/Transaction.h"

#include <QHash>

#include <limits>
#include <memory>
#include <stdexcept>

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
    // Each liquidation starts from a blank type: a type is written only when a
    // rule of this liquidation sets it.
    QString tipo;
    QString numero = nota;
    numero.remove(QLatin1Char('.'));
    numero = TamValor(numero.right(9), 9);
    QString serieOut = trimControl(serie);
    QString chave = PEGANUMERO(nfeant);
    if (chave.isEmpty())
        chave = PEGANUMERO(nfe);
    if (!serieOut.isEmpty()) {
        tipo = QStringLiteral("0001");
        serieOut = TamString(serieOut, 3);
        chave = trimControl(nfe);
    }
    if (trimControl(chave).size() == 44) {
        tipo = QStringLiteral("0030");
        serieOut = TamString(serieOut, 3);
    }
    chave = TamValor(chave, 44);
    const char* porDocumento = nullptr;
    if (doc.contains(QLatin1String("RECIBO")))
        porDocumento = "0038";
    else if (doc.contains(QLatin1String("BILHETE")))
        porDocumento = "0011";
    else if (doc.contains(QLatin1String("FOLHA")))
        porDocumento = "0039";
    else if (doc.contains(QLatin1String("OUTROS")) || doc.size() < 2 || doc.contains(QStringLiteral("DIÁRIA"))
             || doc.contains(QLatin1String("CONTRATO")))
        porDocumento = "0041";
    if (porDocumento) {
        tipo = QString::fromLatin1(porDocumento);
        serieOut = TamString(serieOut, 3);
    }
    return {TamString(tipo, 4), TamString(numero, 9), TamString(serieOut, 3), chave};
}

CamposPagamento camposPagamento(const QString& banco, const QString& agencia, const QString& conta,
                                const QVariant& tipodocfinan, const QString& cheqn)
{
    CamposPagamento c;
    c.banco = TamString(trimControl(banco), 3);
    if (c.banco == QLatin1String("000"))
        c.banco = QStringLiteral("999");
    c.agencia = TamString(trimControl(agencia).left(4), 6);
    c.conta = TamString(trimControl(conta), 13);
    const QString tipo = tipodocfinan.isNull() ? QString() : trimControl(tipodocfinan.toString());
    c.tipoDocumento = tipo == QLatin1String("2")   ? QStringLiteral("002")
                      : tipo == QLatin1String("3") ? QStringLiteral("001")
                                                   : QStringLiteral("003");
    c.cheque = TamString(cheqn, 10);
    c.chequeVazio = c.cheque.trimmed().isEmpty();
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
    const QString own = TamString(PEGANUMERO(cpfOrdenador), 11);
    return own.trimmed().isEmpty() ? TamString(PEGANUMERO(cpfAdmin2), 11) : own;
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
const QDate kReceiptRequiredAfter(2016, 8, 7);

// The commitment's process when it has one, else its number (the text is ours).
const char* const kProcesso = "CASE WHEN (D.PROC IS NOT NULL AND D.PROC <> '') THEN D.PROC ELSE D.NEMPG END";

// ---------------------------------------------------------------------------
// Statements. Each movement statement leads with the key of the commitment the
// row belongs to and is ordered by it, so it can be merged with the commitments.

enum EmpCol {
    E_PKEMP, E_EMPENHO, E_PROCESSO, E_TIPOEMPENHO, E_CATEC, E_CATEC_ANT, E_PRODU, E_FONINDUSO, E_FONGRUPO,
    E_FONCODIGO, E_CODTIP, E_INSMF, E_FORNECEDOR, E_DATA_EMP, E_ANEXO38, E_LICIT, E_TPEM, E_EMPRESA, E_DTLIC,
    E_VALOR, E_CODLO, E_FUNCAO, E_SUBFUNCAO, E_PROGRAMATICA
};

const char* const kEmpenhosFrom =
    "FROM DESPES A "
    "INNER JOIN DESDIS B ON B.FICHA = A.FICHA ";

const char* const kEmpenhosWhere =
    "WHERE B.EXTRA = 'N' AND CAST(A.VADEM AS NUMERIC(14,2)) > 0.00 "
    "AND EXTRACT(MONTH FROM A.DATAE) <= ? AND EXTRACT(YEAR FROM A.DATAE) = ? ";

// One row per commitment. The court's codes, the entity's administrators and
// the officers are looked up in the code tables loaded beforehand; the source
// is the commitment's own before its budget line's; the tender date is the
// earliest event of the tender.
const char* const kEmpenhosSelect =
    "SELECT A.PKEMP, A.NEMPG AS EMPENHO, "
    "CASE WHEN (A.PROC IS NOT NULL AND A.PROC <> '') THEN A.PROC ELSE A.NEMPG END AS PROCESSO, "
    "CASE WHEN A.TPEM = 'OR' THEN 'O' WHEN A.TPEM = 'ES' THEN 'E' WHEN A.TPEM = 'GL' THEN 'G' ELSE 'O' END "
    "AS TIPOEMPENHO, A.CATEC, A.CATEC_ANT, "
    "CAST(SUBSTRING(A.PRODU FROM 1 FOR 4096) AS VARCHAR(4096)) AS PRODU, "
    "B.FONINDUSO, COALESCE(NULLIF(A.FRG, ''), B.FONGRUPO) AS FONGRUPO, "
    "COALESCE(NULLIF(A.FRC, ''), B.FONCODIGO) AS FONCODIGO, D.CODTIP, D.INSMF, D.CODIF AS FORNECEDOR, "
    "A.DATAE AS DATA_EMP, A.LICITACAO_VUK AS ANEXO38, A.LICIT, A.TPEM, B.EMPRESA, "
    "(SELECT MIN(CL.DATAE) FROM CADLIC CL WHERE CL.NUMLIC = A.NUMLIC) AS DTLIC, "
    "A.VADEM AS VALOR_EMP, B.CODLO AS CLASS_INSTITUCIONAL, B.FUNCAO, B.SUBFUNCAO, "
    "'0' || B.PROGRAMA || '0' || B.PROJATIV AS CLASS_PROGRAMATICA ";

const char* const kEmpenhosJoins = "LEFT JOIN DESFOR D ON D.CODIF = A.CODIF ";

// The liquidations, payments and liquidation cancellations of a commitment take
// its process, number, budget unit, supplier and entity from the commitment's
// own row: they are written only under a commitment of the selection, whose
// budget line passed the run filter.
enum LiqCol {
    L_PKEMP, L_NOTA, L_DTNOTA, L_VALORNOTA, L_SERIE, L_NFE, L_NFEANT, L_NUMSUB, L_DATAE, L_VADEM, L_CODPER, L_DOC
};

enum PagCol {
    P_PKEMP, P_NUMLIQ, P_CONTA, P_CHEQN, P_VALOR, P_DTLAN, P_TIPODOCFINAN, P_TIPORETENCAO
};

enum AnEmpCol { AE_PKEMP, AE_EMPENHO, AE_PROCESSO, AE_CODLO, AE_NOTA, AE_VALOR, AE_MOTIVO, AE_DATA };

enum AnLiqCol { AL_PKEMP, AL_NOTA, AL_NUMSUB, AL_DATAE, AL_VADEM, AL_NUMSUBA, AL_MOTIVO };

enum AnPagCol { AP_PKEMP, AP_REFERENCIA, AP_ORDPG, AP_CHEQN, AP_BALCO, AP_DATA, AP_NOTA, AP_EMPENHO, AP_PROC,
                AP_CODLO, AP_VALOR };

struct Statement {
    QString sql;
    QVariantList params;
};

Statement liquidacoes(int ano, int m1, int m2, bool anulacoes)
{
    Statement s;
    if (!anulacoes) {
        s.sql = QStringLiteral(
            "SELECT V.PKEMP, N.NOTA, N.DTLAN AS DTNOTA, N.VALOR AS VALORNOTA, N.SERIE, N.NFE_CHAVE_ACESSO AS NFE, "
            "N.CHAVE_NOTA AS NFEANT, V.NUMSUB, V.DATAE, V.VADEM, V.CODPER, V.DOC "
            "FROM VIEWLIQ V "
            "LEFT JOIN NOTA N ON N.PKEMP = V.PKEMP AND N.NUMSUB = V.NUMSUB "
            "WHERE EXTRACT(YEAR FROM V.DATAE) = ? AND CAST(V.VADEM AS NUMERIC(14,2)) > 0.00 "
            "AND EXTRACT(MONTH FROM V.DATAE) IN (?, ?) ");
    } else {
        s.sql = QStringLiteral(
            "SELECT V.PKEMP, N.NOTA, V.NUMSUB, V.DATAE, V.VADEM * -1 AS VADEM, V.NUMSUBA, "
            "CAST(SUBSTRING(V.PRODU FROM 1 FOR 50) AS VARCHAR(50)) AS MOTIVO "
            "FROM VIEWLIQ V "
            "INNER JOIN VIEWLIQ LA ON LA.PKEMP = V.PKEMP AND LA.NUMSUB = V.NUMSUBA "
            "LEFT JOIN NOTA N ON N.PKEMP = V.PKEMP AND N.NUMSUB = V.NUMSUB "
            "WHERE EXTRACT(YEAR FROM V.DATAE) = ? AND CAST(V.VADEM AS NUMERIC(14,2)) < 0.00 "
            "AND EXTRACT(MONTH FROM V.DATAE) IN (?, ?) ");
    }
    s.params = {ano, m1, m2};
    s.sql += QStringLiteral("ORDER BY V.PKEMP, V.NUMSUB");
    return s;
}

Statement pagamentos(int ano, int m1, int m2)
{
    Statement s;
    s.sql = QStringLiteral(
        "SELECT R.PKEMP, DS.NUMLIQ, R.CONTA, R.CHEQN, R.VALOR, R.DTLAN, R.TIPODOCFINAN, "
        "CASE WHEN R.FICHAREC IS NULL THEN '000' ELSE RD.SUBTIPO_VUK END AS TIPORETENCAO "
        "FROM RATEIO_PAGAMENTO R "
        "INNER JOIN DESSUB DS ON DS.PKEMP = R.PKEMP AND DS.NUMSUB = R.NUMSUB "
        "LEFT JOIN RECDIS RD ON RD.FICHA = R.FICHAREC "
        "WHERE EXTRACT(YEAR FROM R.DTLAN) = ? AND CAST(R.VALOR AS NUMERIC(14,2)) > 0.00 "
        "AND EXTRACT(MONTH FROM R.DTLAN) IN (?, ?) "
        "ORDER BY R.PKEMP, R.DTLAN, R.ORDPG, R.ID");
    s.params = {ano, m1, m2};
    return s;
}

Statement anulacoesEmpenho(const RunFilter& filter, int ano, int m1, int m2)
{
    Statement s;
    s.sql = QStringLiteral(
                "SELECT Z.PKEMP, Z.NEMPG AS EMPENHO_ANULACAO, %1 AS PROCESSO, A.CODLO, Z.NEMPG AS NOTA_ANULACAO, "
                "SUM(D.VADEM) * -1 AS VALOR_ANULACAO, "
                "CAST(SUBSTRING(D.PRODU FROM 1 FOR 50) AS VARCHAR(50)) AS MOTIVO_ANULACAO, D.DATAE AS DATA_ANULACAO "
                "FROM DESPES D "
                "INNER JOIN DESDIS A ON A.FICHA = D.FICHA "
                "INNER JOIN DESPES Z ON Z.PKEMP = D.PKEMPA "
                "WHERE A.EXTRA = 'N' AND CAST(D.VADEM AS NUMERIC(14,2)) < 0.00 AND D.TPEM IN ('AN', 'DA') "
                "AND EXTRACT(MONTH FROM D.DATAE) IN (?, ?) AND EXTRACT(YEAR FROM D.DATAE) = ? ")
                .arg(QLatin1String(kProcesso));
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
    // The reference is that of the cancelled payment itself: the commitment's
    // payment with the cancelled order; the note is that of the liquidation that
    // order paid for this commitment, else the commitment's first note.
    s.sql = QStringLiteral(
        "SELECT A.PKEMPA, "
        "(SELECT FIRST 1 CASE WHEN SUBSTRING((SELECT FIRST 1 X.BALCO FROM DESCON X WHERE X.CONTA = Z.CONTA "
        "ORDER BY X.ID) FROM 1 FOR 4) = '3111' THEN EXTRACT(YEAR FROM Z.DTLAN) || 'OB' || Z.ORDPG "
        "ELSE 'CH' || Z.CHEQN END "
        "FROM RATEIO_PAGAMENTO Z WHERE Z.PKEMP = A.PKEMPA AND Z.ORDPG = R.ORDPG AND Z.VALOR > 0 "
        "ORDER BY Z.DTLAN, Z.ID) AS NUMEROOBCHEQUE, "
        "R.ORDPG, R.CHEQN, (SELECT FIRST 1 X.BALCO FROM DESCON X WHERE X.CONTA = R.CONTA ORDER BY X.ID) AS BALCO, "
        "CAST(R.DTLAN AS DATE) AS DATAANULA, "
        "COALESCE((SELECT FIRST 1 N.NOTA FROM NOTA N "
        "INNER JOIN VIEWLIQ Z ON Z.PKEMP = N.PKEMP AND N.NUMSUB = Z.NUMSUB "
        "INNER JOIN DESSUB Y ON Y.PKEMP = Z.PKEMP AND Y.NUMLIQ = Z.NUMSUB "
        "INNER JOIN SUBORD S ON S.PKEMP = Y.PKEMP AND S.NUMSUB = Y.NUMSUB "
        "WHERE S.ORDPG = R.ORDPG AND S.PKEMP = A.PKEMPA ORDER BY N.NUMSUB), "
        "(SELECT FIRST 1 N.NOTA FROM NOTA N WHERE N.PKEMP = A.PKEMPA ORDER BY N.NUMSUB)) AS NOTAANULA, "
        "A.NEMPG AS NUMEROEMPENHO, COALESCE(A.PROC, A.NEMPG) AS PROC, B.CODLO, SUM(R.VALOR) * -1 AS VALORANULA "
        "FROM RATEIO_PAGAMENTO R "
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

// Rows of one movement statement, ordered by commitment key, consumed while
// the commitments stream by.
class MovementStream {
public:
    MovementStream(sql::Backend& db, const Statement& s) : m_cursor(db.select(s.sql, s.params)) { advance(); }

    // True while the current row belongs to commitment `key`; rows of earlier
    // keys (commitments outside the selection) are passed over.
    bool at(qint64 key)
    {
        while (m_has && m_key < key)
            advance();
        return m_has && m_key == key;
    }
    QVariant operator[](int column) const { return m_cursor->value(column); }
    bool valid() const { return m_has; }
    qint64 key() const { return m_key; }
    void next() { advance(); }

private:
    void advance()
    {
        m_has = m_cursor->next();
        if (!m_has)
            return;
        const qint64 key = m_cursor->value(0).toLongLong();
        // The merge relies on the order: rows out of it would be passed over unseen.
        if (key < m_key)
            throw std::logic_error("Anexo 14: movement rows out of commitment order");
        m_key = key;
    }

    std::unique_ptr<sql::Cursor> m_cursor;
    bool m_has = false;
    qint64 m_key = std::numeric_limits<qint64>::min();
};

class Anexo14Writer {
public:
    explicit Anexo14Writer(RunContext& ctx) : m_ctx(ctx), m_w(ctx.writer), m_f(ctx.fields)
    {
        RunFields::monthsOf(m_f.bim, m_m1, m_m2);
        m_ano = m_f.ANO.toInt();
    }

    void run();

private:
    void loadCodeTables();
    void empenho(const MovementStream& e);
    void liquidacao(const MovementStream& e, const MovementStream& r);
    void pagamento(const MovementStream& e, const MovementStream& r);
    void anulacaoEmpenho(const MovementStream& r);
    void anulacaoLiquidacao(const MovementStream& e, const MovementStream& r);
    void anulacaoPagamento(const MovementStream& r);
    QString prefix(const char* reg) const { return QLatin1String(reg) + m_f.ANO + m_f.bim; }
    void write(const QString& line) { m_w.writeLine(line + NumeroLinha(m_w.seqlinha())); }
    bool inBimester(const QVariant& date) const
    {
        const QDate d = dataDe(date);
        return d.isValid() && (d.month() == m_m1.toInt() || d.month() == m_m2.toInt());
    }
    // The commitment's fields its movement records repeat.
    static QString processoDe(const MovementStream& e) { return TamString(textoCampo(e[E_PROCESSO]), 20); }
    static QString empenhoDe(const MovementStream& e) { return TamString(textoCampo(e[E_EMPENHO]), 15); }
    static QString unidadeDe(const MovementStream& e) { return TamString(trimControl(textoCampo(e[E_CODLO])), 11); }
    // Logs a movement of a commitment whose supplier has no document.
    void checkDocumentoFornecedor(const QString& reg, const MovementStream& e, const QString& empenho)
    {
        if (PEGANUMERO(textoCampo(e[E_INSMF])).isEmpty())
            m_w.logErro(reg, CampoVazio, QStringLiteral("DOCUMENTO DO FORNECEDOR DO EMPENHO N.º ") + empenho,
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
    int m_ano = 0;
    // Code tables, small beside the commitments, keyed by their trimmed codes.
    // Where a code has several rows the first one (in the order given) is taken.
    QHash<QString, QStringList> m_officers;      // budget unit -> CPFs of its officers, in registration order
    QHash<QString, QString> m_categorias;        // category -> court code
    QHash<QString, QString> m_funcoes, m_subfuncoes, m_grupos, m_codigos;
    QHash<QString, QStringList> m_entidades;     // entity -> first and second administrator's CPF
    QHash<QString, QString> m_ordenadores;       // officer of a liquidation -> CPF (latest period)
    QHash<QString, QStringList> m_contas;        // bank account -> bank, branch
};

QString chave(const QVariant& v)
{
    return trimControl(textoCampo(v));
}

void Anexo14Writer::loadCodeTables()
{
    const auto load = [this](const char* sql, auto&& add) {
        auto c = m_ctx.db.select(QString::fromLatin1(sql));
        while (c->next())
            add(*c);
    };
    const auto first = [](QHash<QString, QString>& map) {
        return [&map](const sql::Cursor& c) {
            const QString k = chave(c.value(0));
            if (!map.contains(k))
                map.insert(k, textoCampo(c.value(1)));
        };
    };
    load("SELECT CODLO, CPF FROM TABAUTORIZADOR ORDER BY CODLO, ID",
         [this](const sql::Cursor& c) { m_officers[chave(c.value(0))] << textoCampo(c.value(1)); });
    load("SELECT CATEC, COD_VUK FROM TABCATEC", first(m_categorias));
    load("SELECT FUNCAO, FUNCAO_VUK FROM TABFUNCAO", first(m_funcoes));
    load("SELECT SUBFUNCAO, SUBFUNCAO_VUK FROM TABSUBFUNCAO", first(m_subfuncoes));
    load("SELECT FONGRUPO, FONGRUPOVUK FROM FONGRUPO", first(m_grupos));
    load("SELECT FONCODIGO, FONCODIGOVUK FROM FONCODIGO", first(m_codigos));
    load("SELECT CODPER, CPF FROM ORDENPER WHERE CODPER IS NOT NULL ORDER BY CODPER, PERINICI DESC",
         first(m_ordenadores));
    load("SELECT EMPRESA, CPF_ADMIN1, CPF_ADMIN2 FROM TABEMPRESA", [this](const sql::Cursor& c) {
        m_entidades.insert(chave(c.value(0)), {textoCampo(c.value(1)), textoCampo(c.value(2))});
    });
    load("SELECT CONTA, BANCO, AGENCIA FROM DESCON WHERE CONTA IS NOT NULL ORDER BY ID", [this](const sql::Cursor& c) {
        const QString k = chave(c.value(0));
        if (!m_contas.contains(k))
            m_contas.insert(k, {textoCampo(c.value(1)), textoCampo(c.value(2))});
    });
}

void Anexo14Writer::run()
{
    const QString nome = QStringLiteral("A14_") + m_f.ANO + m_f.bim;
    m_ctx.progress.setRecordsMaximum(0);
    m_w.CRIAR_ARQ(nome);
    m_w.setSeqlinha(1);

    sql::Transaction transaction(m_ctx.db, sql::TransactionMode::ReadOnly);
    loadCodeTables();
    const int m1 = m_m1.toInt();
    const int m2 = m_m2.toInt();

    QVariantList params{m2, m_ano};
    QString where = QLatin1String(kEmpenhosWhere);
    const SqlFragment filtro = m_ctx.filter.where(QStringLiteral("B"));
    filtro.appendTo(where, params);
    {
        auto count = m_ctx.db.select(QStringLiteral("SELECT COUNT(*) ") + QLatin1String(kEmpenhosFrom) + where,
                                     params);
        const int rows = count->next() ? count->value(0).toInt() : 0;
        m_ctx.progress.setRecordsMaximum(rows + 2);
    }

    const Clock& clock = Clock::instance();
    m_w.writeLine(QStringLiteral("0") + TamString(nome, 10) + m_f.ANO + m_f.bim + m_f.tipo + clock.dateText()
                  + clock.timeText() + TamString(m_f.codorgao, 4) + TamString(m_f.nomeorgao.left(100), 100)
                  + Vazio(1) + TamString(m_f.desenvolvedora, 100) + Vazio(166) + NumeroLinha(1));
    m_ctx.progress.stepRecord();
    m_ctx.progress.processEvents();

    {
        MovementStream empenhos(m_ctx.db, {QLatin1String(kEmpenhosSelect) + QLatin1String(kEmpenhosFrom)
                                               + QLatin1String(kEmpenhosJoins) + where
                                               + QStringLiteral("ORDER BY A.PKEMP"),
                                           params});
        MovementStream liq(m_ctx.db, liquidacoes(m_ano, m1, m2, false));
        MovementStream pag(m_ctx.db, pagamentos(m_ano, m1, m2));
        MovementStream anEmp(m_ctx.db, anulacoesEmpenho(m_ctx.filter, m_ano, m1, m2));
        MovementStream anLiq(m_ctx.db, liquidacoes(m_ano, m1, m2, true));
        MovementStream anPag(m_ctx.db, anulacoesPagamento(m_ctx.filter, m_ano, m1, m2));

        for (; empenhos.valid(); empenhos.next()) {
            const qint64 pkemp = empenhos.key();
            empenho(empenhos);
            for (; liq.at(pkemp); liq.next())
                liquidacao(empenhos, liq);
            for (; pag.at(pkemp); pag.next())
                pagamento(empenhos, pag);
            for (; anEmp.at(pkemp); anEmp.next())
                anulacaoEmpenho(anEmp);
            for (; anLiq.at(pkemp); anLiq.next())
                anulacaoLiquidacao(empenhos, anLiq);
            for (; anPag.at(pkemp); anPag.next())
                anulacaoPagamento(anPag);
            m_ctx.progress.stepRecord();
            m_ctx.progress.processEvents();
        }
    }
    transaction.commit();

    m_w.writeLine(QStringLiteral("9") + Vazio(408) + NumeroLinha(m_w.seqlinha()));
    m_ctx.progress.stepRecord();
    m_w.FECHA_ARQ();
}

void Anexo14Writer::empenho(const MovementStream& e)
{
    if (!inBimester(e[E_DATA_EMP]))
        return;
    const QString reg = QStringLiteral("1");
    const QString empenho = empenhoDe(e);
    const QString codlo = textoCampo(e[E_CODLO]);

    const QStringList admins = m_entidades.value(chave(e[E_EMPRESA]));
    const QString cpf = cpfResponsavelEmpenho(m_officers.value(trimControl(codlo)), admins.value(0));
    if (cpf.trimmed().isEmpty())
        m_w.logErro(reg, CampoVazio,
                    QStringLiteral("CPF Responsável pelos empenhos em VARODI/Cad. Aux./Aut. Desp./Unid. Orç. ou no "
                                   "KARU/Parâmetros / Entidade"));

    QString processo = processoDe(e);
    if (processo.trimmed().isEmpty()) {
        m_w.logErro(reg, CampoVazio, QStringLiteral("PROCESSO DO EMPENHO: ") + empenho, QStringLiteral("EMPENHO"));
        processo = TamString(empenho, 20);
    }

    const QString tipoEmpenho = TamString(textoCampo(e[E_TIPOEMPENHO]), 1);
    // The current category before the one carried over from an earlier exercise.
    auto categoria = m_categorias.constFind(chave(e[E_CATEC]));
    if (categoria == m_categorias.cend())
        categoria = m_categorias.constFind(chave(e[E_CATEC_ANT]));
    const QString catec =
        TamString(PEGANUMERO(categoria == m_categorias.cend() ? QString() : categoria.value()), 8);
    if (categoria == m_categorias.cend())
        m_w.logErro(reg, RegistroNaoEncontrado,
                    QStringLiteral("CATEGORIA ECONÔMICA DO EMPENHO SEM CÓDIGO VUK: ") + empenho,
                    QStringLiteral("TABCATEC"));

    const QString fonte = trimControl(textoCampo(e[E_FONINDUSO]) + m_grupos.value(chave(e[E_FONGRUPO]))
                                      + m_codigos.value(chave(e[E_FONCODIGO])));
    if (fonte.isEmpty())
        m_w.logErro(reg, CampoVazio, QStringLiteral("FONTE DE RECURSO VUK NÃO INFORMADO "),
                    QStringLiteral("FICHA DE DESPESA"));

    // Blank for a supplier without document type (or without a row), "9" for a type other than CNPJ and CPF.
    const QString tipoFor =
        TamString(e[E_CODTIP].isNull() ? QString() : tipoPessoa(textoCampo(e[E_CODTIP]), QStringLiteral("9")), 1);
    if (tipoFor == QLatin1String("9"))
        m_w.logErro(reg, InformacaoInvalida, QStringLiteral("TIPO DE FORNECEDOR INVALIDO DO EMPENHO: ") + empenho,
                    QStringLiteral("EMPENHO"));

    if (e[E_FORNECEDOR].isNull())
        m_w.logErro(reg, RegistroNaoEncontrado, QStringLiteral("FORNECEDOR DO EMPENHO: ") + empenho,
                    QStringLiteral("FORNECEDOR"));
    const QString documento = e[E_INSMF].isNull() ? QStringLiteral("00000000000000") : textoCampo(e[E_INSMF]);
    QString docSemPontos = documento;
    docSemPontos.remove(QLatin1Char('.')).remove(QLatin1Char('-')).remove(QLatin1Char('/'));
    const QString docField = TamValor(docSemPontos, 14);
    if (PEGANUMERO(documento).isEmpty()) {
        m_w.logErro(reg, CampoVazio, QStringLiteral("DOCUMENTO DO FORNECEDOR DO EMPENHO: ") + empenho,
                    QStringLiteral("FORNECEDOR"));
    } else if (tipoFor == QLatin1String("1") && !isValidCnpj(documento)) {
        m_w.Log_erro(QString(), reg, m_w.seqlinha(), docField, QStringLiteral(" CNPJ"), ReceitaNaoEncontradaTabela);
    } else if (tipoFor == QLatin1String("0") && !isValidCpf(documento)) {
        m_w.Log_erro(QString(), reg, m_w.seqlinha(), docField, QStringLiteral(" CPF"), ReceitaNaoEncontradaTabela);
    }

    const QString modalidade = codigoModalidade(textoCampo(e[E_LICIT]), textoCampo(e[E_TPEM]));
    const QString anexo38 = TamString(textoCampo(e[E_ANEXO38]), 10);
    const QDate dataEmp = dataDe(e[E_DATA_EMP]);
    if (anexo38.trimmed().isEmpty() && dataEmp.isValid() && dataEmp > kReceiptRequiredAfter
        && modalidade.toInt() < 38)
        m_w.logErro(reg, CampoVazio, QStringLiteral("Nº RECIBO ANEXO 38"), QStringLiteral("EMPENHO"));

    const QString data = TamString(textoData(e[E_DATA_EMP]), 10);
    QString dataLic = TamString(textoData(e[E_DTLIC]), 10);
    if (dataLic.trimmed().isEmpty())
        dataLic = data;
    const QString valor = m_w.tamValor(valorCampo(e[E_VALOR]), 14, reg, QStringLiteral("VALOR"));

    const QString funcao = m_funcoes.value(chave(e[E_FUNCAO]));
    const QString subfuncao = m_subfuncoes.value(chave(e[E_SUBFUNCAO]));
    if (trimControl(funcao).isEmpty())
        m_w.logErro(reg, CampoVazio, QStringLiteral("FUNCIONAL PROGRAMÁTICA: \"FUNÇÃO\" DO VUK NÃO INFORMADA"),
                    QStringLiteral("EMPENHO"));
    if (trimControl(subfuncao).isEmpty())
        m_w.logErro(reg, CampoVazio, QStringLiteral("FUNCIONAL PROGRAMÁTICA: \"SUBFUNÇÃO\" DO VUK NÃO INFORMADA"),
                    QStringLiteral("EMPENHO"));

    const QString descricao = TamString(RetiraQuebraLinha(Tira_Char39(254, textoCampo(e[E_PRODU]))), 254);
    write(prefix("1") + processo + modalidade + anexo38 + dataLic + empenho + tipoEmpenho + data + valor + tipoFor
          + docField + TamString(codlo, 11) + TamString(funcao + subfuncao, 5)
          + TamString(textoCampo(e[E_PROGRAMATICA]), 10) + catec + QStringLiteral("1")
          + TamValor(fonte + QStringLiteral("00000"), 10) + cpf + QStringLiteral("001") + descricao + Vazio(30));
}

void Anexo14Writer::liquidacao(const MovementStream& e, const MovementStream& r)
{
    if (!inBimester(r[L_DATAE]))
        return;
    const QString reg = QStringLiteral("2");
    const QString proc = processoDe(e);
    const QString empenho = empenhoDe(e);
    const DocumentoFiscal doc = documentoFiscal(textoCampo(r[L_NOTA]), textoCampo(r[L_SERIE]), textoCampo(r[L_NFEANT]),
                                                textoCampo(r[L_NFE]), textoCampo(r[L_DOC]));
    const QString dataLiq = TamString(textoData(r[L_DATAE]), 10);
    QString dataNota = TamString(textoData(r[L_DTNOTA]), 10);
    if (dataNota.trimmed().isEmpty())
        dataNota = dataLiq;
    const QString cpfOrdenador = m_ordenadores.value(chave(r[L_CODPER]));
    const QString cpfAdmin2 = m_entidades.value(chave(e[E_EMPRESA])).value(1);
    const QString cpf = cpfResponsavelLiquidacao(cpfOrdenador, cpfAdmin2);
    const QString insmf = textoCampo(e[E_INSMF]);

    if (TamString(PEGANUMERO(cpfOrdenador), 11).trimmed().isEmpty() && trimControl(cpfAdmin2).isEmpty())
        m_w.logErro(reg, CampoVazio,
                    QStringLiteral("Liquidação sem responsavel, Informar no ato liquidação ou em Parametros/Entidade"),
                    QStringLiteral("LIQUIDAÇÃO"));
    checkDocumentoFornecedor(reg, e, empenho);
    checkNota(reg, doc.nota);

    const QString valorNota = m_w.tamValor(valorCampo(r[L_VALORNOTA]), 14, reg, QStringLiteral("VALOR DA NOTA"));
    const QString valor = m_w.tamValor(valorCampo(r[L_VADEM]), 14, reg, QStringLiteral("VALOR"));
    write(prefix("2") + proc + empenho + proc + unidadeDe(e) + doc.tipo + doc.nota + doc.serie + dataNota + doc.chave
          + valorNota + TamString(trimControl(textoCampo(r[L_NUMSUB])), 15) + dataLiq + valor
          + tipoPessoa(textoCampo(e[E_CODTIP]), QString()) + TamValor(PEGANUMERO(insmf), 14) + cpf + Vazio(227));
}

void Anexo14Writer::pagamento(const MovementStream& e, const MovementStream& r)
{
    if (!inBimester(r[P_DTLAN]))
        return;
    const QString reg = QStringLiteral("3");
    const QString proc = processoDe(e);
    const QString empenho = empenhoDe(e);
    const QStringList banco = m_contas.value(chave(r[P_CONTA]));
    const CamposPagamento c =
        camposPagamento(banco.value(0), banco.value(1), textoCampo(r[P_CONTA]), r[P_TIPODOCFINAN], textoCampo(r[P_CHEQN]));
    const QString data = TamString(textoData(r[P_DTLAN]), 10);
    const QString retencao = trimControl(textoCampo(r[P_TIPORETENCAO]));
    const QString insmf = textoCampo(e[E_INSMF]);

    if (c.chequeVazio)
        m_w.logErro(reg, CampoVazio, QStringLiteral("CHEQUE"), QStringLiteral("RATEIO_PAGAMENTO"));
    if (data.trimmed().isEmpty())
        m_w.logErro(reg, CampoVazio, QStringLiteral("DATA DE PAGAMENTO"), QStringLiteral("RATEIO_PAGAMENTO"));
    if (retencao.isEmpty())
        m_w.logErro(reg, CampoVazio, QStringLiteral("CÓD. VUK DA FICHA DESCONTO DO EMPENHO N.º ") + empenho,
                    QStringLiteral("FICHA DESCONTO"));
    checkDocumentoFornecedor(reg, e, empenho);

    const QString valor = m_w.tamValor(valorCampo(r[P_VALOR]), 14, reg, QStringLiteral("VALOR"));
    write(prefix("3") + proc + empenho + proc + unidadeDe(e) + TamString(trimControl(textoCampo(r[P_NUMLIQ])), 15)
          + c.banco + c.agencia + c.conta + c.tipoDocumento + c.cheque + data
          + tipoPessoa(textoCampo(e[E_CODTIP]), QStringLiteral("9")) + TamValor(PEGANUMERO(insmf), 14)
          + valor + retencao + Vazio(284));
}

void Anexo14Writer::anulacaoEmpenho(const MovementStream& r)
{
    if (!inBimester(r[AE_DATA]))
        return;
    const QString valor = m_w.tamValor(valorCampo(r[AE_VALOR]), 14, QStringLiteral("4"), QStringLiteral("VALOR"));
    write(prefix("4") + TamString(textoCampo(r[AE_PROCESSO]), 20) + TamString(textoCampo(r[AE_EMPENHO]), 15)
          + TamString(textoCampo(r[AE_CODLO]), 11) + TamString(textoCampo(r[AE_NOTA]), 12) + Vazio(1) + valor
          + TamString(RetiraQuebraLinha(textoCampo(r[AE_MOTIVO])), 50) + TamString(textoData(r[AE_DATA]), 10)
          + Vazio(309));
}

void Anexo14Writer::anulacaoLiquidacao(const MovementStream& e, const MovementStream& r)
{
    if (!inBimester(r[AL_DATAE]))
        return;
    const QString reg = QStringLiteral("5");
    const QString empenho = empenhoDe(e);
    checkDocumentoFornecedor(reg, e, empenho);
    QString nota = textoCampo(r[AL_NOTA]);
    nota.remove(QLatin1Char('.'));
    checkNota(reg, TamString(nota, 9));
    const QString valor = m_w.tamValor(valorCampo(r[AL_VADEM]), 14, reg, QStringLiteral("VALOR"));
    write(prefix("5") + processoDe(e) + empenho + unidadeDe(e)
          + TamString(trimControl(textoCampo(r[AL_NUMSUBA])), 15) + TamString(trimControl(textoCampo(r[AL_NUMSUB])), 12)
          + Vazio(1) + valor + TamString(RetiraQuebraLinha(textoCampo(r[AL_MOTIVO])), 50)
          + TamString(textoData(r[AL_DATAE]), 10) + Vazio(294));
}

void Anexo14Writer::anulacaoPagamento(const MovementStream& r)
{
    if (!inBimester(r[AP_DATA]))
        return;
    // Without the cancelled payment in the database, the cancellation's own
    // order, cheque and account tell the reference.
    QString referencia = textoCampo(r[AP_REFERENCIA]);
    if (referencia.isEmpty())
        referencia = referenciaPagamento(trimControl(textoCampo(r[AP_BALCO])), dataDe(r[AP_DATA]).year(),
                                         textoCampo(r[AP_ORDPG]), textoCampo(r[AP_CHEQN]));
    const QString valor = m_w.tamValor(valorCampo(r[AP_VALOR]), 14, QStringLiteral("6"), QStringLiteral("VALOR"));
    write(prefix("6") + TamString(textoCampo(r[AP_PROC]), 20) + TamString(textoCampo(r[AP_EMPENHO]), 12)
          + TamString(trimControl(textoCampo(r[AP_CODLO])), 11) + TamString(referencia, 30)
          + TamString(textoCampo(r[AP_NOTA]), 12) + Vazio(1) + valor + TamString(textoData(r[AP_DATA]), 10)
          + Vazio(184));
}

} // namespace

void GerarAnexo14(RunContext& ctx)
{
    Anexo14Writer(ctx).run();
}

} // namespace qolt
