#include "annex_text/GerarAnexo13.h"

#include "annex_text/AnnexFileWriter.h"
#include "annex_text/Clock.h"
#include "annex_text/TextFormatters.h"
#include "app/controls/EChkCNPJ.h"
#include "app/controls/EChkCPF.h"
#include "platform/dataset/FieldValue.h"
#include "platform/money/Decimal.h"
#include "platform/sql/SqlBackend.h"

#include <QDateTime>

namespace qolt {

namespace {

// A contract whose receipt number of the bidding annex is blank is a problem
// only when its validity starts after this day.
const QDate kReceiptRequiredAfter(2016, 8, 7);

const QString kContratos = QStringLiteral("CONTRATOS");
const QString kFornecedor = QStringLiteral("Fornecedor");
const QString kAditamento = QStringLiteral("CONTRATOSADITAMENTO");

// The supplier document without ".", "-" and "/": blanks on the left up to 14
// characters; a longer one is written as it is.
QString documentoField(const QString& documento)
{
    QString digits = documento;
    digits.remove(QLatin1Char('.')).remove(QLatin1Char('-')).remove(QLatin1Char('/'));
    return digits.length() < 14 ? TamStringEsquerda(digits, 14) : digits;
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
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return value.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    default:
        return value.toString();
    }
}

QString textoCampo(const QVariant& value)
{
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

void GerarAnexo13(RunContext& ctx)
{
    AnnexFileWriter& w = ctx.writer;
    const RunFields& f = ctx.fields;
    TEvCheckCPF vcpf;
    TEvCheckCNPJ vCGC;

    ctx.progress.setRecordsMaximum(0);
    const QString nome = QStringLiteral("A13_") + f.ANO + f.bim;
    w.CRIAR_ARQ(nome);
    w.setSeqlinha(1);
    QString m1, m2;
    RunFields::monthsOf(f.bim, m1, m2);

    // Contracts signed in the bimester's months of the exercise.
    QString sql = QStringLiteral(
        "SELECT B.INSMF AS DOCUMENTO, B.CODTIP AS TIPODOC, A.NPROLI AS PROCESSO, A.LICITACAO_VUK AS ANEXO38, "
        "A.CODIGO AS CONTRATO, A.VALCON AS VALOR, A.VIGENI AS DATA_INICIO, A.VIGENF AS DATA_FIM, "
        "A.DTASSI AS DATA_ASS, A.DTPUBL AS DATA_PUB "
        "FROM CONTRATOS A LEFT JOIN DESFOR B ON B.CODIF = A.CODIF "
        "WHERE EXTRACT(MONTH FROM A.DTASSI) IN (?, ?) AND EXTRACT(YEAR FROM A.DTASSI) = ? ");
    QVariantList params{m1.toInt(), m2.toInt(), f.ANO.toInt()};
    ctx.filter.entityPart(QStringLiteral("A")).appendTo(sql, params);
    sql += QStringLiteral("ORDER BY A.CODIGO");

    struct Contrato {
        QVariantList v;
    };
    QList<Contrato> contratos;
    {
        auto c = ctx.db.select(sql, params);
        while (c->next()) {
            Contrato k;
            for (int i = 0; i < 10; ++i)
                k.v << c->value(i);
            contratos << k;
        }
    }
    // One step for the header, one per contract and one for the trailer.
    ctx.progress.setRecordsMaximum(int(contratos.size()) + 2);

    // Header.
    const Clock& clock = Clock::instance();
    w.writeLine(QStringLiteral("0") + nome + f.ANO + f.bim + f.tipo + clock.dateText() + clock.timeText()
                + f.codorgao + TamString(f.nomeorgao.left(100), 100) + Vazio(2)
                + TamString(f.desenvolvedora, 100) + Vazio(27) + NumeroLinha(1));
    ctx.progress.stepRecord();
    ctx.progress.processEvents();

    const QString aditivosSql = QStringLiteral(
        "SELECT A.CONTRATO AS CONTRATO, Z.NPROLI AS PROCESSO, A.TERMO AS ADITIVO, A.DESCRICAO AS OBJETO, "
        "A.VALOR AS VALOR, A.DTLAN AS INICIO, A.DATAENCERRAMENTO AS FIM, A.DTLAN AS ASSINATURA, A.DTLAN AS PUBL "
        "FROM CONTRATOSADITAMENTO A INNER JOIN CONTRATOS Z ON A.CONTRATO = Z.CODIGO "
        "WHERE A.CONTRATO = ? ORDER BY A.TERMO");

    for (const Contrato& k : contratos) {
        const QString documento = textoCampo(k.v[0]);
        const QString tipo = tipoPessoa(textoCampo(k.v[1]));
        const QString processo = TamString(textoCampo(k.v[2]), 20);
        const QString anexo38 = textoCampo(k.v[3]);
        const QString contrato = textoCampo(k.v[4]);
        const QString inicio = textoData(k.v[6]);
        const QString fim = textoData(k.v[7]);
        const QString assinatura = textoData(k.v[8]);
        const QString publicacao = textoData(k.v[9]);
        const QString reg = QStringLiteral("3");

        if (processo.trimmed().isEmpty())
            w.logErro(reg, CampoVazio, QStringLiteral("PROCESSO"), kContratos);
        if (documento.trimmed().isEmpty())
            w.logErro(reg, CampoVazio, QStringLiteral("DOCUMENTO"), kFornecedor);
        // A blank document is already logged as empty; the validators take a
        // text without digits as valid, so it is not logged twice.
        if (tipo == QLatin1String("0") && !vcpf.IsValid(documento.trimmed()))
            w.logErro(reg, InformacaoInvalida, QStringLiteral("CPF"), kFornecedor);
        if (tipo == QLatin1String("1") && !vCGC.IsValid(documento.trimmed()))
            w.logErro(reg, InformacaoInvalida, QStringLiteral("CNPJ"), kFornecedor);
        const QString valor = w.tamValor(valorCampo(k.v[5]), 14, reg, QStringLiteral("VALOR"));
        if (inicio.trimmed().isEmpty())
            w.logErro(reg, CampoVazio, QStringLiteral("INICIO DA VIGENCIA"), kContratos);
        if (fim.trimmed().isEmpty())
            w.logErro(reg, CampoVazio, QStringLiteral("FINAL DA VIGENCIA"), kContratos);
        if (assinatura.trimmed().isEmpty())
            w.logErro(reg, CampoVazio, QStringLiteral("DATA DA ASSINATURA"), kContratos);
        if (publicacao.trimmed().isEmpty())
            w.logErro(reg, CampoVazio, QStringLiteral("DATA DE PUBLICACAO"), kContratos);
        // Without a readable start of validity there is nothing to compare: the
        // empty start is logged above and the receipt is not checked.
        const QDate inicioData = dataDe(k.v[6]);
        if (anexo38.trimmed().isEmpty() && inicioData.isValid() && inicioData > kReceiptRequiredAfter)
            w.logErro(reg, CampoVazio, QStringLiteral("Nº RECIBO ANEXO 38"), kContratos);

        w.writeLine(reg + f.ANO + f.bim + TamString(anexo38, 14) + processo + Vazio(11) + TamString(contrato, 30)
                    + valor + TamString(inicio, 10) + TamString(fim, 10) + TamString(assinatura, 10)
                    + TamString(publicacao, 10) + tipo + documentoField(documento) + Vazio(130)
                    + NumeroLinha(w.seqlinha()));

        auto a = ctx.db.select(aditivosSql, {k.v[4]});
        while (a->next()) {
            const QString r4 = QStringLiteral("4");
            const QString ini = textoData(a->value(5));
            const QString fin = textoData(a->value(6));
            const QString ass = textoData(a->value(7));
            const QString pub = textoData(a->value(8));
            const QString valorAditivo = w.tamValor(valorCampo(a->value(4)), 14, r4, QStringLiteral("VALOR"));
            if (ini.trimmed().isEmpty())
                w.logErro(r4, CampoVazio, QStringLiteral("DATA INICIAL"), kAditamento);
            if (fin.trimmed().isEmpty())
                w.logErro(r4, CampoVazio, QStringLiteral("DATA FINAL"), kAditamento);
            w.writeLine(r4 + f.ANO + f.bim + TamString(textoCampo(a->value(1)), 20) + Vazio(10)
                        + TamString(textoCampo(a->value(0)), 30) + Vazio(1) + TamString(textoCampo(a->value(2)), 16)
                        + TamString(textoCampo(a->value(3)).left(145), 150) + QStringLiteral("00") + valorAditivo
                        + TamString(ini, 10) + TamString(fin, 10) + TamString(ass, 10) + TamString(pub, 10)
                        + Vazio(11) + NumeroLinha(w.seqlinha()));
            ctx.progress.processEvents();
        }
        ctx.progress.stepRecord();
        ctx.progress.processEvents();
    }

    w.writeLine(QStringLiteral("9") + Vazio(280) + NumeroLinha(w.seqlinha()));
    ctx.progress.stepRecord();
    w.FECHA_ARQ();
}

} // namespace qolt
