#include "xml_export/UXML_LOA.h"

#include "platform/dataset/FieldValue.h"
#include "platform/sql/Transaction.h"
#include "xml_export/XmlDocumentWriter.h"

#include <cstdlib>
#include <map>

namespace qolt::xmlexport {

namespace {

// Initial revenue of the exercise by level-2 code (the first two characters of
// the code). The level-2 codes of RECTAB take part with 0; a code whose names
// differ between RECTAB and the procedure is still one code: its amounts add up.
const QString kReceitaSql = QStringLiteral(
    "SELECT R.CODRE, SUM(R.ORCADO) AS ORCADO FROM ("
    "SELECT SUBSTRING(A.CODRE FROM 1 FOR 2) AS CODRE, CAST(0 AS NUMERIC(18,2)) AS ORCADO FROM RECTAB A"
    " WHERE A.NIVEL = 2 "
    "UNION ALL "
    "SELECT SUBSTRING(A.N2 FROM 1 FOR 2) AS CODRE, A.ORCADA_INICIAL AS ORCADO FROM RECEITA_NIVEL(?, ?) A"
    ") R GROUP BY 1 ORDER BY 1");

// Every budget line once, with what the registers say of it; a register without
// the line's row gives nulls there (the *_CAD columns tell).
const QString kDespesaSql = QStringLiteral(
    "SELECT A.PODER, A.ORGAO, A.UNIDADE, A.FUNCAO, A.SUBFUNCAO, A.PROGRAMA, A.PROJATIV, A.GRUPO, A.CATEC, "
    "A.VINGRUPO, A.VINCODIGO, A.DOTAC, "
    "O.ORGAO AS ORGAO_CAD, O.NOME AS ORGAONOME, U.UNIDADE AS UNIDADE_CAD, U.NOME AS UNIDADENOME, "
    "P.PROGRAMA AS PROGRAMA_CAD, P.NOME AS PROGRAMANOME, "
    "PA.PROJATIV AS PROJATIV_CAD, PA.NOME AS PROJATIVNOME, PA.TIPO AS TIPOACAO, "
    "V.VINCODIGO AS VINCULO_CAD, V.TIPO AS TIPOVINCULO, G.GRUPO AS GRUPO_CAD "
    "FROM DESORC A "
    "LEFT JOIN TABORGAO O ON O.PODER = A.PODER AND O.ORGAO = A.ORGAO "
    "LEFT JOIN TABUNIDADE U ON U.PODER = A.PODER AND U.ORGAO = A.ORGAO AND U.UNIDADE = A.UNIDADE "
    "LEFT JOIN TABPROGRAMA P ON P.PROGRAMA = A.PROGRAMA "
    "LEFT JOIN TABPROJATIV PA ON PA.PROJATIV = A.PROJATIV "
    "LEFT JOIN VINCODIGO V ON V.VINGRUPO = A.VINGRUPO AND V.VINCODIGO = A.VINCODIGO "
    "LEFT JOIN TABGRUPO G ON G.GRUPO = A.GRUPO "
    "ORDER BY A.PODER, A.ORGAO, A.UNIDADE, A.FUNCAO, A.SUBFUNCAO, A.PROGRAMA, A.PROJATIV");

const QString kCategoriaSql = QStringLiteral(
    "SELECT REPLACE(CATEC,'.','') AS CATEC, SUM(DOTAC) AS DOTAC FROM DESORC GROUP BY 1 ORDER BY 1");
const QString kReceitaCodigoSql = QStringLiteral(
    "SELECT REPLACE(CODRE,'.','') AS CODRE, SUM(TOTOR) AS TOTOR FROM RECORC GROUP BY 1 ORDER BY 1");

const QString kArquivoLoa = QStringLiteral("LOA_XML");
const QString kTabela = QStringLiteral("DESORC");

// Where each leaf of annex 01 comes from, in schema order: a level-2 revenue
// code, an expense group, or neither (always 0).
struct LeafAnexo01 {
    const char* tag;
    const char* receita;
    const char* grupo;
};
const LeafAnexo01 kAnexo01[] = {
    {"receitaTributaria", "11", nullptr},
    {"receitadeContribuicoes", "12", nullptr},
    {"receitaPatrimonial", "13", nullptr},
    {"receitaAgropecuaria", "14", nullptr},
    {"receitaIndustrial", "15", nullptr},
    {"receitadeServicos", "16", nullptr},
    {"transferenciasCorrentes", "17", nullptr},
    {"outrasReceitasCorrentes", "19", nullptr},
    {"deducaoRestituicoes", nullptr, nullptr},
    {"deducaoTransferenciasFundeb", "95", nullptr}, // sign reversed
    {"outrasDeducoes", nullptr, nullptr},
    {"despesaPessoalEncargosSociais", nullptr, "1"},
    {"despesaJurosEncargosDivida", nullptr, "2"},
    {"outrasDespesasCorrentes", nullptr, "3"},
    {"receitaOperacoesCredito", "21", nullptr},
    {"receitaAlienacaoBens", "22", nullptr},
    {"receitaAmortizacaoEmprestimos", "23", nullptr},
    {"transferenciasCapital", "24", nullptr},
    {"outrasReceitasCapital", "25", nullptr},
    {"receitasIntraorcamentarias", nullptr, nullptr},
    {"despesaInvestimentos", nullptr, "4"},
    {"despesaInversoesFinanceiras", nullptr, "5"},
    {"despesaAmortizacaoDivida", nullptr, "6"},
    {"reservaContingencia", nullptr, "9"},
};

// The amount of each government function of a unit of annex 09, in schema
// order; other function codes have no amount there.
struct LeafAnexo09 {
    const char* tag;
    const char* funcao;
};
const LeafAnexo09 kAnexo09[] = {
    {"valorFuncaoLegislativa", "01"},
    {"valorFuncaoAdministracao", "04"},
    {"valorFuncaoSegurancaPublica", "06"},
    {"valorFuncaoAssistenciaSocial", "08"},
    {"valorFuncaoPrevidenciaSocial", "09"},
    {"valorFuncaoSaude", "10"},
    {"valorFuncaoTrabalho", "11"},
    {"valorFuncaoEducacao", "12"},
    {"valorFuncaoCultura", "13"},
    {"valorFuncaoDireitosCidadania", "14"},
    {"valorFuncaoUrbanismo", "15"},
    {"valorFuncaoHabitacao", "16"},
    {"valorFuncaoSaneamento", "17"},
    {"valorFuncaoGestaoAmbiental", "18"},
    {"valorFuncaoCienciaTecnologia", "19"},
    {"valorFuncaoAgricultura", "20"},
    {"valorFuncaoIndustria", "22"},
    {"valorFuncaoComercioServicos", "23"},
    {"valorFuncaoComunicacoes", "24"},
    {"valorFuncaoEnergia", "25"},
    {"valorFuncaoTransporte", "26"},
    {"valorFuncaoDesportoLazer", "27"},
    {"valorFuncaoEncargosEspeciais", "28"},
};

// A code as the database compares it: trailing blanks do not count.
QString codigo(QString text)
{
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}
QString codigo(const Field& field)
{
    return codigo(field.asString());
}

// A name as the document carries it: a line break (CR LF) becomes two
// blanks, so the name stays on its element's line. A lone CR or LF and the
// other characters the court cannot read are blanked, and logged with their
// place, as the document is written.
QString nome(QString text)
{
    for (qsizetype i = text.indexOf(QStringLiteral("\r\n")); i >= 0; i = text.indexOf(QStringLiteral("\r\n"), i + 2)) {
        text[i] = QLatin1Char(' ');
        text[i + 1] = QLatin1Char(' ');
    }
    return text;
}

// Whole currency units: the nearest whole number, an exact half to the even one.
qint64 inteiro(const Decimal& value)
{
    return value.toInt64(Decimal::Rounding::HalfEven);
}

struct Linha {
    QString poder, orgao, unidade, funcao, subfuncao, programa, projativ, grupo, catec, vinGrupo, vinCodigo;
    Decimal dotac;
    bool temOrgao = false, temUnidade = false, temPrograma = false, temAcao = false, temVinculo = false,
         temGrupo = false;
    QString orgaoNome, unidadeNome, programaNome, acaoNome;
    bool projeto = false;   // TABPROJATIV.TIPO "1"; any other kind, or none, is an activity
    bool vinculado = false; // VINCODIGO.TIPO other than "R"; "R" or none is ordinary

    QString classificacao() const
    {
        return QStringList{poder, orgao, unidade, funcao, subfuncao, programa, projativ}.join(QLatin1Char('.'));
    }
};

// The current row of a cursor, each value as a dataset field of the
// column's kind reads it.
class RowReader {
public:
    explicit RowReader(const sql::Cursor& cursor) : m_cursor(cursor)
    {
        for (const sql::Column& column : cursor.columns())
            m_defs.append(fieldDefOf(column));
    }
    // The index of a column, looked up once per statement.
    int column(const char* name) const
    {
        for (qsizetype i = 0; i < m_defs.size(); ++i)
            if (m_defs.at(i).name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return int(i);
        throw std::logic_error(std::string("statement has no column ") + name);
    }
    QVariant value(int i) const { return fieldvalue::toKind(m_defs.at(i), m_cursor.value(i)); }
    bool has(int i) const
    {
        const QVariant v = value(i);
        return v.isValid() && !v.isNull();
    }
    QString text(int i) const { return fieldvalue::asString(m_defs.at(i), value(i)); }
    Decimal decimal(int i) const { return fieldvalue::asDecimal(m_defs.at(i), value(i)); }

private:
    const sql::Cursor& m_cursor;
    QList<FieldDef> m_defs;
};

// The columns of the budget lines' statement, found once.
struct ColunasLinha {
    explicit ColunasLinha(const RowReader& r)
        : poder(r.column("PODER")), orgao(r.column("ORGAO")), unidade(r.column("UNIDADE")),
          funcao(r.column("FUNCAO")), subfuncao(r.column("SUBFUNCAO")), programa(r.column("PROGRAMA")),
          projativ(r.column("PROJATIV")), grupo(r.column("GRUPO")), catec(r.column("CATEC")),
          vinGrupo(r.column("VINGRUPO")), vinCodigo(r.column("VINCODIGO")), dotac(r.column("DOTAC")),
          orgaoCad(r.column("ORGAO_CAD")), unidadeCad(r.column("UNIDADE_CAD")), programaCad(r.column("PROGRAMA_CAD")),
          acaoCad(r.column("PROJATIV_CAD")), vinculoCad(r.column("VINCULO_CAD")), grupoCad(r.column("GRUPO_CAD")),
          orgaoNome(r.column("ORGAONOME")), unidadeNome(r.column("UNIDADENOME")),
          programaNome(r.column("PROGRAMANOME")), acaoNome(r.column("PROJATIVNOME")), tipoAcao(r.column("TIPOACAO")),
          tipoVinculo(r.column("TIPOVINCULO"))
    {
    }
    int poder, orgao, unidade, funcao, subfuncao, programa, projativ, grupo, catec, vinGrupo, vinCodigo, dotac;
    int orgaoCad, unidadeCad, programaCad, acaoCad, vinculoCad, grupoCad;
    int orgaoNome, unidadeNome, programaNome, acaoNome, tipoAcao, tipoVinculo;
};

Linha lerLinha(const RowReader& row, const ColunasLinha& c)
{
    const auto code = [&](int column) { return codigo(row.text(column)); };
    const auto name = [&](int column) { return nome(row.text(column)); };
    Linha l;
    l.poder = code(c.poder);
    l.orgao = code(c.orgao);
    l.unidade = code(c.unidade);
    l.funcao = code(c.funcao);
    l.subfuncao = code(c.subfuncao);
    l.programa = code(c.programa);
    l.projativ = code(c.projativ);
    l.grupo = code(c.grupo);
    l.catec = code(c.catec);
    l.vinGrupo = code(c.vinGrupo);
    l.vinCodigo = code(c.vinCodigo);
    l.dotac = row.decimal(c.dotac);
    l.temOrgao = row.has(c.orgaoCad);
    l.temUnidade = row.has(c.unidadeCad);
    l.temPrograma = row.has(c.programaCad);
    l.temAcao = row.has(c.acaoCad);
    l.temVinculo = row.has(c.vinculoCad);
    l.temGrupo = row.has(c.grupoCad);
    l.orgaoNome = name(c.orgaoNome);
    l.unidadeNome = name(c.unidadeNome);
    l.programaNome = name(c.programaNome);
    l.acaoNome = name(c.acaoNome);
    l.projeto = code(c.tipoAcao) == QLatin1String("1");
    l.vinculado = row.has(c.tipoVinculo) && code(c.tipoVinculo) != QLatin1String("R");
    return l;
}

// A budget line a register does not know, once per missing register, with
// the annexes it stays out of.
void registrarAusente(SubmissionFrame& frame, const Linha& l)
{
    if (l.temOrgao && l.temUnidade && l.temPrograma && l.temAcao && l.temVinculo && l.temGrupo)
        return;
    const QString reg = QStringLiteral(" DOTAÇÃO ") + l.classificacao() + QStringLiteral(" CATEC ") + l.catec
                      + QStringLiteral(" VÍNCULO ") + l.vinGrupo + QLatin1Char('/') + l.vinCodigo;
    const auto log = [&](const QString& campo) { frame.Log_erro(kArquivoLoa, reg, campo, kTabela, 0, 3); };
    if (!l.temOrgao)
        log(QStringLiteral(" ÓRGÃO ") + l.poder + l.orgao
            + QStringLiteral(" NÃO CADASTRADO EM TABORGAO; DOTAÇÃO FORA DOS ANEXOS 06 E 09"));
    if (!l.temUnidade)
        log(QStringLiteral(" UNIDADE ") + l.poder + l.orgao + l.unidade
            + QStringLiteral(" NÃO CADASTRADA EM TABUNIDADE; DOTAÇÃO FORA DOS ANEXOS 06 E 09"));
    if (!l.temPrograma)
        log(QStringLiteral(" PROGRAMA ") + l.programa
            + QStringLiteral(" NÃO CADASTRADO EM TABPROGRAMA; DOTAÇÃO FORA DOS ANEXOS 06, 07 E 08"));
    if (!l.temAcao)
        log(QStringLiteral(" PROJETO/ATIVIDADE ") + l.projativ
            + QStringLiteral(" NÃO CADASTRADO EM TABPROJATIV; DOTAÇÃO FORA DOS ANEXOS 06 E 07"));
    if (!l.temVinculo)
        log(QStringLiteral(" VÍNCULO ") + l.vinGrupo + QLatin1Char('/') + l.vinCodigo
            + QStringLiteral(" NÃO CADASTRADO EM VINCODIGO; DOTAÇÃO FORA DO ANEXO 08"));
    if (!l.temGrupo)
        log(QStringLiteral(" GRUPO ") + l.grupo
            + QStringLiteral(" NÃO CADASTRADO EM TABGRUPO; DOTAÇÃO FORA DO ANEXO 01"));
}

// The organ, unit, function, subfunction, programme and action tree of annexes
// 06 and 09, in code order.
struct Acao {
    QString nome;
    bool projeto = false;
    Decimal valor;
};
struct Programa {
    QString nome;
    std::map<QString, Acao> acoes;
};
using Programas = std::map<QString, Programa>;
using Subfuncoes = std::map<QString, Programas>;
using Funcoes = std::map<QString, Subfuncoes>;
struct Unidade {
    QString nome;
    Funcoes funcoes;                           // annex 06
    std::map<QString, Decimal> totalPorFuncao; // annex 09: every line of the unit
};
struct Orgao {
    QString poder, orgao, nome;
    std::map<QString, Unidade> unidades;
};
using Orgaos = std::map<std::pair<QString, QString>, Orgao>;

// An organ needs its TABORGAO row, a unit its TABUNIDADE row; every function and
// subfunction of a listed unit is listed; a programme needs its TABPROGRAMA row
// and an action also its TABPROJATIV row.
void somarOrgao(Orgaos& orgaos, const Linha& l)
{
    if (!l.temOrgao)
        return;
    Orgao& o = orgaos[{l.poder, l.orgao}];
    o.poder = l.poder;
    o.orgao = l.orgao;
    o.nome = l.orgaoNome;
    if (!l.temUnidade)
        return;
    Unidade& u = o.unidades[l.unidade];
    u.nome = l.unidadeNome;
    u.totalPorFuncao[l.funcao] += l.dotac;
    Programas& programas = u.funcoes[l.funcao][l.subfuncao];
    if (!l.temPrograma)
        return;
    Programa& p = programas[l.programa];
    p.nome = l.programaNome;
    if (!l.temAcao)
        return;
    Acao& a = p.acoes[l.projativ];
    a.nome = l.acaoNome;
    a.projeto = l.projeto;
    a.valor += l.dotac;
}

// Function, subfunction and programme with two amounts (annexes 07 and 08):
// every function and subfunction of the budget, the programmes whose lines
// qualify.
struct ValoresPrograma {
    QString nome;
    Decimal primeiro, segundo;
};
using ProgramasPorSubfuncao = std::map<QString, std::map<QString, std::map<QString, ValoresPrograma>>>;

// Annex 07 counts a line with its programme and action registered, projects
// first, activities (any other kind, or none) second; annex 08 a line with its
// programme and earmarking registered, ordinary resources first, earmarked second.
void somarFuncao(ProgramasPorSubfuncao& funcoes, const Linha& l, bool conta, bool primeiro)
{
    auto& programas = funcoes[l.funcao][l.subfuncao];
    if (!conta)
        return;
    ValoresPrograma& p = programas[l.programa];
    p.nome = l.programaNome;
    (primeiro ? p.primeiro : p.segundo) += l.dotac;
}

// What the annexes sum up of the budget lines.
struct Orcamento {
    std::map<QString, Decimal> grupos; // annex 01
    Orgaos orgaos;                     // annexes 06 and 09
    ProgramasPorSubfuncao projetos;    // annex 07
    ProgramasPorSubfuncao recursos;    // annex 08
};

// Reads every budget line once, as it comes (none is kept): a register that
// does not know it is logged, and it is added into the annexes' sums.
Orcamento lerOrcamento(SubmissionFrame& frame, sql::Backend& db)
{
    Orcamento o;
    const std::unique_ptr<sql::Cursor> cursor = db.select(kDespesaSql);
    const RowReader row(*cursor);
    const ColunasLinha colunas(row);
    while (cursor->next()) {
        const Linha l = lerLinha(row, colunas);
        registrarAusente(frame, l);
        if (l.temGrupo)
            o.grupos[l.grupo] += l.dotac;
        somarOrgao(o.orgaos, l);
        somarFuncao(o.projetos, l, l.temPrograma && l.temAcao, l.projeto);
        somarFuncao(o.recursos, l, l.temPrograma && l.temVinculo, !l.vinculado);
    }
    return o;
}

void gerarAnexo01(XmlDocumentWriter& doc, sql::Backend& db, const QString& ano,
                  const std::map<QString, Decimal>& grupos)
{
    std::map<QString, qint64> receita;
    ClientDataSet CdsAux(QStringLiteral("CdsAux"));
    openQuery(CdsAux, db, kReceitaSql, {QStringLiteral("01.01.") + ano, QStringLiteral("31.12.") + ano});
    for (; !CdsAux.eof(); CdsAux.next())
        receita[codigo(CdsAux.fieldByName(QStringLiteral("CODRE")))] =
            inteiro(CdsAux.fieldByName(QStringLiteral("ORCADO")).asDecimal());
    receita[QStringLiteral("95")] = -receita[QStringLiteral("95")];

    doc.open("anexo01");
    for (const LeafAnexo01& leaf : kAnexo01) {
        qint64 valor = 0;
        if (leaf.receita) {
            const auto it = receita.find(QLatin1String(leaf.receita));
            valor = it == receita.end() ? 0 : it->second;
        } else if (leaf.grupo) {
            const auto it = grupos.find(QLatin1String(leaf.grupo));
            valor = it == grupos.end() ? 0 : inteiro(it->second);
        }
        doc.leaf(leaf.tag, valor);
    }
    doc.close();
}

void gerarAnexo02(XmlDocumentWriter& doc, sql::Backend& db)
{
    bool aberto = false;
    const auto item = [&](XmlList& lista, const char* tag) {
        if (!aberto)
            doc.open("anexo02");
        aberto = true;
        lista.item(tag);
    };
    ClientDataSet CdsAux2(QStringLiteral("CdsAux2"));
    openQuery(CdsAux2, db, kCategoriaSql);
    XmlList despesas(doc, "despesasA02");
    for (; !CdsAux2.eof(); CdsAux2.next()) {
        item(despesas, "despesaA02");
        doc.leaf("codigoDespesa", CdsAux2.fieldByName(QStringLiteral("CATEC")).asString());
        doc.leaf("valorDespesa", inteiro(CdsAux2.fieldByName(QStringLiteral("DOTAC")).asDecimal()));
        doc.close();
    }
    despesas.end();
    openQuery(CdsAux2, db, kReceitaCodigoSql);
    XmlList receitas(doc, "receitasA02");
    for (; !CdsAux2.eof(); CdsAux2.next()) {
        item(receitas, "receitaA02");
        doc.leaf("codigoReceita", CdsAux2.fieldByName(QStringLiteral("CODRE")).asString());
        // Revenue is given without sign (a deduction's negative total too).
        doc.leaf("valorReceita", std::abs(inteiro(CdsAux2.fieldByName(QStringLiteral("TOTOR")).asDecimal())));
        doc.close();
    }
    receitas.end();
    if (aberto)
        doc.close();
}

// The annex element and its list, written only when the list has an item.
class Anexo {
public:
    Anexo(XmlDocumentWriter& doc, const char* anexo, const char* lista) : m_doc(doc), m_anexo(anexo), m_lista(doc, lista)
    {
    }
    void item(const char* tag)
    {
        if (!m_lista.open())
            m_doc.open(m_anexo);
        m_lista.item(tag);
    }
    void end()
    {
        if (!m_lista.open())
            return;
        m_lista.end();
        m_doc.close();
    }

private:
    XmlDocumentWriter& m_doc;
    const char* m_anexo;
    XmlList m_lista;
};

void gerarAnexo06(XmlDocumentWriter& doc, const Orgaos& orgaos)
{
    Anexo anexo(doc, "anexo06", "orgaosA06");
    for (const auto& [chave, o] : orgaos) {
        anexo.item("orgaoA06");
        doc.leaf("codigoOrgao", o.poder + o.orgao);
        doc.leaf("nomeOrgao", o.nome);
        XmlList unidades(doc, "unidadesA06");
        for (const auto& [codigoUnidade, u] : o.unidades) {
            unidades.item("unidadeA06");
            doc.leaf("codigoUnidadeGestora", o.poder + o.orgao + codigoUnidade);
            doc.leaf("nomeUnidadeGestora", u.nome);
            XmlList funcoes(doc, "funcoesA06");
            for (const auto& [codigoFuncao, subfuncoes] : u.funcoes) {
                funcoes.item("funcaoA06");
                doc.leaf("codigoFuncao", codigoFuncao);
                XmlList listaSubfuncoes(doc, "subfuncoesA06");
                for (const auto& [codigoSubfuncao, programas] : subfuncoes) {
                    listaSubfuncoes.item("subfuncaoA06");
                    doc.leaf("codigoSubfuncao", codigoSubfuncao);
                    XmlList listaProgramas(doc, "programasA06");
                    for (const auto& [codigoPrograma, p] : programas) {
                        listaProgramas.item("programaA06");
                        doc.leaf("codigoPrograma", codigoPrograma);
                        doc.leaf("nomePrograma", p.nome);
                        XmlList acoes(doc, "acoesA06");
                        for (const auto& [codigoAcao, a] : p.acoes) {
                            acoes.item("acaoA06");
                            doc.leaf("codigoAcao", codigoAcao);
                            doc.leaf("nomeAcao", a.nome);
                            doc.leaf("valorProjeto", a.projeto ? inteiro(a.valor) : 0);
                            doc.leaf("valorAtividade", a.projeto ? 0 : inteiro(a.valor));
                            doc.close();
                        }
                        acoes.end();
                        doc.close();
                    }
                    listaProgramas.end();
                    doc.close();
                }
                listaSubfuncoes.end();
                doc.close();
            }
            funcoes.end();
            doc.close();
        }
        unidades.end();
        doc.close();
    }
    anexo.end();
}

void gerarAnexo09(XmlDocumentWriter& doc, const Orgaos& orgaos)
{
    Anexo anexo(doc, "anexo09", "orgaosA09");
    for (const auto& [chave, o] : orgaos) {
        anexo.item("orgaoA09");
        doc.leaf("codigoOrgao", o.orgao);
        doc.leaf("nomeOrgao", o.nome);
        XmlList unidades(doc, "unidadesA09");
        for (const auto& [codigoUnidade, u] : o.unidades) {
            unidades.item("unidadeA09");
            doc.leaf("codigoUnidadeGestora", o.poder + o.orgao + codigoUnidade);
            doc.leaf("nomeUnidadeGestora", u.nome);
            for (const LeafAnexo09& leaf : kAnexo09) {
                const auto it = u.totalPorFuncao.find(QLatin1String(leaf.funcao));
                doc.leaf(leaf.tag, it == u.totalPorFuncao.end() ? 0 : inteiro(it->second));
            }
            doc.close();
        }
        unidades.end();
        doc.close();
    }
    anexo.end();
}

// The tags of annex 07 or 08 and of its programmes' two amounts.
struct TagsFuncoes {
    const char* anexo;
    const char* funcoes;
    const char* funcao;
    const char* subfuncoes;
    const char* subfuncao;
    const char* programas;
    const char* programa;
    const char* primeiro;
    const char* segundo;
};
const TagsFuncoes kAnexo07{"anexo07", "funcoesA07", "funcaoA07", "subfuncoesA07", "subfuncaoA07",
                           "programasA07", "programaA07", "valorProjeto", "valorAtividade"};
const TagsFuncoes kAnexo08{"anexo08", "funcoesA08", "funcaoA08", "subfuncoesA08", "subfuncaoA08",
                           "programasA08", "programaA08", "valorOrdinario", "valorVinculado"};

void escreverFuncoes(XmlDocumentWriter& doc, const ProgramasPorSubfuncao& funcoes, const TagsFuncoes& tags)
{
    Anexo anexo(doc, tags.anexo, tags.funcoes);
    for (const auto& [codigoFuncao, subfuncoes] : funcoes) {
        anexo.item(tags.funcao);
        doc.leaf("codigoFuncao", codigoFuncao);
        XmlList listaSubfuncoes(doc, tags.subfuncoes);
        for (const auto& [codigoSubfuncao, programas] : subfuncoes) {
            listaSubfuncoes.item(tags.subfuncao);
            doc.leaf("codigoSubfuncao", codigoSubfuncao);
            XmlList listaProgramas(doc, tags.programas);
            for (const auto& [codigoPrograma, p] : programas) {
                listaProgramas.item(tags.programa);
                doc.leaf("codigoPrograma", codigoPrograma);
                doc.leaf("nomePrograma", p.nome);
                doc.leaf(tags.primeiro, inteiro(p.primeiro));
                doc.leaf(tags.segundo, inteiro(p.segundo));
                doc.close();
            }
            listaProgramas.end();
            doc.close();
        }
        listaSubfuncoes.end();
        doc.close();
    }
    anexo.end();
}

} // namespace

void GerarXMLLOA(XmlGenContext& ctx)
{
    // Every annex reads the same state of the database. The document is
    // written as it is made: the budget lines may be many, and neither they
    // nor a tree of the document are held, only the annexes' sums.
    sql::Transaction transaction(ctx.db, sql::TransactionMode::ReadOnly);
    SubmissionFrame frame(ctx, kSubmissionLOA);
    XmlDocumentWriter doc = frame.beginStream();
    const auto step = [&] {
        if (ctx.view)
            ctx.view->stepFile();
    };

    const Orcamento orcamento = lerOrcamento(frame, ctx.db);

    gerarAnexo01(doc, ctx.db, QString::number(ctx.ANO), orcamento.grupos);
    step();
    gerarAnexo02(doc, ctx.db);
    step();
    gerarAnexo06(doc, orcamento.orgaos);
    step();
    escreverFuncoes(doc, orcamento.projetos, kAnexo07);
    step();
    escreverFuncoes(doc, orcamento.recursos, kAnexo08);
    step();
    gerarAnexo09(doc, orcamento.orgaos);
    step();

    transaction.commit();
    frame.save(doc);
}

} // namespace qolt::xmlexport
