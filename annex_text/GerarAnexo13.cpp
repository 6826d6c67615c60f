#include "annex_text/GerarAnexo13.h"

#include "annex_text/AnnexFileWriter.h"
#include "platform/system/Clock.h"
#include "annex_text/TextFormatters.h"
#include "annex_text/layout/Anexo13Layout.h"
#include "annex_text/layout/ColumnTable.h"
#include "annex_text/layout/RecordWriter.h"
#include "platform/dataset/FieldValue.h"
#include "platform/money/Decimal.h"
#include "platform/text/CheckDigits.h"
#include "platform/sql/SqlBackend.h"
#include "platform/sql/Transaction.h"

#include <QDateTime>

#include <algorithm>

namespace qolt {

namespace {

// A contract whose receipt number of the bidding annex is blank is a problem
// only when its validity starts after this day.
const QDate kReceiptRequiredAfter(2016, 8, 7);

// The addendum's description keeps its first characters, then fills its field.
constexpr int kObjetoAte = 145;

const QString kTabContratos = QStringLiteral("CONTRATOS");
const QString kFornecedor = QStringLiteral("Fornecedor");
const QString kAditamento = QStringLiteral("CONTRATOSADITAMENTO");

// A contract's columns, then those of one of its addenda (NULL when it has none).
constexpr layout::ColumnTable<16> kContratos{{{
    {"DOCUMENTO", "B.INSMF"},
    {"TIPODOC", "B.CODTIP"},
    {"PROCESSO", "A.NPROLI"},
    {"ANEXO38", "A.LICITACAO_VUK"},
    {"CONTRATO", "A.CODIGO"},
    {"VALOR", "A.VALCON"},
    {"DATA_INICIO", "A.VIGENI"},
    {"DATA_FIM", "A.VIGENF"},
    {"DATA_ASS", "A.DTASSI"},
    {"DATA_PUB", "A.DTPUBL"},
    {"ADITIVO_CONTRATO", "D.CONTRATO"},
    {"ADITIVO", "D.TERMO"},
    {"ADITIVO_OBJETO", "D.DESCRICAO"},
    {"ADITIVO_VALOR", "D.VALOR"},
    {"ADITIVO_INICIO", "D.DTLAN"},
    {"ADITIVO_FIM", "D.DATAENCERRAMENTO"},
}}};
consteval int cc(std::string_view name) { return kContratos.index(name); }

// Addenda of one contract in the order of their term, NULL first.
bool termoAntes(const QVariantList& a, const QVariantList& b)
{
    const QVariant& x = a[cc("ADITIVO")];
    const QVariant& y = b[cc("ADITIVO")];
    if (x.isNull() || y.isNull())
        return x.isNull() && !y.isNull();
    return QVariant::compare(x, y) == QPartialOrdering::Less;
}

bool blankDate(const QVariant& value)
{
    return textoData(value).trimmed().isEmpty();
}

} // namespace

QString tipoPessoa(const QString& codtip, const QString& otherwise)
{
    const QString t = trimControl(codtip);
    if (t == QLatin1String("01"))
        return QStringLiteral("1");
    if (t == QLatin1String("02"))
        return QStringLiteral("0");
    return otherwise;
}

QString textoData(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    switch (value.userType()) {
    case QMetaType::QDate:
        return layout::dateText(value.toDate());
    case QMetaType::QDateTime:
        return layout::dateText(value.toDateTime().date());
    default:
        return value.toString();
    }
}

QString textoCampo(const QVariant& value)
{
    // A text column, nearly every call, is the variant's own string, shared.
    if (value.userType() == QMetaType::QString)
        return *static_cast<const QString*>(value.constData());
    return value.isNull() ? QString() : value.toString();
}

Decimal valorCampo(const QVariant& value, int decimals)
{
    if (value.isNull())
        return Decimal();
    if (value.userType() == qMetaTypeId<Decimal>())
        return value.value<Decimal>();
    // Never through the variant's text: a double's text may be in exponent
    // notation ("1.5e+07"), which no amount parser reads.
    if (value.userType() == QMetaType::Double || value.userType() == QMetaType::Float)
        return fieldvalue::decimalFromDouble(value.toDouble()).rounded(decimals);
    return Decimal::parse(value.toString());
}

QDate dataDe(const QVariant& value)
{
    // A date column, nearly every call, holds the date itself.
    if (value.userType() == QMetaType::QDate)
        return *static_cast<const QDate*>(value.constData());
    if (value.isNull() || !value.isValid())
        return QDate();
    switch (value.userType()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    default:
        return QDate::fromString(value.toString().trimmed(), QStringLiteral("dd/MM/yyyy"));
    }
}

namespace anexo13 {

Statements readStatements(const RunFields& fields, const RunFilter& filter)
{
    QString m1, m2;
    RunFields::monthsOf(fields.bim, m1, m2);
    // Contracts signed in the bimester's months of the exercise, with their addenda.
    Statements s;
    QString where = QStringLiteral("WHERE EXTRACT(MONTH FROM A.DTASSI) IN (?, ?) AND EXTRACT(YEAR FROM A.DTASSI) = ? ");
    s.contratosParams = {m1.toInt(), m2.toInt(), fields.ANO.toInt()};
    filter.entityPart(QStringLiteral("A")).appendTo(where, s.contratosParams);
    s.contratos = QStringLiteral("SELECT ") + kContratos.selectList()
        + QStringLiteral(" FROM CONTRATOS A LEFT JOIN DESFOR B ON B.CODIF = A.CODIF "
                         "LEFT JOIN CONTRATOSADITAMENTO D ON D.CONTRATO = A.CODIGO ")
        + where + QStringLiteral("ORDER BY A.CODIGO");
    s.contagem = QStringLiteral("SELECT COUNT(*) AS CONTRATOS FROM CONTRATOS A ") + where;
    return s;
}

} // namespace anexo13

void GerarAnexo13(RunContext& ctx)
{
    namespace a13 = layout::anexo13;
    AnnexFileWriter& w = ctx.writer;
    const RunFields& f = ctx.fields;

    ctx.progress.setRecordsMaximum(0);
    const QString nome = QStringLiteral("A13_") + f.ANO + f.bim;
    AnnexFileScope file(w, nome);
    // Every statement of the file reads in one transaction.
    sql::Transaction transaction(ctx.db, sql::TransactionMode::ReadOnly);

    const anexo13::Statements statements = anexo13::readStatements(f, ctx.filter);
    {
        // One step for the header, one per contract and one for the trailer.
        auto n = ctx.db.select(statements.contagem, statements.contratosParams);
        ctx.progress.setRecordsMaximum((n->next() ? n->value(0).toInt() : 0) + 2);
    }
    // The contracts are written as they are read, never held all at once.
    auto c = ctx.db.select(statements.contratos, statements.contratosParams);
    kContratos.check(*c);
    const auto readRow = [&c] {
        QVariantList row;
        row.reserve(qsizetype(kContratos.columns.size()));
        for (std::size_t i = 0; i < kContratos.columns.size(); ++i)
            row << c->value(int(i));
        return row;
    };

    const Clock& clock = Clock::instance();
    layout::RecordWriter header(w, a13::header());
    header.set("ARQUIVO", nome)
        .set("ANO", f.ANO)
        .set("BIM", f.bim)
        .set("TIPOARQUIVO", f.tipo)
        .set("DATA", clock.dateText())
        .set("HORA", clock.timeText())
        .set("CODORGAO", f.codorgao)
        .set("NOMEORGAO", f.nomeorgao.left(a13::header().width("NOMEORGAO")))
        .set("DESENVOLVEDORA", f.desenvolvedora);
    header.write();
    ctx.progress.stepRecord();
    ctx.progress.processEvents();

    layout::RecordWriter r3(w, a13::contrato());
    layout::RecordWriter r4(w, a13::aditivo());
    const QString reg3 = QStringLiteral("3");
    const QString reg4 = QStringLiteral("4");
    // One contract's rows (one per addendum) are gathered, then written.
    QList<QVariantList> grupo;
    bool more = c->next();
    while (more) {
        grupo.clear();
        grupo << readRow();
        const QVariant codigo = grupo.first()[cc("CONTRATO")];
        while ((more = c->next()) && !codigo.isNull() && c->value(cc("CONTRATO")) == codigo)
            grupo << readRow();
        const QVariantList& k = grupo.first();
        const QString documento = textoCampo(k[cc("DOCUMENTO")]);
        const QString tipo = tipoPessoa(textoCampo(k[cc("TIPODOC")]));
        const QString processo = textoCampo(k[cc("PROCESSO")]);
        const QString anexo38 = textoCampo(k[cc("ANEXO38")]);
        const QVariant inicio = k[cc("DATA_INICIO")];

        if (r3.formatted("PROCESSO", processo).trimmed().isEmpty())
            w.logErro(reg3, CampoVazio, QStringLiteral("PROCESSO"), kTabContratos);
        if (documento.trimmed().isEmpty())
            w.logErro(reg3, CampoVazio, QStringLiteral("DOCUMENTO"), kFornecedor);
        // A blank document is already logged as empty; the validators take a
        // text without digits as valid, so it is not logged twice. The digits
        // are checked as the record writes them.
        if (tipo == QLatin1String("0") && !isValidCpf(PEGANUMERO(documento)))
            w.logErro(reg3, InformacaoInvalida, QStringLiteral("CPF"), kFornecedor);
        if (tipo == QLatin1String("1") && !isValidCnpj(PEGANUMERO(documento)))
            w.logErro(reg3, InformacaoInvalida, QStringLiteral("CNPJ"), kFornecedor);
        r3.set("CONTRATO", textoCampo(k[cc("CONTRATO")])).set("VALOR", valorCampo(k[cc("VALOR")]));
        if (blankDate(inicio))
            w.logErro(reg3, CampoVazio, QStringLiteral("INICIO DA VIGENCIA"), kTabContratos);
        if (blankDate(k[cc("DATA_FIM")]))
            w.logErro(reg3, CampoVazio, QStringLiteral("FINAL DA VIGENCIA"), kTabContratos);
        if (blankDate(k[cc("DATA_ASS")]))
            w.logErro(reg3, CampoVazio, QStringLiteral("DATA DA ASSINATURA"), kTabContratos);
        if (blankDate(k[cc("DATA_PUB")]))
            w.logErro(reg3, CampoVazio, QStringLiteral("DATA DE PUBLICACAO"), kTabContratos);
        // Without a readable start of validity there is nothing to compare: the
        // empty start is logged above and the receipt is not checked.
        const QDate inicioData = dataDe(inicio);
        if (anexo38.trimmed().isEmpty() && inicioData.isValid() && inicioData > kReceiptRequiredAfter)
            w.logErro(reg3, CampoVazio, QStringLiteral("Nº RECIBO ANEXO 38"), kTabContratos);

        r3.set("ANO", f.ANO)
            .set("BIM", f.bim)
            .set("ANEXO38", anexo38)
            .set("PROCESSO", processo)
            .setDate("DATA_INICIO", inicio)
            .setDate("DATA_FIM", k[cc("DATA_FIM")])
            .setDate("DATA_ASS", k[cc("DATA_ASS")])
            .setDate("DATA_PUB", k[cc("DATA_PUB")])
            .set("TIPODOC", tipo)
            .set("DOCUMENTO", documento);
        r3.write();

        std::stable_sort(grupo.begin(), grupo.end(), termoAntes);
        for (const QVariantList& a : grupo) {
            if (a[cc("ADITIVO_CONTRATO")].isNull())
                continue;  // the contract has no addendum
            const QVariant& ini = a[cc("ADITIVO_INICIO")];
            const QVariant& fin = a[cc("ADITIVO_FIM")];
            r4.set("VALOR", valorCampo(a[cc("ADITIVO_VALOR")]));
            if (blankDate(ini))
                w.logErro(reg4, CampoVazio, QStringLiteral("DATA INICIAL"), kAditamento);
            if (blankDate(fin))
                w.logErro(reg4, CampoVazio, QStringLiteral("DATA FINAL"), kAditamento);
            // The addendum's process is its contract's; its signature and
            // publication dates are its launch date.
            r4.set("ANO", f.ANO)
                .set("BIM", f.bim)
                .set("PROCESSO", textoCampo(a[cc("PROCESSO")]))
                .set("CONTRATO", textoCampo(a[cc("ADITIVO_CONTRATO")]))
                .set("ADITIVO", textoCampo(a[cc("ADITIVO")]))
                .set("OBJETO", textoCampo(a[cc("ADITIVO_OBJETO")]).left(kObjetoAte))
                .setDate("INICIO", ini)
                .setDate("FIM", fin)
                .setDate("ASSINATURA", ini)
                .setDate("PUBL", ini);
            r4.write();
        }
        ctx.progress.stepRecord();
        ctx.progress.processEvents();
    }
    transaction.commit();

    layout::RecordWriter trailer(w, a13::trailer());
    trailer.write();
    ctx.progress.stepRecord();
    file.close();
}

} // namespace qolt
