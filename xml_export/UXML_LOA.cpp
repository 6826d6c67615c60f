#include "xml_export/UXML_LOA.h"

#include "platform/sql/Transaction.h"
#include "xml_binding/loa/XSD_LOA.h"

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

const QString kArquivo = QStringLiteral("LOA_XML");
const QString kTabela = QStringLiteral("DESORC");

// Where each leaf of annex 01 comes from, in schema order: a level-2 revenue
// code, an expense group, or neither (always 0).
using SetterAnexo01 = void (XSD_LOA::TXMLAnexo01Tipo::*)(qint64) const;
struct LeafAnexo01 {
    SetterAnexo01 set;
    const char* receita;
    const char* grupo;
};
const LeafAnexo01 kAnexo01[] = {
    {&XSD_LOA::TXMLAnexo01Tipo::Set_receitaTributaria, "11", nullptr},
    {&XSD_LOA::TXMLAnexo01Tipo::Set_receitadeContribuicoes, "12", nullptr},
    {&XSD_LOA::TXMLAnexo01Tipo::Set_receitaPatrimonial, "13", nullptr},
    {&XSD_LOA::TXMLAnexo01Tipo::Set_receitaAgropecuaria, "14", nullptr},
    {&XSD_LOA::TXMLAnexo01Tipo::Set_receitaIndustrial, "15", nullptr},
    {&XSD_LOA::TXMLAnexo01Tipo::Set_receitadeServicos, "16", nullptr},
    {&XSD_LOA::TXMLAnexo01Tipo::Set_transferenciasCorrentes, "17", nullptr},
    {&XSD_LOA::TXMLAnexo01Tipo::Set_outrasReceitasCorrentes, "19", nullptr},
    {&XSD_LOA::TXMLAnexo01Tipo::Set_deducaoRestituicoes, nullptr, nullptr},
    {&XSD_LOA::TXMLAnexo01Tipo::Set_deducaoTransferenciasFundeb, "95", nullptr}, // sign reversed
    {&XSD_LOA::TXMLAnexo01Tipo::Set_outrasDeducoes, nullptr, nullptr},
    {&XSD_LOA::TXMLAnexo01Tipo::Set_despesaPessoalEncargosSociais, nullptr, "1"},
    {&XSD_LOA::TXMLAnexo01Tipo::Set_despesaJurosEncargosDivida, nullptr, "2"},
    {&XSD_LOA::TXMLAnexo01Tipo::Set_outrasDespesasCorrentes, nullptr, "3"},
    {&XSD_LOA::TXMLAnexo01Tipo::Set_receitaOperacoesCredito, "21", nullptr},
    {&XSD_LOA::TXMLAnexo01Tipo::Set_receitaAlienacaoBens, "22", nullptr},
    {&XSD_LOA::TXMLAnexo01Tipo::Set_receitaAmortizacaoEmprestimos, "23", nullptr},
    {&XSD_LOA::TXMLAnexo01Tipo::Set_transferenciasCapital, "24", nullptr},
    {&XSD_LOA::TXMLAnexo01Tipo::Set_outrasReceitasCapital, "25", nullptr},
    {&XSD_LOA::TXMLAnexo01Tipo::Set_receitasIntraorcamentarias, nullptr, nullptr},
    {&XSD_LOA::TXMLAnexo01Tipo::Set_despesaInvestimentos, nullptr, "4"},
    {&XSD_LOA::TXMLAnexo01Tipo::Set_despesaInversoesFinanceiras, nullptr, "5"},
    {&XSD_LOA::TXMLAnexo01Tipo::Set_despesaAmortizacaoDivida, nullptr, "6"},
    {&XSD_LOA::TXMLAnexo01Tipo::Set_reservaContingencia, nullptr, "9"},
};

// The amount of each government function of a unit of annex 09, in schema
// order; other function codes have no amount there.
using SetterAnexo09 = void (XSD_LOA::TXMLUnidadeA09Tipo::*)(qint64) const;
struct LeafAnexo09 {
    SetterAnexo09 set;
    const char* funcao;
};
const LeafAnexo09 kAnexo09[] = {
    {&XSD_LOA::TXMLUnidadeA09Tipo::Set_valorFuncaoLegislativa, "01"},
    {&XSD_LOA::TXMLUnidadeA09Tipo::Set_valorFuncaoAdministracao, "04"},
    {&XSD_LOA::TXMLUnidadeA09Tipo::Set_valorFuncaoSegurancaPublica, "06"},
    {&XSD_LOA::TXMLUnidadeA09Tipo::Set_valorFuncaoAssistenciaSocial, "08"},
    {&XSD_LOA::TXMLUnidadeA09Tipo::Set_valorFuncaoPrevidenciaSocial, "09"},
    {&XSD_LOA::TXMLUnidadeA09Tipo::Set_valorFuncaoSaude, "10"},
    {&XSD_LOA::TXMLUnidadeA09Tipo::Set_valorFuncaoTrabalho, "11"},
    {&XSD_LOA::TXMLUnidadeA09Tipo::Set_valorFuncaoEducacao, "12"},
    {&XSD_LOA::TXMLUnidadeA09Tipo::Set_valorFuncaoCultura, "13"},
    {&XSD_LOA::TXMLUnidadeA09Tipo::Set_valorFuncaoDireitosCidadania, "14"},
    {&XSD_LOA::TXMLUnidadeA09Tipo::Set_valorFuncaoUrbanismo, "15"},
    {&XSD_LOA::TXMLUnidadeA09Tipo::Set_valorFuncaoHabitacao, "16"},
    {&XSD_LOA::TXMLUnidadeA09Tipo::Set_valorFuncaoSaneamento, "17"},
    {&XSD_LOA::TXMLUnidadeA09Tipo::Set_valorFuncaoGestaoAmbiental, "18"},
    {&XSD_LOA::TXMLUnidadeA09Tipo::Set_valorFuncaoCienciaTecnologia, "19"},
    {&XSD_LOA::TXMLUnidadeA09Tipo::Set_valorFuncaoAgricultura, "20"},
    {&XSD_LOA::TXMLUnidadeA09Tipo::Set_valorFuncaoIndustria, "22"},
    {&XSD_LOA::TXMLUnidadeA09Tipo::Set_valorFuncaoComercioServicos, "23"},
    {&XSD_LOA::TXMLUnidadeA09Tipo::Set_valorFuncaoComunicacoes, "24"},
    {&XSD_LOA::TXMLUnidadeA09Tipo::Set_valorFuncaoEnergia, "25"},
    {&XSD_LOA::TXMLUnidadeA09Tipo::Set_valorFuncaoTransporte, "26"},
    {&XSD_LOA::TXMLUnidadeA09Tipo::Set_valorFuncaoDesportoLazer, "27"},
    {&XSD_LOA::TXMLUnidadeA09Tipo::Set_valorFuncaoEncargosEspeciais, "28"},
};

// A code as the database compares it: trailing blanks do not count.
QString codigo(const Field& field)
{
    QString text = field.asString();
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

// A name as the document carries it: a control character (a line break
// included) becomes a blank, so the name stays on its element's line.
QString nome(const Field& field)
{
    QString text = field.asString();
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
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

QList<Linha> lerLinhas(sql::Backend& db)
{
    ClientDataSet CdsAux2(QStringLiteral("CdsAux2"));
    openQuery(CdsAux2, db, kDespesaSql);
    QList<Linha> linhas;
    linhas.reserve(CdsAux2.recordCount());
    const auto has = [&](const char* column) { return !CdsAux2.fieldByName(QLatin1String(column)).isNull(); };
    const auto code = [&](const char* column) { return codigo(CdsAux2.fieldByName(QLatin1String(column))); };
    const auto name = [&](const char* column) { return nome(CdsAux2.fieldByName(QLatin1String(column))); };
    for (; !CdsAux2.eof(); CdsAux2.next()) {
        Linha l;
        l.poder = code("PODER");
        l.orgao = code("ORGAO");
        l.unidade = code("UNIDADE");
        l.funcao = code("FUNCAO");
        l.subfuncao = code("SUBFUNCAO");
        l.programa = code("PROGRAMA");
        l.projativ = code("PROJATIV");
        l.grupo = code("GRUPO");
        l.catec = code("CATEC");
        l.vinGrupo = code("VINGRUPO");
        l.vinCodigo = code("VINCODIGO");
        l.dotac = CdsAux2.fieldByName(QStringLiteral("DOTAC")).asDecimal();
        l.temOrgao = has("ORGAO_CAD");
        l.temUnidade = has("UNIDADE_CAD");
        l.temPrograma = has("PROGRAMA_CAD");
        l.temAcao = has("PROJATIV_CAD");
        l.temVinculo = has("VINCULO_CAD");
        l.temGrupo = has("GRUPO_CAD");
        l.orgaoNome = name("ORGAONOME");
        l.unidadeNome = name("UNIDADENOME");
        l.programaNome = name("PROGRAMANOME");
        l.acaoNome = name("PROJATIVNOME");
        l.projeto = code("TIPOACAO") == QLatin1String("1");
        l.vinculado = has("TIPOVINCULO") && code("TIPOVINCULO") != QLatin1String("R");
        linhas.append(l);
    }
    return linhas;
}

// Each budget line a register does not know, once per missing register, with
// the annexes it stays out of.
void registrarAusentes(SubmissionFrame& frame, const QList<Linha>& linhas)
{
    for (const Linha& l : linhas) {
        const QString reg = QStringLiteral(" DOTAÇÃO ") + l.classificacao() + QStringLiteral(" CATEC ") + l.catec
                          + QStringLiteral(" VÍNCULO ") + l.vinGrupo + QLatin1Char('/') + l.vinCodigo;
        const auto log = [&](const QString& campo) { frame.Log_erro(kArquivo, reg, campo, kTabela, 0, 3); };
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
}

void gerarAnexo01(const XSD_LOA::TXMLRemessa& remessa, sql::Backend& db, const QString& ano,
                  const QList<Linha>& linhas)
{
    std::map<QString, qint64> receita;
    ClientDataSet CdsAux(QStringLiteral("CdsAux"));
    openQuery(CdsAux, db, kReceitaSql, {QStringLiteral("01.01.") + ano, QStringLiteral("31.12.") + ano});
    for (; !CdsAux.eof(); CdsAux.next())
        receita[codigo(CdsAux.fieldByName(QStringLiteral("CODRE")))] =
            inteiro(CdsAux.fieldByName(QStringLiteral("ORCADO")).asDecimal());
    receita[QStringLiteral("95")] = -receita[QStringLiteral("95")];

    std::map<QString, Decimal> grupos;
    for (const Linha& l : linhas)
        if (l.temGrupo)
            grupos[l.grupo] += l.dotac;

    const XSD_LOA::TXMLAnexo01Tipo anexo = remessa.anexo01();
    for (const LeafAnexo01& leaf : kAnexo01) {
        qint64 valor = 0;
        if (leaf.receita) {
            const auto it = receita.find(QLatin1String(leaf.receita));
            valor = it == receita.end() ? 0 : it->second;
        } else if (leaf.grupo) {
            const auto it = grupos.find(QLatin1String(leaf.grupo));
            valor = it == grupos.end() ? 0 : inteiro(it->second);
        }
        (anexo.*leaf.set)(valor);
    }
}

void gerarAnexo02(const XSD_LOA::TXMLRemessa& remessa, sql::Backend& db)
{
    ClientDataSet CdsAux2(QStringLiteral("CdsAux2"));
    openQuery(CdsAux2, db, kCategoriaSql);
    for (; !CdsAux2.eof(); CdsAux2.next()) {
        const XSD_LOA::TXMLDespesaA02Tipo despesa = remessa.anexo02().despesasA02().Add();
        despesa.Set_codigoDespesa(CdsAux2.fieldByName(QStringLiteral("CATEC")).asString());
        despesa.Set_valorDespesa(inteiro(CdsAux2.fieldByName(QStringLiteral("DOTAC")).asDecimal()));
    }
    openQuery(CdsAux2, db, kReceitaCodigoSql);
    for (; !CdsAux2.eof(); CdsAux2.next()) {
        const XSD_LOA::TXMLReceitaA02Tipo receita = remessa.anexo02().receitasA02().Add();
        receita.Set_codigoReceita(CdsAux2.fieldByName(QStringLiteral("CODRE")).asString());
        // Revenue is given without sign (a deduction's negative total too).
        receita.Set_valorReceita(std::abs(inteiro(CdsAux2.fieldByName(QStringLiteral("TOTOR")).asDecimal())));
    }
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
Orgaos montarOrgaos(const QList<Linha>& linhas)
{
    Orgaos orgaos;
    for (const Linha& l : linhas) {
        if (!l.temOrgao)
            continue;
        Orgao& o = orgaos[{l.poder, l.orgao}];
        o.poder = l.poder;
        o.orgao = l.orgao;
        o.nome = l.orgaoNome;
        if (!l.temUnidade)
            continue;
        Unidade& u = o.unidades[l.unidade];
        u.nome = l.unidadeNome;
        u.totalPorFuncao[l.funcao] += l.dotac;
        Programas& programas = u.funcoes[l.funcao][l.subfuncao];
        if (!l.temPrograma)
            continue;
        Programa& p = programas[l.programa];
        p.nome = l.programaNome;
        if (!l.temAcao)
            continue;
        Acao& a = p.acoes[l.projativ];
        a.nome = l.acaoNome;
        a.projeto = l.projeto;
        a.valor += l.dotac;
    }
    return orgaos;
}

void gerarAnexo06(const XSD_LOA::TXMLRemessa& remessa, const Orgaos& orgaos)
{
    for (const auto& [chave, o] : orgaos) {
        const XSD_LOA::TXMLOrgaoA06Tipo orgao = remessa.anexo06().orgaosA06().Add();
        orgao.Set_codigoOrgao(o.poder + o.orgao);
        orgao.Set_nomeOrgao(o.nome);
        for (const auto& [codigoUnidade, u] : o.unidades) {
            const XSD_LOA::TXMLUnidadeA06Tipo unidade = orgao.unidadesA06().Add();
            unidade.Set_codigoUnidadeGestora(o.poder + o.orgao + codigoUnidade);
            unidade.Set_nomeUnidadeGestora(u.nome);
            for (const auto& [codigoFuncao, subfuncoes] : u.funcoes) {
                const XSD_LOA::TXMLFuncaoA06Tipo funcao = unidade.funcoesA06().Add();
                funcao.Set_codigoFuncao(codigoFuncao);
                for (const auto& [codigoSubfuncao, programas] : subfuncoes) {
                    const XSD_LOA::TXMLSubfuncaoA06Tipo subfuncao = funcao.subfuncoesA06().Add();
                    subfuncao.Set_codigoSubfuncao(codigoSubfuncao);
                    for (const auto& [codigoPrograma, p] : programas) {
                        const XSD_LOA::TXMLProgramaA06Tipo programa = subfuncao.programasA06().Add();
                        programa.Set_codigoPrograma(codigoPrograma);
                        programa.Set_nomePrograma(p.nome);
                        for (const auto& [codigoAcao, a] : p.acoes) {
                            const XSD_LOA::TXMLAcaoA06Tipo acao = programa.acoesA06().Add();
                            acao.Set_codigoAcao(codigoAcao);
                            acao.Set_nomeAcao(a.nome);
                            acao.Set_valorProjeto(a.projeto ? inteiro(a.valor) : 0);
                            acao.Set_valorAtividade(a.projeto ? 0 : inteiro(a.valor));
                        }
                    }
                }
            }
        }
    }
}

void gerarAnexo09(const XSD_LOA::TXMLRemessa& remessa, const Orgaos& orgaos)
{
    for (const auto& [chave, o] : orgaos) {
        const XSD_LOA::TXMLOrgaoA09Tipo orgao = remessa.anexo09().orgaosA09().Add();
        orgao.Set_codigoOrgao(o.orgao);
        orgao.Set_nomeOrgao(o.nome);
        for (const auto& [codigoUnidade, u] : o.unidades) {
            const XSD_LOA::TXMLUnidadeA09Tipo unidade = orgao.unidadesA09().Add();
            unidade.Set_codigoUnidadeGestora(o.poder + o.orgao + codigoUnidade);
            unidade.Set_nomeUnidadeGestora(u.nome);
            for (const LeafAnexo09& leaf : kAnexo09) {
                const auto it = u.totalPorFuncao.find(QLatin1String(leaf.funcao));
                (unidade.*leaf.set)(it == u.totalPorFuncao.end() ? 0 : inteiro(it->second));
            }
        }
    }
}

// Function, subfunction and programme with two amounts (annexes 07 and 08):
// every function and subfunction of the budget, the programmes whose lines
// qualify.
struct ValoresPrograma {
    QString nome;
    Decimal primeiro, segundo;
};
using ProgramasPorSubfuncao = std::map<QString, std::map<QString, std::map<QString, ValoresPrograma>>>;

// `parte` says whether a line counts and whether its amount is the first or the second.
template<class Parte>
ProgramasPorSubfuncao montarFuncoes(const QList<Linha>& linhas, Parte parte)
{
    ProgramasPorSubfuncao funcoes;
    for (const Linha& l : linhas) {
        auto& programas = funcoes[l.funcao][l.subfuncao];
        bool primeiro = false;
        if (!parte(l, primeiro))
            continue;
        ValoresPrograma& p = programas[l.programa];
        p.nome = l.programaNome;
        (primeiro ? p.primeiro : p.segundo) += l.dotac;
    }
    return funcoes;
}

// Writes the tree of annex 07 or 08: `lista` gives the annex's function list
// (touched only when there is a function), the member pointers the lists below
// a function and a subfunction, `valores` the programme's two amounts.
template<auto SubfuncoesDe, auto ProgramasDe, class Lista, class Valores>
void escreverFuncoes(const ProgramasPorSubfuncao& funcoes, Lista lista, Valores valores)
{
    for (const auto& [codigoFuncao, subfuncoes] : funcoes) {
        const auto funcao = lista().Add();
        funcao.Set_codigoFuncao(codigoFuncao);
        for (const auto& [codigoSubfuncao, programas] : subfuncoes) {
            const auto subfuncao = (funcao.*SubfuncoesDe)().Add();
            subfuncao.Set_codigoSubfuncao(codigoSubfuncao);
            for (const auto& [codigoPrograma, p] : programas) {
                const auto programa = (subfuncao.*ProgramasDe)().Add();
                programa.Set_codigoPrograma(codigoPrograma);
                programa.Set_nomePrograma(p.nome);
                valores(programa, inteiro(p.primeiro), inteiro(p.segundo));
            }
        }
    }
}

void gerarAnexo07(const XSD_LOA::TXMLRemessa& remessa, const QList<Linha>& linhas)
{
    // Projects first, activities (any other kind, or none) second.
    const ProgramasPorSubfuncao funcoes = montarFuncoes(linhas, [](const Linha& l, bool& projeto) {
        projeto = l.projeto;
        return l.temPrograma && l.temAcao;
    });
    escreverFuncoes<&XSD_LOA::TXMLFuncaoA07Tipo::subfuncoesA07, &XSD_LOA::TXMLSubfuncaoA07Tipo::programasA07>(
        funcoes, [&] { return remessa.anexo07().funcoesA07(); },
        [](const XSD_LOA::TXMLProgramaA07Tipo& programa, qint64 projeto, qint64 atividade) {
            programa.Set_valorProjeto(projeto);
            programa.Set_valorAtividade(atividade);
        });
}

void gerarAnexo08(const XSD_LOA::TXMLRemessa& remessa, const QList<Linha>& linhas)
{
    // Ordinary resources first, earmarked second.
    const ProgramasPorSubfuncao funcoes = montarFuncoes(linhas, [](const Linha& l, bool& ordinario) {
        ordinario = !l.vinculado;
        return l.temPrograma && l.temVinculo;
    });
    escreverFuncoes<&XSD_LOA::TXMLFuncaoA08Tipo::subfuncoesA08, &XSD_LOA::TXMLSubfuncaoA08Tipo::programasA08>(
        funcoes, [&] { return remessa.anexo08().funcoesA08(); },
        [](const XSD_LOA::TXMLProgramaA08Tipo& programa, qint64 ordinario, qint64 vinculado) {
            programa.Set_valorOrdinario(ordinario);
            programa.Set_valorVinculado(vinculado);
        });
}

} // namespace

void GerarXMLLOA(XmlGenContext& ctx)
{
    // Every annex reads the same state of the database.
    sql::Transaction transaction(ctx.db, sql::TransactionMode::ReadOnly);
    SubmissionFrame frame(ctx, kSubmissionLOA);
    const XSD_LOA::TXMLRemessa remessa = frame.begin<XSD_LOA::TXMLRemessa>();
    const auto step = [&] {
        if (ctx.view)
            ctx.view->stepFile();
    };

    const QList<Linha> linhas = lerLinhas(ctx.db);
    registrarAusentes(frame, linhas);

    gerarAnexo01(remessa, ctx.db, QString::number(ctx.ANO), linhas);
    step();
    gerarAnexo02(remessa, ctx.db);
    step();
    const Orgaos orgaos = montarOrgaos(linhas);
    gerarAnexo06(remessa, orgaos);
    step();
    gerarAnexo07(remessa, linhas);
    step();
    gerarAnexo08(remessa, linhas);
    step();
    gerarAnexo09(remessa, orgaos);
    step();

    transaction.commit();
    frame.save();
}

} // namespace qolt::xmlexport
