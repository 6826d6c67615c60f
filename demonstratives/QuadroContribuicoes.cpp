/*
 * Handles data entry and printing for Quadros 08 and 09. A spec lists the blocks; each block is a
 * ClientDataSet stored in an XML file of folder "D", with fields chosen by the block's kind. The
 * constructor creates one dataset and one pipeline per block and lays out the report. carregar
 * creates default files for the missing ones and loads them all, and confirmar saves them all in
 * one transaction. Agreements and payments are linked by ID to ID_BLOCOD: seguirParcelamento
 * filters payments to the followed agreement, and each save or print turns the filter off first
 * and restores it afterwards. converter checks typed text by field kind.
 */
#include "demonstratives/QuadroContribuicoes.h"
#include "demonstratives/ReportTable.h"
#include "platform/dataset/TypedAmount.h"
#include "platform/report/DisplayFormat.h"

#include <QDate>

namespace qolt::demonstratives {

namespace {

using sql::FieldKind;

// Printed under every block title at y 9.5, 6.5 points, the full width.
const QString kNota = QStringLiteral("(Demonstrativo consolidado, englobando as contribuições do Poder Legislativo e dos "
                                     "órgãos e entidades da administração direta e indireta do Poder Executivo)");

// Field layouts by kind of block: name, kind, size ('S' text, 'D' date, 'C' amount, 'I' integer).
struct Campo {
    const char* nome;
    char tipo;
    // Only used for 'S' text fields; the other kinds ignore it.
    int tamanho;
};
// Mensal has no fixed layout here, because its third field is named by the block's devida.
// definirCampos builds that layout with camposMensais instead.
const QList<Campo>& campos(BlocoTipo tipo)
{
    static const QList<Campo> principal = {{"LEI", 'S', 10},         {"DTLEI", 'D', 0},
                                           {"AL_Ativos", 'C', 0},     {"AL_INATIVOS", 'C', 0},
                                           {"AL_PENSIONI", 'C', 0},   {"CONTR_NORMAL", 'C', 0},
                                           {"CONTR_ADICIONAL", 'C', 0}, {"DTREPASSE", 'D', 0}};
    static const QList<Campo> parcelamentos = {
        {"ID", 'I', 0},         {"TERMO", 'S', 10},         {"DATATERMO", 'D', 0},       {"CONTR_ENTE", 'C', 0},
        {"ACRESCIMOS", 'C', 0}, {"TOTAL_PARCELAS", 'I', 0}, {"INDICE", 'C', 0},          {"ORIGEM_DIVIDA", 'S', 100},
        {"CONTR_SEGURADOS", 'C', 0}, {"TOTAL_CONFESSADO", 'C', 0}, {"VENC_PARCELA", 'D', 0}};
    static const QList<Campo> pagamentos = {
        {"ID_BLOCOD", 'I', 0}, {"PARCELA", 'I', 0}, {"DATAREPASSE", 'D', 0}, {"VALOR", 'C', 0}, {"SALDO", 'C', 0}};
    static const QList<Campo> cobertura = {{"VALOR", 'C', 0}, {"DATAREPASSE", 'D', 0}};
    switch (tipo) {
    case BlocoTipo::Principal: return principal;
    case BlocoTipo::Parcelamentos: return parcelamentos;
    case BlocoTipo::Pagamentos: return pagamentos;
    case BlocoTipo::Cobertura: return cobertura;
    case BlocoTipo::Mensal: break;
    }
    static const QList<Campo> none;
    return none;
}

QList<Campo> camposMensais(const QString& devida)
{
    static QList<QByteArray> keep;   // names outlive the call
    keep << devida.toLatin1();
    // Field order: MES as text of 15, the base amount, the amount named by devida ("RETIDA" or
    // "DEVIDA" in both specs), three more amounts, then the two dates.
    return {{"MES", 'S', 15},      {"VALOR", 'C', 0},   {keep.last().constData(), 'C', 0}, {"CONTABILIZADA", 'C', 0},
            {"BENEF", 'C', 0},     {"RECOLHIDA", 'C', 0}, {"DATAVENC", 'D', 0},            {"DATAREPASSE", 'D', 0}};
}

// Currency fields keep four decimals (an index of 1,0345, a rate of 11,125)
// and show two.
constexpr int kCurrencyScale = 4;

// The captions of the fields in the window: the labels of the principal
// edits and of the agreement and payment boxes, the headings of the month and
// coverage grids. A refused value names its field by them.
struct Rotulo {
    const char* campo;
    const char* rotulo;
};
const Rotulo kRotulosPrincipal[] = {
    {"LEI", "Lei Nº"},
    {"DTLEI", "Data Lei"},
    {"AL_Ativos", "Alíq. Ativos"},
    {"AL_INATIVOS", "Alíq. Inativos"},
    {"AL_PENSIONI", "Alíq. Pensionista"},
    {"CONTR_NORMAL", "Contr. Normal"},
    {"CONTR_ADICIONAL", "Contr. Adicional"},
    {"DTREPASSE", "Dt. Repasse (Previsão Legal)"},
};
const Rotulo kRotulosParcelamento[] = {
    {"ID", "Código"},
    {"TERMO", "Termo"},
    {"DATATERMO", "Data Termo"},
    {"CONTR_ENTE", "Contribuições do Ente"},
    {"ACRESCIMOS", "Acréscimos"},
    {"TOTAL_PARCELAS", "Nº Total de Parcelas"},
    {"INDICE", "Índice Atualização Legal"},
    {"ORIGEM_DIVIDA", "Origem da Dívida"},
    {"CONTR_SEGURADOS", "Contribuição de Segurados"},
    {"TOTAL_CONFESSADO", "Total Confessado"},
    {"VENC_PARCELA", "Data Vencimento Parcela"},
};
const Rotulo kRotulosPagamento[] = {
    {"PARCELA", "Parcela"},
    {"VALOR", "Valor"},
    {"DATAREPASSE", "Data Repasse"},
    {"SALDO", "Saldo"},
};
// Lists both RETIDA and DEVIDA, since the third monthly field takes either name depending on the
// block.
const Rotulo kRotulosMensais[] = {
    {"MES", "Competência"},
    {"VALOR", "Base de Cálculo"},
    {"RETIDA", "Retida"},
    {"DEVIDA", "Devida"},
    {"CONTABILIZADA", "Contabilizada"},
    {"BENEF", "Benefícios Pagos Diretamente"},
    {"RECOLHIDA", "Recolhida"},
    {"DATAVENC", "Data do Vencimento"},
    {"DATAREPASSE", "Data do Repasse"},
};
const Rotulo kRotulosCobertura[] = {
    {"VALOR", "Valor"},
    {"DATAREPASSE", "Data do Repasse"},
};

// The titles and tab names are read as UTF-8 for their accents. The other literals are read as
// Latin-1.
BlocoContribuicao bloco(const char* arquivo, const char* dataset, BlocoTipo tipo, const char* devida, bool vazio,
                        const char* letra, const char* titulo, const char* aba)
{
    return {QString::fromLatin1(arquivo), QString::fromLatin1(dataset), tipo, QString::fromLatin1(devida), vazio,
            QString::fromLatin1(letra), QString::fromUtf8(titulo), QString::fromUtf8(aba)};
}

// Empty text is refused, so "007" passes while "", "-1" and "1,5" do not. QChar::isDigit also
// accepts non-ASCII decimal digits.
bool digitsOnly(const QString& s)
{
    for (const QChar c : s)
        if (!c.isDigit())
            return false;
    return !s.isEmpty();
}

} // namespace

// Built once on first call. Block order is the file, dataset and report order. Principal and D2
// have no letter because montarRelatorio gives no subreport to Principal or Pagamentos.
const QuadroContribuicoesSpec& QuadroContribuicoesSpec::quadro08()
{
    static const QuadroContribuicoesSpec spec{
        QStringLiteral("Quadro 08"),
        QStringLiteral("Digitação do Anexo 8 - Demonstrativo de Recolhimento das Contribuições ao RPPS"),
        QStringLiteral("QUADRO Nº 08 - DEMONSTRATIVO DE RECOLHIMENTO DAS CONTRIBUIÇÕES PREVIDENCIÁRIAS AO REGIME "
                       "PRÓPRIO DE PREVIÊNCIA SOCIAL (RPPS)"),
        true,
        {
            bloco("QUADRO8_012_2016.XML", "CdsPrinc", BlocoTipo::Principal, "", false, "", "", "Principal"),
            bloco("QUADRO8_A_012_2016.XML", "CdsBlocoA", BlocoTipo::Mensal, "RETIDA", false, "A",
                  "CONTRIBUIÇÃO DOS SERVIDORES ATIVOS, INATIVOS E DOS PENSIONISTAS (RPPS)",
                  "Contribuição dos Servidores Ativos, Inativos e dos Pensionistas (RPPS)"),
            bloco("QUADRO8_B_012_2016.XML", "CdsBlocoB", BlocoTipo::Mensal, "DEVIDA", false, "B",
                  "CONTRIBUIÇÃO NORMAL DO MUNICÍPIO (RPPS)", "Contribuição Normal do Município (RPPS)"),
            bloco("QUADRO8_C_012_2016.XML", "CdsBlocoC", BlocoTipo::Mensal, "DEVIDA", false, "C",
                  "CONTRIBUIÇÃO DO MUNICÍPIO - COMPROMISSO ESPECIAL (RPPS)",
                  "Contribuição do Município - Compromisso Especial (RPPS)"),
            bloco("QUADRO8_D_012_2016.XML", "CdsBlocoD", BlocoTipo::Parcelamentos, "", true, "D",
                  "PARCELAMENTO DE DÍVIDA PREVIDENCIÁRIA - DEMONSTRATIVO DE RECOLHIMENTO (RPPS)",
                  "Parcelamento de Dívida Previdenciária - Demonstrativo de Recolhimento (RPPS)"),
            bloco("QUADRO8_D2_012_2016.XML", "CdsBlocoD2", BlocoTipo::Pagamentos, "", true, "", "", ""),
            bloco("QUADRO8_E_012_2016.XML", "CdsBlocoE", BlocoTipo::Cobertura, "", false, "E",
                  "COBERTURA DE INSUFICIÊNCIA FINANCEIRA EVENTUAL (RPPS)",
                  "Cobertura de Insuficiência Financeira Eventual (RPPS)"),
        }};
    return spec;
}

// No Principal or Cobertura block here, so indice returns -1 for them. The report then has no rate
// lines, and agreements sit at index 2 with payments at index 3.
const QuadroContribuicoesSpec& QuadroContribuicoesSpec::quadro09()
{
    static const QuadroContribuicoesSpec spec{
        QStringLiteral("Quadro 09"),
        QStringLiteral("Digitação do Anexo 9 - Demonstrativo de Recolhimento das Contribuições ao RGPS"),
        QStringLiteral("QUADRO Nº 09 - DEMONSTRATIVO DE RECOLHIMENTO DAS CONTRIBUIÇÕES PREVIDENCIÁRIAS AO REGIME "
                       "GERAL DE PREVIÊNCIA SOCIAL (RPPS)"),
        false,
        {
            bloco("QUADRO9_A_012_2016.XML", "CdsBlocoA", BlocoTipo::Mensal, "RETIDA", false, "A",
                  "CONTRIBUIÇÃO DOS SEGURADOS (RGPS)", "Contribuição dos Segurados (RGPS)"),
            bloco("QUADRO9_B_012_2016.XML", "CdsBlocoB", BlocoTipo::Mensal, "DEVIDA", false, "B",
                  "CONTRIBUIÇÃO DO MUNICÍPIO (RGPS)", "Contribuição do Município (RGPS)"),
            // An empty agreements list is not stored by "Confirmar" here.
            bloco("QUADRO9_C_012_2016.XML", "CdsBlocoC", BlocoTipo::Parcelamentos, "", false, "C",
                  "PARCELAMENTO DE DÍVIDA PREVIDENCIÁRIA - DEMONSTRATIVO DE RECOLHIMENTO (RGPS)",
                  "Parcelamento de Dívida Previdenciária - Demonstrativo de Recolhimento (RGPS)"),
            bloco("QUADRO9_C2_012_2016.XML", "CdsBlocoC2", BlocoTipo::Pagamentos, "", true, "", "", ""),
        }};
    return spec;
}

// Returns the first block of that kind, or -1 when the spec has none.
int QuadroContribuicoesSpec::indice(BlocoTipo tipo) const
{
    for (int i = 0; i < blocos.size(); ++i)
        if (blocos[i].tipo == tipo)
            return i;
    return -1;
}

// Thirteen rows: the twelve months and the 13th salary. criarPadrao adds one monthly row for each
// entry.
const QStringList& QuadroContribuicoes::meses()
{
    static const QStringList m = {"Janeiro", "Fevereiro", QStringLiteral("Março"), "Abril", "Maio", "Junho", "Julho",
                                  "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro", QStringLiteral("13º Salário")};
    return m;
}

// definirCampos indexes m_ds, so each dataset is pushed before its fields are defined.
// montarRelatorio runs last because it reaches the pipelines by block index.
QuadroContribuicoes::QuadroContribuicoes(sql::Backend& db, const QuadroContribuicoesSpec& spec,
                                         DemonstrativeServices services)
    : m_db(db), m_spec(spec), m_services(std::move(services))
{
    for (int i = 0; i < spec.blocos.size(); ++i) {
        m_ds.push_back(std::make_unique<ClientDataSet>(spec.blocos[i].dataset));
        definirCampos(i);
        m_pipelines.push_back(std::make_unique<report::ClientDataSetPipeline>(*m_ds.back(), spec.blocos[i].dataset));
    }
    montarRelatorio();
}

QuadroContribuicoes::~QuadroContribuicoes() = default;

QString QuadroContribuicoes::caminho(int i) const
{
    return m_services.folder(QStringLiteral("D")) + m_spec.blocos[i].arquivo;
}

// Every code other than 'S', 'D' and 'I', meaning the 'C' amounts, becomes a decimal of 18 digits
// with kCurrencyScale places.
void QuadroContribuicoes::definirCampos(int i)
{
    const BlocoContribuicao& b = m_spec.blocos[i];
    ClientDataSet& ds = *m_ds[size_t(i)];
    const QList<Campo> list = b.tipo == BlocoTipo::Mensal ? camposMensais(b.devida) : campos(b.tipo);
    for (const Campo& c : list) {
        const QString name = QString::fromLatin1(c.nome);
        switch (c.tipo) {
        case 'S': ds.addField(name, FieldKind::String, c.tamanho); break;
        case 'D': ds.addField(name, FieldKind::Date); break;
        case 'I': ds.addField(name, FieldKind::Integer); break;
        default: ds.addDecimalField(name, 18, kCurrencyScale); break;
        }
    }
}

// Replaces the dataset with an empty one. Monthly blocks get the 13 rows with only MES filled, and
// every other kind gets one blank row. The result is written at once, so carregar finds the file
// afterwards.
void QuadroContribuicoes::criarPadrao(int i)
{
    const BlocoContribuicao& b = m_spec.blocos[i];
    ClientDataSet& ds = *m_ds[size_t(i)];
    ds.close();
    ds.createDataSet();
    if (b.tipo == BlocoTipo::Mensal) {
        for (const QString& mes : meses()) {
            ds.append();
            ds.fieldByName(QStringLiteral("MES")).setAsString(mes);
            ds.post();
        }
    } else {
        ds.append();
        ds.post();
    }
    // The agreements and their payments are stored also when empty.
    const bool vazio = b.tipo == BlocoTipo::Parcelamentos || b.tipo == BlocoTipo::Pagamentos;
    m_services.save(ds, caminho(i), vazio);
}

// The first pass writes defaults for missing files only. The second pass turns the filter off
// before each close and load so a loaded dataset is not filtered, and creates an empty dataset
// when the load leaves none open. The followed agreement becomes the first one, or none.
void QuadroContribuicoes::carregar()
{
    for (int i = 0; i < int(m_ds.size()); ++i)
        if (!m_services.exists(caminho(i)))
            criarPadrao(i);
    for (int i = 0; i < int(m_ds.size()); ++i) {
        ClientDataSet& ds = *m_ds[size_t(i)];
        ds.setFiltered(false);
        ds.close();
        m_services.load(ds, caminho(i));
        if (!ds.isActive())
            ds.createDataSet();
    }
    if (m_spec.indice(BlocoTipo::Parcelamentos) >= 0) {
        ClientDataSet& d = bloco(BlocoTipo::Parcelamentos);
        d.first();
        seguirParcelamento(d.isEmpty() ? QString() : d.fieldByName(QStringLiteral("ID")).asString());
    }
}

// checkBrowseMode posts any row still being edited before saving. Returns the error text of a
// failed save, or an empty string on success. In both cases the payment filter is set back to the
// followed agreement.
QString QuadroContribuicoes::confirmar()
{
    try {
        for (auto& ds : m_ds)
            ds->checkBrowseMode();
        // The payments are stored whole, not only the current agreement's.
        const int pagamentos = m_spec.indice(BlocoTipo::Pagamentos);
        const QString seguido = m_filtroId;
        if (pagamentos >= 0)
            bloco(pagamentos).setFiltered(false);
        m_services.inOneTransaction([this] {
            for (int i = 0; i < int(m_ds.size()); ++i)
                m_services.save(*m_ds[size_t(i)], caminho(i), m_spec.blocos[i].vazioAoConfirmar);
        });
        if (pagamentos >= 0)
            seguirParcelamento(seguido);
    } catch (const std::exception& e) {
        if (m_spec.indice(BlocoTipo::Pagamentos) >= 0)
            seguirParcelamento(m_filtroId);
        return QString::fromUtf8(e.what());
    }
    return {};
}

// Returns the names of files that existed but could not be removed. carregar then recreates
// defaults for the removed files, so every block is open again afterwards.
QStringList QuadroContribuicoes::excluir()
{
    QStringList falhas;
    for (int i = 0; i < int(m_ds.size()); ++i)
        if (m_services.exists(caminho(i)) && !m_services.remove(caminho(i)))
            falhas << m_spec.blocos[i].arquivo;
    carregar();
    return falhas;
}

bool QuadroContribuicoes::teclaNumerica(QChar c)
{
    // Accepts ASCII digits, the comma and backspace (0x08); any other character is refused.
    return c.isDigit() && c.unicode() < 128 ? true : c == QLatin1Char(',') || c == QChar(0x08);
}

bool QuadroContribuicoes::teclaValor(QChar c)
{
    // The thousands point of "1.234,56" as well.
    return teclaNumerica(c) || c == QLatin1Char('.');
}

// A field without a caption keeps its own name, so rotulo(Mensal, "DEVIDA") gives "Devida" and
// rotulo(Cobertura, "X") gives "X".
QString QuadroContribuicoes::rotulo(BlocoTipo tipo, const QString& campo)
{
    auto find = [&campo](const auto& table) {
        for (const Rotulo& r : table)
            if (campo == QLatin1String(r.campo))
                return QString::fromUtf8(r.rotulo);
        return campo;
    };
    switch (tipo) {
    case BlocoTipo::Principal: return find(kRotulosPrincipal);
    case BlocoTipo::Mensal: return find(kRotulosMensais);
    case BlocoTipo::Parcelamentos: return find(kRotulosParcelamento);
    case BlocoTipo::Pagamentos: return find(kRotulosPagamento);
    case BlocoTipo::Cobertura: return find(kRotulosCobertura);
    }
    return campo;
}

// valor is cleared first, so blank input leaves a null value and returns true. A false return
// means mensagem was set.
bool QuadroContribuicoes::converter(ClientDataSet& ds, const QString& campo, const QString& texto, QVariant* valor,
                                    QString* mensagem) const
{
    const FieldDef& def = ds.fieldByName(campo).def();
    QString t = texto.trimmed();
    *valor = QVariant();
    auto invalid = [&] {
        *mensagem = QStringLiteral("Valor inválido: \"%1\"").arg(texto.trimmed());
        return false;
    };
    switch (def.kind) {
    case FieldKind::Date: {
        QString digits = t;
        digits.remove(QLatin1Char('/')).remove(QLatin1Char(' ')).remove(QLatin1Char('_'));
        // A mask left blank, such as "__/__/____", has nothing after stripping '/', ' ' and '_',
        // and means no date.
        if (digits.isEmpty())
            return true;
        // Only the exact dd/MM/yyyy form is read, and an impossible day such as "31/02/2021" is
        // refused.
        const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid())
            return invalid();
        *valor = d;
        return true;
    }
    case FieldKind::Integer:
        if (t.isEmpty())
            return true;
        // Digits only: "01" is 1, a comma or anything else is refused.
        if (!digitsOnly(t) || t.size() > 9)
            return invalid();
        *valor = t.toInt();
        return true;
    case FieldKind::Decimal: {
        if (t.isEmpty())
            return true;
        // As the works register takes amounts: "1.234,56", "1.234" and
        // "1234,56", with as many decimals as the field keeps; one more is
        // refused, never rounded away.
        Decimal d;
        if (!typedAmount(t, def, &d)) {
            // Named as the window labels it.
            QString nome = campo;
            // Finds the block that owns ds so the message can use the window's caption for the
            // field.
            for (size_t i = 0; i < m_ds.size(); ++i)
                if (m_ds[i].get() == &ds)
                    nome = rotulo(m_spec.blocos[int(i)].tipo, campo);
            *mensagem = invalidAmountMessage(nome, t);
            return false;
        }
        *valor = QVariant::fromValue(d.rounded(def.scale));
        return true;
    }
    default:
        *valor = t.isEmpty() ? QVariant() : QVariant(texto);
        return true;
    }
}

QString QuadroContribuicoes::incluirParcelamento(const QMap<QString, QString>& textos)
{
    ClientDataSet& d = bloco(BlocoTipo::Parcelamentos);
    const QString id = textos.value(QStringLiteral("ID")).trimmed();
    // An ID such as "0" or "000" counts as missing.
    if (id.isEmpty() || (digitsOnly(id) && id.toLongLong() == 0))
        return QStringLiteral("Digite um código único para o registro");
    QVariant idValue;
    QString mensagem;
    if (!converter(d, QStringLiteral("ID"), id, &idValue, &mensagem))
        return mensagem;
    // Codes compare as numbers: "01" is the agreement 1.
    for (d.first(); !d.eof(); d.next())
        if (!d.fieldByName(QStringLiteral("ID")).isNull() && d.fieldByName(QStringLiteral("ID")).asInteger() == idValue.toInt())
            return QStringLiteral("Código já existe! Digite um código único para o registro");
    // Every box converts before the row is appended.
    QMap<QString, QVariant> valores;
    for (auto it = textos.begin(); it != textos.end(); ++it) {
        QVariant v;
        if (!converter(d, it.key(), it.value(), &v, &mensagem))
            return mensagem;
        valores.insert(it.key(), v);
    }
    d.append();
    for (auto it = valores.begin(); it != valores.end(); ++it)
        d.fieldByName(it.key()).setValue(it.value());
    // The duplicate loop left the cursor at eof, and append adds the new row after it.
    d.post();
    const int i = m_spec.indice(BlocoTipo::Parcelamentos);
    m_services.save(d, caminho(i), false);
    d.close();
    // After reloading, last() is taken as the new agreement, and that row's ID becomes the
    // followed one.
    m_services.load(d, caminho(i));
    d.last();
    seguirParcelamento(d.fieldByName(QStringLiteral("ID")).asString());
    return {};
}

void QuadroContribuicoes::removerParcelamento(int linha)
{
    ClientDataSet& d = bloco(BlocoTipo::Parcelamentos);
    ClientDataSet& d2 = bloco(BlocoTipo::Pagamentos);
    if (linha < 0 || linha >= d.recordCount())
        return;
    // linha is 0-based and RecNo is 1-based, so the grid's first row is RecNo 1.
    d.setRecNo(linha + 1);
    seguirParcelamento(d.fieldByName(QStringLiteral("ID")).asString());
    // Following this agreement first means d2 shows only its payments, so removing the first row
    // until none remain deletes exactly those.
    while (!d2.isEmpty()) {
        d2.first();
        d2.remove();
    }
    d.remove();
    // The filter is turned off before saving so the whole payments file is written. Both saves
    // pass true, so a list left empty is still stored.
    d2.setFiltered(false);
    m_services.save(d2, caminho(m_spec.indice(BlocoTipo::Pagamentos)), true);
    m_services.save(d, caminho(m_spec.indice(BlocoTipo::Parcelamentos)), true);
    d.close();
    m_services.load(d, caminho(m_spec.indice(BlocoTipo::Parcelamentos)));
    d2.close();
    m_services.load(d2, caminho(m_spec.indice(BlocoTipo::Pagamentos)));
    d.first();
    // After the reload, the first remaining agreement is followed, or none.
    seguirParcelamento(d.isEmpty() ? QString() : d.fieldByName(QStringLiteral("ID")).asString());
}

QString QuadroContribuicoes::incluirPagamento(const QString& id, const QMap<QString, QString>& textos)
{
    // Payments need a chosen agreement; blank or "0" refuses the input.
    if (id.trimmed().isEmpty() || id.trimmed() == QLatin1String("0"))
        return QStringLiteral("Selecione o registro de parcelamento no grid acima.");
    ClientDataSet& d2 = bloco(BlocoTipo::Pagamentos);
    QMap<QString, QVariant> valores;
    QString mensagem;
    for (auto it = textos.begin(); it != textos.end(); ++it) {
        QVariant v;
        if (!converter(d2, it.key(), it.value(), &v, &mensagem))
            return mensagem;
        valores.insert(it.key(), v);
    }
    d2.append();
    // The payment is tied to the agreement by its numeric ID, so " 01 " is stored as 1.
    d2.fieldByName(QStringLiteral("ID_BLOCOD")).setAsInteger(id.trimmed().toInt());
    for (auto it = valores.begin(); it != valores.end(); ++it)
        d2.fieldByName(it.key()).setValue(it.value());
    d2.post();
    const int i = m_spec.indice(BlocoTipo::Pagamentos);
    // Unfiltered for the save, so the payments of other agreements stay in the file.
    d2.setFiltered(false);
    m_services.save(d2, caminho(i), false);
    d2.close();
    m_services.load(d2, caminho(i));
    seguirParcelamento(id);
    return {};
}

void QuadroContribuicoes::removerPagamento(const QString& id, int linha)
{
    ClientDataSet& d2 = bloco(BlocoTipo::Pagamentos);
    // Following the agreement first means linha counts rows within its payments only, not the
    // whole file.
    seguirParcelamento(id);
    if (linha < 0 || linha >= d2.recordCount())
        return;
    d2.setRecNo(linha + 1);
    d2.remove();
    const int i = m_spec.indice(BlocoTipo::Pagamentos);
    d2.setFiltered(false);
    m_services.save(d2, caminho(i), true);
    d2.close();
    m_services.load(d2, caminho(i));
    seguirParcelamento(id);
}

// Does nothing when the spec has no payments block. The filter captures the ID as a number at call
// time, so "01" and "1" follow the same agreement. A blank ID rejects every row, and text that is
// not a number follows ID_BLOCOD 0.
void QuadroContribuicoes::seguirParcelamento(const QString& id)
{
    const int i = m_spec.indice(BlocoTipo::Pagamentos);
    if (i < 0)
        return;
    m_filtroId = id.trimmed();
    ClientDataSet& d2 = bloco(i);
    const bool has = !m_filtroId.isEmpty();
    const int wanted = has ? m_filtroId.toInt() : 0;
    d2.setFilter([has, wanted](const ClientDataSet& ds) {
        const Field& f = const_cast<ClientDataSet&>(ds).fieldByName(QStringLiteral("ID_BLOCOD"));
        return has && !f.isNull() && f.asInteger() == wanted;
    });
    d2.setFiltered(true);
    d2.first();
}

// The frame texts set here are replaced by imprimir, which adds the municipality.
void QuadroContribuicoes::montarRelatorio()
{
    setUpReportFrame(Relatorio, true, {{}, m_spec.nome, m_spec.titulo, {}, {}});
    const qreal w = Relatorio.contentWidth();
    const int principal = m_spec.indice(BlocoTipo::Principal);
    if (principal >= 0) {
        // The rates of the municipal law, from the principal row.
        Relatorio.setPipeline(m_pipelines[size_t(principal)].get());
        report::Band& t = Relatorio.title();
        const struct {
            const char* label;
            const char* field;
            const char* format;
        } linhas[] = {
            {"Alíquotas de contribuição, previstas na lei municipal nº", "LEI", nullptr},
            {", de", "DTLEI", "dd/mm/yyyy"},
            {"% Servidores Ativos:", "AL_Ativos", "#,0.00;-#,0.00"},
            {"% Inativos e Pensionistas:", "AL_INATIVOS", "#,0.00;-#,0.00"},
            {"% Órgão ou Entidade (contribuição \"normal\"):", "CONTR_NORMAL", "#,0.00;-#,0.00"},
            {"% Órgão ou Entidade (contribuição adicional/compromisso especial):", "CONTR_ADICIONAL", "#,0.00;-#,0.00"},
            {"Data de repasse das contribuições à Unidade Gestora do RPPS (previsão legal):", "DTREPASSE", "dd/mm/yyyy"},
        };
        // Each line moves y down 5. DTLEI first steps back 5 to sit right of the law number, so
        // the lines fall at y 1, 1, 6, 11, 16, 21 and 26, and the title ends up 33 high.
        qreal y = 1;
        for (const auto& l : linhas) {
            // The law's date follows its number on the same line: "nº 1.100, de 12/03/2009".
            const bool dataDaLei = qstrcmp(l.field, "DTLEI") == 0;
            if (dataDaLei)
                y -= 5;
            const QRectF rotulo = dataDaLei ? QRectF(170, y, 7, 5) : QRectF(0, y, 150, 5);
            const QRectF campo = dataDaLei ? QRectF(177, y, 25, 5)
                                 : qstrcmp(l.field, "LEI") == 0 ? QRectF(150, y, 20, 5)
                                                                : QRectF(150, y, 40, 5);
            t.addLabel(QString::fromUtf8(l.label), rotulo)->setPointSize(7.5);
            report::DataField* f =
                t.addField(QString::fromLatin1(l.field), campo, l.format ? QString::fromLatin1(l.format) : QString());
            f->setPointSize(7.5);
            f->setBold(true);
            y += 5;
        }
        t.setHeight(y + 2);
    }
    // Right-aligned at the top of the title; imprimir fills in the exercise.
    report::Label* exercicio = Relatorio.title().addLabel(QString(), {w - 60, 1, 60, 5}, Qt::AlignRight);
    exercicio->setName(QStringLiteral("lblExercicio"));
    // Without a principal block the title has only this label, and 7 holds its 5 units from y 1.
    if (Relatorio.title().height() < 7)
        Relatorio.title().setHeight(7);

    const int pagamentos = m_spec.indice(BlocoTipo::Pagamentos);
    for (int i = 0; i < m_spec.blocos.size(); ++i) {
        const BlocoContribuicao& b = m_spec.blocos[i];
        // Payments print inside their agreement's subreport, and the principal row prints in the
        // title above.
        if (b.tipo == BlocoTipo::Principal || b.tipo == BlocoTipo::Pagamentos)
            continue;
        report::SubReport* sub = Relatorio.detail().addSubReport(QStringLiteral("subBloco") + b.letra);
        sub->setNewPage(true);
        report::Section& s = sub->section();
        s.setPipeline(m_pipelines[size_t(i)].get());
        addBlockTitle(s.title(), QStringLiteral("BLOCO - ") + b.letra + QStringLiteral("   ") + b.titulo, w,
                      QStringLiteral("tituloBloco") + b.letra);
        report::Label* nota = s.title().addLabel(kNota, {0, 9.5, w, 4});
        nota->setPointSize(6.5);
        s.title().setHeight(14);
        const QString prefix = QStringLiteral("tot") + b.letra;
        if (b.tipo == BlocoTipo::Mensal) {
            // The fixed widths add up to 242, and the last column takes the rest of the page
            // width.
            const QList<ReportColumn> cols = {
                {QStringLiteral("COMPETÊNCIA"), QStringLiteral("MES"), 33, Qt::AlignLeft, {}, {}},
                {QStringLiteral("VALOR"), QStringLiteral("VALOR"), 35, Qt::AlignRight, kAmountFormat,
                 QStringLiteral("BASE DE CÁLCULO")},
                {b.devida, b.devida, 35, Qt::AlignRight, kAmountFormat, {}},
                {QStringLiteral("CONTABILIZADA"), QStringLiteral("CONTABILIZADA"), 35, Qt::AlignRight, kAmountFormat, {}},
                {QStringLiteral("BENEFÍCIOS PAGOS DIRETAMENTE"), QStringLiteral("BENEF"), 35, Qt::AlignRight,
                 kAmountFormat, {}},
                {QStringLiteral("RECOLHIDA"), QStringLiteral("RECOLHIDA"), 35, Qt::AlignRight, kAmountFormat, {}},
                {QStringLiteral("DATA DO VENCIMENTO"), QStringLiteral("DATAVENC"), 34, Qt::AlignHCenter, kDateFormat, {}},
                {QStringLiteral("DATA DO REPASSE"), QStringLiteral("DATAREPASSE"), w - 242, Qt::AlignHCenter,
                 kDateFormat, {}},
            };
            addTable(s, cols);
            addTotals(s.summary(), cols, QStringLiteral("TOTAL"),
                      {QStringLiteral("VALOR"), b.devida, QStringLiteral("CONTABILIZADA"), QStringLiteral("BENEF"),
                       QStringLiteral("RECOLHIDA")},
                      prefix);
        } else if (b.tipo == BlocoTipo::Cobertura) {
            const QList<ReportColumn> cols = {
                {QStringLiteral("VALOR"), QStringLiteral("VALOR"), 50, Qt::AlignRight, kAmountFormat, {}},
                {QStringLiteral("DATA DO REPASSE"), QStringLiteral("DATAREPASSE"), 40, Qt::AlignHCenter, kDateFormat, {}},
            };
            addTable(s, cols);
            addTotals(s.summary(), cols, QStringLiteral("TOTAL"), {QStringLiteral("VALOR")}, prefix);
        } else {
            // Agreements: their data, then their payments.
            report::Label* geral = s.title().addLabel(QStringLiteral("Informações Gerais Sobre o Parcelamento"),
                                                      {0, 14, w, 5});
            geral->setBold(true);
            // Makes room for the "Informações Gerais" heading placed at y 14 below the note.
            s.title().setHeight(19);
            report::Band& det = s.detail();
            const struct {
                const char* label;
                const char* field;
                const char* format;
                qreal x, y;
            } itens[] = {
                {"Termo de Parcelamento Nº", "TERMO", nullptr, 0, 1},
                {", de", "DATATERMO", "dd/mm/yyyy", 90, 1},
                {"Contribuições do ente:R$", "CONTR_ENTE", "#,0.00;-#,0.00", 0, 6},
                {"Acréscimos legais:R$", "ACRESCIMOS", "#,0.00;-#,0.00", 90, 6},
                {"Número total deparcelas:", "TOTAL_PARCELAS", nullptr, 180, 6},
                {"Índice de atualização legal:", "INDICE", "#,0.00;-#,0.00", 0, 11},
                {"Origem da dívida:", "ORIGEM_DIVIDA", nullptr, 90, 11},
                {"Contribuições dos segurados:R$", "CONTR_SEGURADOS", "#,0.00;-#,0.00", 0, 16},
                {"Total confessado:R$", "TOTAL_CONFESSADO", "#,0.00;-#,0.00", 90, 16},
                {"Data de vencimento de cada parcela:", "VENC_PARCELA", "dd/mm/yyyy", 180, 16},
            };
            for (const auto& it : itens) {
                det.addLabel(QString::fromUtf8(it.label), {it.x, it.y, 48, 5})->setPointSize(7);
                report::DataField* f = det.addField(QString::fromLatin1(it.field), {it.x + 48, it.y, 40, 5},
                                                    it.format ? QString::fromLatin1(it.format) : QString());
                f->setPointSize(7);
                f->setBold(true);
            }
            // The four label rows sit at y 1 to 16 and are 5 high, so 22 holds the last.
            det.setHeight(22);
            if (pagamentos >= 0) {
                report::SubReport* pags = det.addSubReport(QStringLiteral("subPagamentos") + b.letra);
                // Each agreement's ID selects its payments by ID_BLOCOD. This only shows every
                // payment when the filter is off, as imprimir ensures.
                pags->addLink(QStringLiteral("ID"), QStringLiteral("ID_BLOCOD"));
                report::Section& p = pags->section();
                p.setPipeline(m_pipelines[size_t(pagamentos)].get());
                report::Label* disc = p.title().addLabel(QStringLiteral("Discriminação dos Pagamentos"), {0, 0, w, 5});
                disc->setBold(true);
                p.title().setHeight(5.5);
                const QList<ReportColumn> cols = {
                    {QStringLiteral("NÚMERO DE ORDEM DA PARCELA"), QStringLiteral("PARCELA"), 45, Qt::AlignHCenter, {}, {}},
                    {QStringLiteral("DATA DO REPASSE"), QStringLiteral("DATAREPASSE"), 40, Qt::AlignHCenter, kDateFormat, {}},
                    {QStringLiteral("VALOR DA PARCELA"), QStringLiteral("VALOR"), 45, Qt::AlignRight, kAmountFormat, {}},
                    {QStringLiteral("SALDO DA DÍVIDA"), QStringLiteral("SALDO"), 45, Qt::AlignRight, kAmountFormat, {}},
                };
                addTable(p, cols);
                addTotals(p.summary(), cols, QStringLiteral("TOTAL"), {QStringLiteral("VALOR"), QStringLiteral("SALDO")},
                          QStringLiteral("totPagamentos"));
            }
        }
    }
}

void QuadroContribuicoes::imprimir(QWidget* parent)
{
    // Reloads every block from its file, so the report shows the stored data and any edits not yet
    // confirmed are dropped.
    carregar();
    const Municipality m = readMunicipality(m_db);
    // Every agreement's payments reach the report, each under its agreement.
    const QString seguido = m_filtroId;
    if (m_spec.indice(BlocoTipo::Pagamentos) >= 0)
        bloco(BlocoTipo::Pagamentos).setFiltered(false);
    setFrameTexts(Relatorio, {QStringLiteral("Município de: ") + m.nome, m_spec.nome, m_spec.titulo, {}, {}});
    Relatorio.label(QStringLiteral("lblExercicio"))->setCaption(QStringLiteral("Exercício de: ") + m.exercicio);
    ReportPresenter::instance().present(Relatorio, parent);
    seguirParcelamento(seguido);
}

} // namespace qolt::demonstratives
