#pragma once
// The fictional exercises of the benchmarks: commitments with their
// liquidations and payments, and contracts with their addenda. Each builder
// can put its rows beside an exercise already in the database (the demo's):
// `firstKey` moves its keys (commitments, budget lines, suppliers) clear of
// the rows there, and without `referenceRows` it leaves the municipality, the
// code mappings and the bank accounts to that exercise.
#include "bench/BenchSupport.h"

#include "fixtures/DemoData.h"
#include "platform/firebird/FbConnection.h"
#include "platform/money/Decimal.h"
#include "platform/sql/Transaction.h"

#include <QDate>
#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace bench {

using namespace qolt;

inline QVariant money(qint64 centavos)
{
    return QVariant::fromValue(Decimal::parse(QString::number(centavos / 100) + QLatin1Char('.')
                                              + QStringLiteral("%1").arg(centavos % 100, 2, 10, QLatin1Char('0'))));
}

struct ExerciseKeys {
    int firstKey = 0;          // added to every commitment, budget line and supplier key
    bool referenceRows = true; // the municipality, code mappings, bank accounts and officer
};

// The commitments: spread over January to June, each liquidated in two parts
// (the first the month after it was made, the second on 28 June), each part
// paid the same day with its note; every 500th commitment has a commitment
// cancellation, a liquidation cancellation and a payment cancellation.
inline void buildCommitments(fb::Connection& c, int n, const ExerciseKeys& keys = {})
{
    using fixtures::DemoData;
    const int k0 = keys.firstKey;
    if (keys.referenceRows) {
        DemoData::insertRows(c, "CADCLI", {"MEXER", "EMPRESA", "EST"}, {{"2016", 1, "QX"}});
        DemoData::insertRows(c, "TABEMPRESA", {"EMPRESA", "NOME", "CPF_ADMIN1", "CPF_ADMIN2"},
                             {{1, "PREFEITURA", "529.982.247-25", "111.444.777-35"}});
        DemoData::insertRows(c, "FONGRUPO", {"FONGRUPO", "FONGRUPOVUK"}, {{"1", "1"}});
        DemoData::insertRows(c, "FONCODIGO", {"FONCODIGO", "FONCODIGOVUK"}, {{"001", "001"}});
        DemoData::insertRows(c, "TABFUNCAO", {"FUNCAO", "FUNCAO_VUK"}, {{"04", "04"}, {"10", "10"}, {"12", "12"}});
        DemoData::insertRows(c, "TABSUBFUNCAO", {"SUBFUNCAO", "SUBFUNCAO_VUK"},
                             {{"122", "122"}, {"301", "301"}, {"361", "361"}});
        DemoData::insertRows(c, "TABCATEC", {"CATEC", "COD_VUK"},
                             {{"3.3.90.30.00", "3.3.90.30"}, {"3.3.90.39.00", "3.3.90.39"}, {"4.4.90.51.00", "4.4.90.51"}});
        DemoData::insertRows(c, "DESCON", {"CONTA", "BANCO", "AGENCIA", "BALCO"},
                             {{"1001", "001", "1234-5", "1.1.1.1"}, {"2002", "104", "0456", "3111.01"}});
        DemoData::insertRows(c, "ORDENPER", {"EMPRESA", "PERINICI", "CPF", "CODPER"},
                             {{1, QDate(2016, 1, 1), "529.982.247-25", 7}});
    }
    const char* funcoes[][2] = {{"04", "122"}, {"10", "301"}, {"12", "361"}};
    QList<QVariantList> fichas, officers, suppliers;
    for (int f = 1; f <= 40; ++f) {
        const QString codlo = QStringLiteral("%1.001").arg(f % 10 + 1, 2, 10, QLatin1Char('0'));
        fichas << QVariantList{k0 + f, 1, codlo, funcoes[f % 3][0], funcoes[f % 3][1], "0001", "2001", "0", "1", "001", "N"};
    }
    for (int u = 1; u <= 11; ++u)
        officers << QVariantList{QStringLiteral("%1.001").arg(u, 2, 10, QLatin1Char('0')), "111.444.777-35"};
    for (int s = 1; s <= 200; ++s)
        suppliers << QVariantList{k0 + s, QStringLiteral("FORNECEDOR %1").arg(s),
                                  s % 2 ? "11.222.333/0001-81" : "529.982.247-25", s % 2 ? "01" : "02"};
    DemoData::insertRows(c, "DESDIS",
                         {"FICHA", "EMPRESA", "CODLO", "FUNCAO", "SUBFUNCAO", "PROGRAMA", "PROJATIV", "FONINDUSO",
                          "FONGRUPO", "FONCODIGO", "EXTRA"},
                         fichas);
    if (keys.referenceRows)
        DemoData::insertRows(c, "TABAUTORIZADOR", {"CODLO", "CPF"}, officers);
    DemoData::insertRows(c, "DESFOR", {"CODIF", "NOME", "INSMF", "CODTIP"}, suppliers);

    const char* catecs[] = {"3.3.90.30.00", "3.3.90.39.00", "4.4.90.51.00"};
    const char* licits[] = {"PREGAO PRESENCIAL", "DISPENSA", "CONCORRENCIA", "CONVITE"};
    const QString chave = QStringLiteral("3516051122233300018155001000012345");
    sql::Transaction tr(c);
    Inserter despes(c, "DESPES",
                    {"PKEMP", "NEMPG", "FICHA", "DATAE", "CODIF", "TPEM", "PKEMPA", "VADEM", "CATEC",
                     "PROC", "LICIT", "LICITACAO_VUK", "PRODU"});
    Inserter dessub(c, "DESSUB", {"PKEMP", "NUMSUB", "NUMLIQ"});
    Inserter viewliq(c, "VIEWLIQ", {"PKEMP", "NUMSUB", "NUMSUBA", "DATAE", "VADEM", "CODPER", "DOC"});
    Inserter nota(c, "NOTA", {"PKEMP", "NUMSUB", "NOTA", "DTLAN", "VALOR", "SERIE", "NFE_CHAVE_ACESSO"});
    Inserter rateio(c, "RATEIO_PAGAMENTO",
                    {"ORDPG", "PKEMP", "NUMSUB", "DTLAN", "VALOR", "CONTA", "CHEQN", "TIPODOCFINAN"});
    Inserter subord(c, "SUBORD", {"PKEMP", "NUMSUB", "ORDPG"});
    for (int j = 1; j <= n; ++j) {
        const int i = k0 + j; // the commitment's key; j keeps the pattern the same at every offset
        const int month = 1 + j % 6;
        const QDate made(2016, month, 1 + j % 28);
        const qint64 half = 50000 + (j % 997) * 100; // centavos of each liquidated part
        despes.add({i, i, k0 + 1 + j % 40, made, k0 + 1 + j % 200, "OR", QVariant(), money(2 * half),
                    catecs[j % 3], QStringLiteral("P-%1").arg(i), licits[j % 4], QStringLiteral("R%1").arg(i),
                    QStringLiteral("Aquisição de material conforme processo P-%1 da secretaria").arg(i)});
        const QDate parts[] = {QDate(2016, qMin(month + 1, 6), 1 + j % 28), QDate(2016, 6, 28)};
        for (int k = 1; k <= 2; ++k) {
            const QDate d = parts[k - 1];
            const int ordpg = i * 10 + k;
            dessub.add({i, k, k});
            viewliq.add({i, k, QVariant(), d, money(half), 7, "NOTA FISCAL"});
            nota.add({i, k, QString::number(ordpg), d, money(half), "1",
                      chave + QStringLiteral("%1").arg(ordpg, 10, 10, QLatin1Char('0'))});
            rateio.add({ordpg, i, k, d, money(half), j % 2 ? "1001" : "2002", QString::number(ordpg), 2});
            subord.add({i, k, ordpg});
        }
        if (j % 500 == 0) {
            despes.add({i + n, i + n, k0 + 1 + j % 40, QDate(2016, 6, 20), k0 + 1 + j % 200, "AN", i, money(-1000),
                        catecs[j % 3], QVariant(), QVariant(), QVariant(), QStringLiteral("Anulação parcial")});
            dessub.add({i, 3, 3});
            viewliq.add({i, 3, 2, QDate(2016, 6, 28), money(-500), 7, "NOTA FISCAL"});
            despes.add({i + 2 * n, i, k0 + 1 + j % 40, QDate(2016, 6, 28), k0 + 1 + j % 200, "EP", i, money(0),
                        catecs[j % 3], QStringLiteral("P-%1").arg(i), QVariant(), QVariant(), QStringLiteral("Estorno")});
            rateio.add({i * 10 + 2, i + 2 * n, 1, QDate(2016, 6, 28), money(-500), j % 2 ? "1001" : "2002",
                        QString::number(i * 10 + 2), 2});
        }
    }
    tr.commit();
}

// Contracts signed in May and June (the third bimester) of 2016, half of them
// with an addendum, their suppliers alternately companies and persons.
inline void buildContracts(fb::Connection& c, int n, const ExerciseKeys& keys = {})
{
    const int k0 = keys.firstKey;
    QList<QVariantList> suppliers;
    for (int s = 1; s <= 200; ++s)
        suppliers << QVariantList{k0 + s, QStringLiteral("FORNECEDOR %1").arg(s),
                                  s % 2 ? "11.222.333/0001-81" : "529.982.247-25", s % 2 ? "01" : "02"};
    fixtures::DemoData::insertRows(c, "DESFOR", {"CODIF", "NOME", "INSMF", "CODTIP"}, suppliers);
    sql::Transaction tr(c);
    Inserter contratos(c, "CONTRATOS",
                       {"CODIGO", "EMPRESA", "CODIF", "NPROLI", "LICITACAO_VUK", "VALCON", "VIGENI", "VIGENF",
                        "DTASSI", "DTPUBL"});
    Inserter aditivos(c, "CONTRATOSADITAMENTO",
                      {"CONTRATO", "TERMO", "DESCRICAO", "VALOR", "DTLAN", "DATAENCERRAMENTO"});
    for (int i = 1; i <= n; ++i) {
        const QDate signed_(2016, 5 + i % 2, 1 + i % 28);
        const QString codigo = QStringLiteral("%1/2016").arg(i, 6, 10, QLatin1Char('0'));
        contratos.add({codigo, 1, k0 + 1 + i % 200, QStringLiteral("PROC %1/2016").arg(i), QStringLiteral("REC%1").arg(i),
                       QVariant::fromValue(Decimal::parse(QString::number(1000 + i % 977) + ".50")), signed_,
                       QDate(2016, 12, 31), signed_, signed_.addDays(3)});
        if (i % 2 == 0)
            aditivos.add({codigo, QStringLiteral("1º TERMO"), QStringLiteral("PRORROGACAO DE PRAZO DO CONTRATO %1").arg(codigo),
                          QVariant::fromValue(Decimal::parse("250.00")), signed_.addDays(10), QDate(2017, 6, 30)});
    }
    tr.commit();
}

// The budget of the third bimester as the budget level procedures return it:
// `revenue` revenue lines over twenty revenue codes of the court's list, and
// `expenditure` expense lines over ten units, three functions and three
// economic categories, each with its values for May and June.
inline void buildBudgetLines(fb::Connection& c, int revenue, int expenditure, const ExerciseKeys& keys = {})
{
    const int k0 = keys.firstKey;
    const QDate first(2016, 5, 1);
    const QDate last(2016, 6, 30);
    sql::Transaction tr(c);
    {
        Inserter codes(c, "RECTAB", {"CODRE", "NOMRE", "NIVEL", "COD_VUK"});
        for (int k = 0; k < 20; ++k)
            codes.add({QStringLiteral("19%1").arg(k0 / 1000 + k, 8, 10, QLatin1Char('0')),
                       QStringLiteral("RECEITA %1").arg(k), 6, k % 2 ? "1.1.1.2.02.00" : "1.7.2.1.01.02"});
    }
    Inserter recdis(c, "RECDIS",
                    {"FICHA", "EMPRESA", "CODRE", "NOMRE", "FONCODIGO", "FONINDUSO", "FONGRUPO", "EXTRA"});
    Inserter recnivel(c, "RECEITA_NIVEL_PERIODO",
                      {"DATA_INICIAL", "DATA_FINAL", "FICHA", "N2", "NOME2", "ORCADA_INICIAL", "ORCADA_ATUAL", "MES",
                       "ATUAL"});
    for (int i = 1; i <= revenue; ++i) {
        const QString codre = QStringLiteral("19%1").arg(k0 / 1000 + i % 20, 8, 10, QLatin1Char('0'));
        const qint64 previsto = 1000000 + (i % 389) * 10000;
        recdis.add({k0 + i, 1, codre, QStringLiteral("RECEITA %1").arg(i), i % 3 ? "000" : "001", "0", "1",
                    "N"});
        recnivel.add({first, last, k0 + i, "19", QStringLiteral("RECEITA %1").arg(i), money(previsto),
                      money(previsto), money(previsto / 6), money(previsto / 2)});
    }
    const char* funcoes[][2] = {{"04", "122"}, {"10", "301"}, {"12", "361"}};
    const char* catecs[] = {"3.3.90.30.00", "3.3.90.39.00", "4.4.90.51.00"};
    Inserter desdis(c, "DESDIS",
                    {"FICHA", "EMPRESA", "PODER", "ORGAO", "UNIDADE", "CODLO", "FUNCAO", "SUBFUNCAO", "PROGRAMA",
                     "PROJATIV", "CATEC", "BALCO", "FONINDUSO", "FONGRUPO", "FONCODIGO", "EXTRA", "MODALIDADE",
                     "DOTAC"});
    Inserter desnivel(c, "DESPESA_NIVEL_PERIODO",
                      {"DATA_INICIAL", "DATA_FINAL", "FICHA", "CATEC", "DOTAC", "ALTDO", "EMPMES", "EMPATUAL",
                       "LIQMES", "LIQATUAL", "PAGOATUAL"});
    for (int i = 1; i <= expenditure; ++i) {
        const int ficha = k0 + revenue + i; // clear of the revenue lines' and the commitments' budget lines
        const QString orgao = QStringLiteral("%1").arg(2 + i % 10, 2, 10, QLatin1Char('0'));
        const qint64 dotacao = 500000 + (i % 577) * 10000;
        desdis.add({ficha, 1, "01", orgao, "001", orgao + QStringLiteral(".001"), funcoes[i % 3][0],
                    funcoes[i % 3][1], QStringLiteral("%1").arg(1 + i % 7, 4, 10, QLatin1Char('0')),
                    QStringLiteral("2%1").arg(i % 50, 3, 10, QLatin1Char('0')), catecs[i % 3], "3.3.1.1.0.00.00",
                    "0", "1", "000", "N", "90", money(dotacao)});
        desnivel.add({first, last, ficha, catecs[i % 3], money(dotacao), money(0), money(dotacao / 10),
                      money(dotacao / 2), money(dotacao / 12), money(dotacao / 3), money(dotacao / 4)});
    }
    tr.commit();
}

inline constexpr int kActionsPerProgramme = 10;
inline constexpr int kLinesPerProgramme = 100;

// The codes of a plan's programmes and actions: four characters each (what
// TABPROGRAMA.PROGRAMA and TABPROJATIV.PROJATIV hold), none of them registered
// already (the demo's own, its contingency reserve "9999" among them).
// Programmes take the numbers from 1000 on; actions the numbers from 3000 to
// 9999 and, past those, a capital letter and three digits ("A000" to "Z999").
// The plan's programmes take the keys (PPA_PROGRAMA.CODPROG) from 100 or
// past the highest one there, whichever is higher.
struct PlanCodes {
    QStringList programmes;
    QStringList actions;
    int firstProgrammeKey = 100;
};

// The codes of `table`'s `column` already in the database.
inline QSet<QString> registeredCodes(fb::Connection& c, const QString& table, const QString& column)
{
    fb::FbBackend db(c);
    QSet<QString> codes;
    auto cursor = db.select(QStringLiteral("SELECT %1 FROM %2").arg(column, table));
    while (cursor->next())
        codes.insert(cursor->value(0).toString().trimmed());
    return codes;
}

// Every free code of a plan, in the order they are handed out.
inline PlanCodes freePlanCodes(fb::Connection& c)
{
    const QSet<QString> programmes = registeredCodes(c, QStringLiteral("TABPROGRAMA"), QStringLiteral("PROGRAMA"));
    const QSet<QString> actions = registeredCodes(c, QStringLiteral("TABPROJATIV"), QStringLiteral("PROJATIV"));
    PlanCodes free;
    for (int n = 1000; n <= 9999; ++n)
        if (!programmes.contains(QString::number(n)))
            free.programmes << QString::number(n);
    QStringList candidates;
    for (int n = 3000; n <= 9999; ++n)
        candidates << QString::number(n);
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        for (int n = 0; n <= 999; ++n)
            candidates << QLatin1Char(letter) + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
    for (const QString& code : std::as_const(candidates))
        if (!actions.contains(code))
            free.actions << code;
    fb::FbBackend db(c);
    auto highest = db.select(QStringLiteral("SELECT MAX(CODPROG) FROM PPA_PROGRAMA"));
    if (highest->next() && !highest->value(0).isNull())
        free.firstProgrammeKey = std::max(free.firstProgrammeKey, highest->value(0).toInt() + 1);
    return free;
}

// The most programmes buildPlan can add to the exercise of `c`.
inline int planCapacity(fb::Connection& c)
{
    const PlanCodes free = freePlanCodes(c);
    return int(std::min(free.programmes.size(), free.actions.size() / kActionsPerProgramme));
}

// The plan beside the demo's: programmes with the free codes (registered, in
// the plan and the LDO, every tenth budgeted by the council too), each with
// two indicators and ten actions (projects and activities, with the free
// codes) spread over two hundred budget units of twenty organs, and a hundred
// budget lines over its actions in three expense groups and three
// earmarkings. Throws std::invalid_argument beyond planCapacity.
inline void buildPlan(fb::Connection& c, int programmes)
{
    const PlanCodes codes = freePlanCodes(c);
    if (programmes < 1 || programmes > codes.programmes.size()
        || qsizetype(programmes) * kActionsPerProgramme > codes.actions.size())
        throw std::invalid_argument("more programmes than free four-character codes");
    using fixtures::DemoData;
    QList<QVariantList> organs, units;
    for (int o = 1; o <= 20; ++o) {
        const QString orgao = QStringLiteral("%1").arg(o, 2, 10, QLatin1Char('0'));
        organs << QVariantList{"03", orgao, QStringLiteral("SECRETARIA %1 DE SERVIÇOS MUNICIPAIS").arg(o)};
        for (int u = 1; u <= 10; ++u)
            units << QVariantList{"03", orgao, QStringLiteral("%1").arg(u, 3, 10, QLatin1Char('0')),
                                  QStringLiteral("DEPARTAMENTO %1 DA SECRETARIA %2").arg(u).arg(o)};
    }
    DemoData::insertRows(c, QStringLiteral("TABORGAO"), {"PODER", "ORGAO", "NOME"}, organs);
    DemoData::insertRows(c, QStringLiteral("TABUNIDADE"), {"PODER", "ORGAO", "UNIDADE", "NOME"}, units);

    const char* funcoes[][2] = {{"04", "122"}, {"10", "301"}, {"12", "361"}, {"08", "244"}, {"15", "451"}};
    const char* grupos[][2] = {{"3", "3.3.90.30"}, {"1", "3.1.90.11"}, {"4", "4.4.90.51"}};
    const char* vinculos[][2] = {{"01", "0100"}, {"02", "0210"}, {"03", "0310"}};
    sql::Transaction tr(c);
    Inserter programa(c, "TABPROGRAMA", {"PROGRAMA", "NOME", "PUBLICO", "OBJETIVO", "CLASSIF"});
    Inserter ppa(c, "PPA_PROGRAMA", {"CODPROG", "PROGRAMA", "PPA", "LDO", "JUSTIF"});
    Inserter metas(c, "PPA_METAS", {"CODLEI", "CODPROG", "DESCRICAO", "CODCADUNIMEDIDA", "ANO1", "ANO2", "ANO3", "ANO4"});
    Inserter projativ(c, "TABPROJATIV", {"PROJATIV", "NOME", "INDICADOR", "TIPO", "CODCADUNIMEDIDA"});
    Inserter acoes(c, "PPA_ACOES",
                   {"CODLEI", "CODPROG", "EMPRESA", "PROJATIV", "PODER", "ORGAO", "UNIDADE", "FUNCAO", "SUBFUNCAO",
                    "META1", "META2", "META3", "META4"});
    Inserter linhas(c, "DESORC",
                    {"EMPRESA", "GRUPO", "CATEC", "DOTAC", "PODER", "ORGAO", "UNIDADE", "FUNCAO", "SUBFUNCAO",
                     "PROGRAMA", "PROJATIV", "VINGRUPO", "VINCODIGO"});
    for (int p = 0; p < programmes; ++p) {
        const QString& codigo = codes.programmes.at(p);
        const int codprog = codes.firstProgrammeKey + p;
        programa.add({codigo, QStringLiteral("PROGRAMA MUNICIPAL %1").arg(codigo),
                      QStringLiteral("População do Município"),
                      QStringLiteral("Ampliar e manter os serviços do programa %1 em todos os bairros.").arg(codigo),
                      QString::number(1 + p % 5)});
        ppa.add({codprog, codigo, "S", "S", QStringLiteral("Demanda registrada nas audiências públicas de 2013.")});
        for (int m = 0; m < 2; ++m)
            metas.add({1, codprog, QStringLiteral("Indicador %1 do programa %2").arg(m + 1).arg(codigo), 1 + m,
                       money(10000 + p), money(20000 + p), money(30000 + p * 7), money(40000 + p)});
        for (int a = 0; a < kActionsPerProgramme; ++a) {
            const int n = p * kActionsPerProgramme + a;
            const QString& acao = codes.actions.at(n);
            const int unit = n % 200;
            const auto* f = funcoes[n % 5];
            projativ.add({acao, QStringLiteral("MANUTENÇÃO DAS ATIVIDADES %1").arg(acao),
                          QStringLiteral("Atendimentos realizados pela ação %1").arg(acao), n % 4 ? "2" : "1",
                          1 + n % 5});
            acoes.add({1, codprog, 1, acao, "03", QStringLiteral("%1").arg(1 + unit / 10, 2, 10, QLatin1Char('0')),
                       QStringLiteral("%1").arg(1 + unit % 10, 3, 10, QLatin1Char('0')), f[0], f[1],
                       money(100 * n), money(110 * n), money(125 * n + 50), money(130 * n)});
        }
        for (int l = 0; l < kLinesPerProgramme; ++l) {
            const int n = p * kActionsPerProgramme + l % kActionsPerProgramme;
            const int unit = n % 200;
            const auto* f = funcoes[n % 5];
            const auto* g = grupos[(l / kActionsPerProgramme) % 3];
            const auto* v = vinculos[(l / kActionsPerProgramme) % 3];
            linhas.add({p % 10 == 0 && l == 0 ? 2 : 1, g[0], g[1], money(1000000 + 137 * (p * 100 + l)), "03",
                        QStringLiteral("%1").arg(1 + unit / 10, 2, 10, QLatin1Char('0')),
                        QStringLiteral("%1").arg(1 + unit % 10, 3, 10, QLatin1Char('0')), f[0], f[1], codigo,
                        codes.actions.at(n), v[0], v[1]});
        }
    }
    tr.commit();
}

} // namespace bench
