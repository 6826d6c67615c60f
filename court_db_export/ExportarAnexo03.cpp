#include "court_db_export/ExportarAnexo03.h"

#include "court_db_export/CourtCodeList.h"
#include "court_db_export/CourtWriter.h"
#include "platform/dialogs/DialogService.h"
#include "platform/money/Decimal.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <optional>

namespace qolt::courtdb {

const QList<Anexo03Line>& campoAnexo03()
{
    static const QList<Anexo03Line> map = {
        {"1", 1},     {"11", 2},    {"116", 3},   {"117", 5},   {"118", 4},   {"119", 6},   {"1191", 7},
        {"12", 8},    {"13", 9},    {"14", 10},   {"15", 11},   {"16", 12},   {"17", 13},   {"1706", 14},
        {"1707", 15}, {"1708", 16}, {"1709", 17}, {"1710", 18}, {"1711", 19}, {"1712", 20}, {"1713", 21},
        {"18", 22},   {"2", 30},    {"22", 34},   {"24", 37},   {"25", 38},   {"3", 45},
    };
    return map;
}

std::optional<int> anexo03LineOf(const QString& campo)
{
    const QString code = campo.trimmed();
    for (const Anexo03Line& l : campoAnexo03())
        if (code == QLatin1String(l.campo))
            return l.seq;
    return std::nullopt;
}

QString anexo03ReplaceQuestion(int bimester)
{
    return QStringLiteral("Existem valores informados do exercício anterior no Anexo 03 do Karu para o Bimestre "
                          "%1!!!\rDeseja substituir?")
        .arg(bimester, 2, 10, QLatin1Char('0'));
}

QString anexo03MissingPrintText()
{
    return QStringLiteral("Dados para Receita Corrente Líquida não encontrado. Acesse o módulo Dorvo e imprima o "
                          "Anexo 3 em tela.");
}

QString anexo03MissingTypedText()
{
    return QStringLiteral("Dados para Receita Corrente Líquida não encontrado. Acesse o módulo Dorvo e digite os "
                          "dados do Anexo 3");
}

namespace {

const QString kMovement = QStringLiteral("tabanexo03movimento");

// One pass of an export: the month (or forecast) it writes and the datapacket
// column that gives the values.
struct Pass {
    QString anomes;
    QString valueColumn;
};

struct Anexo03Source {
    QString fileName;
    QString missingText;
    QList<Pass> passes;
    // Whether the rows belong to the run's bimester (the printed report of the
    // exercise) or to their month alone (the previous exercise, one set of rows
    // per month whatever bimester exported it).
    bool perBimester = true;
};

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The rows an export may replace: those whose anomes is one of its passes', of
// its bimreferencia when it writes per bimester. Keyed by anomes (trimmed), then
// by the field code as the court database stores it; the value is the anomes
// as stored, for the update.
using ExistingRows = QHash<QString, QHash<QString, QString>>;

ExistingRows existingRows(CourtExportFrame& frame, const QString& bimRef, const Anexo03Source& source)
{
    QSet<QString> wanted;
    for (const Pass& p : source.passes)
        wanted.insert(p.anomes);
    const CourtRows rows =
        source.perBimester
            ? frame.selectRows(QStringLiteral("SELECT campo, anomes FROM tabanexo03movimento WHERE bimreferencia = ?"),
                               {bimRef})
            : frame.selectRows(QStringLiteral("SELECT campo, anomes FROM tabanexo03movimento"));
    ExistingRows out;
    const int campoCol = rows.indexOf(QStringLiteral("campo"));
    const int anomesCol = rows.indexOf(QStringLiteral("anomes"));
    for (int r = 0; r < rows.size(); ++r) {
        const QString anomes = rows.value(r, anomesCol).toString().trimmed();
        if (!wanted.contains(anomes))
            continue;
        out[anomes].insert(rows.value(r, campoCol).toString(), rows.value(r, anomesCol).toString());
    }
    return out;
}

// The court's fields of the annex, each code as its list holds it (no field
// has a NULL code; one would be written as an empty code, as ever).
CourtCodeList exportedFields(CourtExportFrame& frame)
{
    const CourtRows rows = frame.selectRows(
        QStringLiteral("SELECT campo FROM tabanexo03campos WHERE ESFERA <> 'E' ORDER BY CAMPO ASC"));
    QStringList fields;
    for (int r = 0; r < rows.size(); ++r)
        fields << rows.value(r, 0).toString();
    return CourtCodeList(fields);
}

// The anomes, as stored, of the pass's row of `field`: the row that holds the
// code, else the one that holds a former form of it; nothing when the pass has
// no row of the field.
std::optional<QString> storedRow(const QHash<QString, QString>& rowsOfPass, const CourtCode& field)
{
    auto found = rowsOfPass.constFind(field.code());
    for (qsizetype i = 0; found == rowsOfPass.constEnd() && i < field.formerForms().size(); ++i)
        found = rowsOfPass.constFind(field.formerForms().at(i));
    if (found == rowsOfPass.constEnd())
        return std::nullopt;
    return *found;
}

bool exportAnexo03(const ExportRun& run, const Anexo03Source& source)
{
    CourtExportFrame frame(run, QStringLiteral("03"));
    ClientDataSet packet(source.fileName);
    if (!frame.tryLoadDatapacket(packet, {source.fileName, QStringLiteral("SEQ")})) {
        DialogService::instance().inform(QStringLiteral("AVISO"), source.missingText, DialogIcon::Error);
        return false;
    }

    frame.openCourtDatabase();
    const QString bimRef = frame.bimReferencia();
    const ExistingRows existing = existingRows(frame, bimRef, source);
    if (!existing.isEmpty() && !frame.askReplace(anexo03ReplaceQuestion(run.bimester)))
        return false;

    frame.showWaitWindow();
    const CourtCodeList fields = exportedFields(frame);
    // Without the field list the passes would write nothing and the run would
    // report an export that did not happen.
    if (fields.isEmpty())
        throw emptyFieldListError(QStringLiteral("tabanexo03campos"), frame.annex());

    // The line of each field, looked up once; the passes read its columns.
    QList<std::optional<int>> lines;
    for (const CourtCode& field : fields.codes())
        lines << anexo03LineOf(field.code());

    const QString campo = QStringLiteral("campo");
    const QString anomes = QStringLiteral("anomes");
    const QString bimreferencia = QStringLiteral("bimreferencia");
    const QString valor = QStringLiteral("valor");
    frame.write([&](CourtWriter& court) {
        for (const Pass& pass : source.passes) {
            const QHash<QString, QString> rowsOfPass = existing.value(pass.anomes);
            for (qsizetype i = 0; i < fields.size(); ++i) {
                const CourtCode& field = fields.codes().at(i);
                Decimal amount;
                if (lines.at(i) && packet.findKey({*lines.at(i)}))
                    amount = amountOrZero(packet.fieldByName(pass.valueColumn));
                const Readable v{QVariant::fromValue(amount)};
                const std::optional<QString> stored = storedRow(rowsOfPass, field);
                if (stored) {
                    // Every row of a previous year's month is the month's, whichever bimester stored it.
                    QList<ColumnValue> keys{{campo, field}, {anomes, AsHeld{*stored}}};
                    if (source.perBimester)
                        keys << ColumnValue(bimreferencia, Readable{bimRef});
                    court.update(kMovement, {{valor, v}}, keys);
                } else if (!source.perBimester) {
                    court.insert(kMovement, {{campo, field}, {anomes, Readable{pass.anomes}}, {valor, v}});
                } else {
                    court.insert(kMovement, {{campo, field}, {bimreferencia, Readable{bimRef}},
                                             {anomes, Readable{pass.anomes}}, {valor, v}});
                }
            }
        }
    });
    frame.finish();
    return true;
}

} // namespace

bool ExportarRCL(const ExportRun& run)
{
    Anexo03Source source{QStringLiteral("RREO_ANEXO03_PRINT.XML"), anexo03MissingPrintText(), {}};
    for (int month = 1; month <= 12; ++month)
        source.passes << Pass{twoDigits(month) + run.ano, QStringLiteral("VALOR%1").arg(12 + month)};
    source.passes << Pass{QStringLiteral("PA") + twoDigits(run.bimester), QStringLiteral("PREV_ATUAL")};
    return exportAnexo03(run, source);
}

bool ExportarRCLAnterior(const ExportRun& run)
{
    bool isYear = false;
    const int year = run.ano.trimmed().toInt(&isYear);
    if (!isYear)
        throw CourtDbError(QStringLiteral("Exercício inválido: \"%1\".").arg(run.ano));
    const QString previous = QString::number(year - 1);
    Anexo03Source source{QStringLiteral("RREO_ANEXO03_DADOS.XML"), anexo03MissingTypedText(), {}, false};
    for (int month = 1; month <= 12; ++month)
        source.passes << Pass{twoDigits(month) + previous, QStringLiteral("VALOR") + twoDigits(month)};
    return exportAnexo03(run, source);
}

bool EscolherRCL(const ExportRun& run)
{
    MessageRequest request;
    request.caption = QStringLiteral("Escolha uma das opções para o Exportação");
    request.text = QStringLiteral("RCL - Relatório Impresso ou RCL Digitada de Exercício Anterior...");
    request.icon = DialogIcon::Question;
    request.buttons = Yes | No;
    request.defaultButton = Yes;
    request.buttonTexts = {{Yes, QStringLiteral("RCL - Relatório Impresso")},
                           {No, QStringLiteral("RCL - Exerc. Ant. Digitada na Dorvo")}};
    // Closing the question exports nothing.
    request.closingChoosesNothing = true;
    switch (DialogService::instance().message(request)) {
    case Yes: return ExportarRCL(run);
    case No: return ExportarRCLAnterior(run);
    default:
        if (run.leftByUser)
            run.leftByUser();
        return false;
    }
}

} // namespace qolt::courtdb
