/*
 * Gives the own rows of a register the court's codes. courtCodesOf reads a loaded court list into
 * CourtCode values. Each map function first takes a snapshot of the own rows with ownRows and then
 * writes through assign. runAutoMapping drives one button's run, from the question to the apply.
 * The snapshot comes first because assign moves the dataset's cursor with locate, which would
 * disturb a walk over the live cursor. Every change stays pending in the own dataset's cache until
 * runAutoMapping applies them all in one transaction; when any row is refused, it reloads the list
 * instead.
 */
#include "registers/CodeMapping.h"

#include "platform/dialogs/DialogService.h"
#include "registers/CourtCodeList.h"
#include "registers/EditedList.h"
#include "registers/RegisterServices.h"

#include <QHash>
#include <QSet>
#include <QWidget>
#include <algorithm>

namespace qolt::registers {

namespace {

QString digitsOf(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    return out;
}

// One own row as the walk saw it: its key and the texts the rule looks at.
struct OwnRow {
    QVariant key;
    QString match;
};

QList<OwnRow> ownRows(ClientDataSet& own, const QString& keyField, const QString& matchField)
{
    // Posts any pending edit first, and turns the filter off so that rows hidden by it are mapped
    // too; the filter is still off when this returns.
    own.checkBrowseMode();
    own.setFiltered(false);
    QList<OwnRow> rows;
    const Field& key = own.fieldByName(keyField);
    const Field& match = own.fieldByName(matchField);
    // The walk leaves the cursor past the last row; callers then reach each row again through
    // locate by its key.
    for (own.first(); !own.eof(); own.next())
        rows.append({key.value(), match.asString()});
    return rows;
}

// Sets `codeField` of the row with `key` to `code` when it differs; true when changed.
bool assign(ClientDataSet& own, const QString& keyField, const QVariant& key, const QString& codeField,
            const QString& code)
{
    // A key that no longer locates is counted as unchanged rather than raised.
    if (!own.locate(keyField, key))
        return false;
    Field& f = own.fieldByName(codeField);
    // A null field counts as different from any code, so it is written even when code is empty; an
    // equal value is left alone and not counted.
    if (!f.isNull() && f.asString() == code)
        return false;
    own.edit();
    try {
        f.setAsString(code);
        own.post();
    } catch (...) {
        own.cancel();
        throw;
    }
    return true;
}

// The court codes in ascending order (a list indexed by codigo).
QStringList sortedCodes(const QList<CourtCode>& court)
{
    QStringList codes;
    codes.reserve(court.size());
    for (const CourtCode& c : court)
        codes << c.codigo;
    std::sort(codes.begin(), codes.end());
    return codes;
}

// The smallest code of `sorted` beginning with `prefix` (empty when none).
QString smallestWithPrefix(const QStringList& sorted, const QString& prefix)
{
    // lower_bound gives the first code not below prefix. Every code beginning with prefix sorts at
    // or after it, and all such codes sit together, so that first code is the smallest one when it
    // begins with prefix at all. With prefix "3.1." over {"3.0.9", "3.1.90", "3.1.91"} it stops at
    // "3.1.90". An empty prefix yields the first code, and an empty list yields an empty string.
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), prefix);
    return it != sorted.end() && it->startsWith(prefix) ? *it : QString();
}

} // namespace

QList<CourtCode> courtCodesOf(ClientDataSet& list)
{
    QList<CourtCode> out;
    // A closed list yields no codes, so every mapping given its result changes nothing.
    if (!list.isActive())
        return out;
    list.setFiltered(false);
    const Field& codigo = list.fieldByName(QStringLiteral("codigo"));
    // findField, unlike fieldByName, allows the descricao column to be absent.
    const Field* descricao = list.findField(QStringLiteral("descricao"));
    for (list.first(); !list.eof(); list.next())
        out.append({codigo.asString(), descricao ? descricao->asString() : QString()});
    return out;
}

int mapRevenueCodes(ClientDataSet& rectab, const QList<CourtCode>& court)
{
    // Digits of a court code -> the court code; the later one in the list wins.
    QHash<QString, QString> byDigits;
    for (const CourtCode& c : court)
        byDigits.insert(digitsOf(c.codigo), c.codigo);
    const QList<OwnRow> rows = ownRows(rectab, QStringLiteral("CODRE"), QStringLiteral("CODRENUMERO"));
    QSet<QString> taken;  // each court code goes to one own revenue only
    int changed = 0;
    for (const OwnRow& r : rows) {
        const auto it = byDigits.constFind(r.match);
        // taken is keyed by the digits. With own rows numbered 112, 112 and court code "1.1.2",
        // only the first 112 row in the walk gets it. A row that already held the code still
        // claims it, though it adds nothing to the count.
        if (it == byDigits.constEnd() || taken.contains(r.match))
            continue;
        taken.insert(r.match);
        // The bool result adds 1 for a changed row and 0 otherwise.
        changed += assign(rectab, QStringLiteral("CODRE"), r.key, QStringLiteral("COD_VUK"), *it);
    }
    return changed;
}

int mapRetentionSubtypes(ClientDataSet& retencao, const QList<CourtCode>& court)
{
    const QList<OwnRow> rows = ownRows(retencao, QStringLiteral("FICHA"), QStringLiteral("NOMRE"));
    int changed = 0;
    for (const OwnRow& r : rows) {
        const QString name = r.match.toUpper();
        QString code;
        bool found = false;
        // Every description is tried. With "IRRF" and then "IRRF SOBRE SERVIÇOS" in the list, a
        // name containing both gets the second one's code.
        for (const CourtCode& c : court)
            if (name.contains(c.descricao.toUpper())) {
                code = c.codigo;
                found = true;
            }
        if (found)
            changed += assign(retencao, QStringLiteral("FICHA"), r.key, QStringLiteral("SUBTIPO_VUK"), code);
    }
    return changed;
}

int mapCategoryCodes(ClientDataSet& catec, const QList<CourtCode>& court)
{
    const QStringList sorted = sortedCodes(court);
    // exact answers the first test by lookup; sorted serves the two prefix searches.
    const QSet<QString> exact(sorted.begin(), sorted.end());
    const QList<OwnRow> rows = ownRows(catec, QStringLiteral("CATEC"), QStringLiteral("CATEC"));
    int changed = 0;
    for (const OwnRow& r : rows) {
        const QString& own = r.match;
        QString code = exact.contains(own) ? own : QString();
        if (code.isEmpty())
            code = smallestWithPrefix(sorted, own.left(qMax(0, int(own.size()) - 2)));
        if (code.isEmpty())
            code = smallestWithPrefix(sorted, own.left(qMax(0, int(own.size()) - 5)));
        if (!code.isEmpty())
            changed += assign(catec, QStringLiteral("CATEC"), r.key, QStringLiteral("COD_VUK"), code);
    }
    return changed;
}

int mapExactCodes(ClientDataSet& own, const QString& ownField, const QString& courtField,
                  const QList<CourtCode>& court)
{
    QSet<QString> codes;
    for (const CourtCode& c : court)
        codes.insert(c.codigo);
    // The own field serves as key, as match text and as the value stored into courtField, so a row
    // whose code is in the court list gets that same code copied across.
    const QList<OwnRow> rows = ownRows(own, ownField, ownField);
    int changed = 0;
    for (const OwnRow& r : rows)
        if (codes.contains(r.match))
            changed += assign(own, ownField, r.key, courtField, r.match);
    return changed;
}

QString mappingByCodeQuestion()
{
    return QStringLiteral("O Relacionamento Automático será realizado pelo Código e não pela Descrição! \r\r"
                          "As alterações efetuadas manualmente serão refeitas, deseja realmente continuar?");
}

QString mappingByDescriptionQuestion()
{
    return QStringLiteral("O Relacionamento Automático será realizado pela Descrição o que é GENÉRICO! \r\r"
                          "As alterações efetuadas manualmente serão refeitas, deseja realmente continuar?");
}

QString mappingSuccessText(const QString& text)
{
    return text + QStringLiteral("\r\r Relacionar manualmente os códigos faltantes.");
}

AutoMappingResult runAutoMapping(EditedList& list, QWidget* button, const AutoMappingSpec& spec)
{
    DialogService& dialogs = DialogService::instance();
    // No is the default button; any answer but Yes returns before the button is disabled or the
    // list loaded.
    if (!dialogs.askYesNo(QStringLiteral("Atenção"), spec.question, DialogIcon::Question, No))
        return AutoMappingResult::Declined;
    if (button)
        button->setEnabled(false);

    ClientDataSet courtList(QStringLiteral("cdsCourtList"));
    try {
        loadCourtCodeList(courtList, RegisterServices::current().tablesFolderOrEmpty(), spec.listFile);
    } catch (const std::exception&) {
        dialogs.showMessage(updateAuxiliaryTablesMessage(QString::fromLatin1(kTabdefUpdater)));
        return AutoMappingResult::ListMissing;
    }
    const QList<CourtCode> court = courtCodesOf(courtList);

    ClientDataSet& own = list.cds();
    // The mapping walks the own rows, so a closed list is opened first.
    if (!own.isActive())
        own.open();
    own.checkBrowseMode();
    // A row the user left unsaved goes with the mapping's apply.
    try {
        spec.map(own, court);
    } catch (...) {
        own.setFiltered(false);
        if (button)
            button->setEnabled(true);
        throw;
    }
    // Leaves the own list unfiltered after the mapping, whatever the map function did with the
    // filter.
    own.setFiltered(false);

    const int errors = list.applyInTransaction();
    if (button)
        button->setEnabled(true);
    if (errors != 0) {
        // Each refused row is explained; nothing of the mapping is kept.
        for (const QString& message : list.rejectedMessages())
            RegisterServices::current().explainRejectedRow(message);
        // reload closes and opens the list, dropping the mapping's pending changes so the grid
        // shows the stored codes again.
        list.reload();
        return AutoMappingResult::Refused;
    }
    dialogs.showMessage(mappingSuccessText(spec.successText));
    return AutoMappingResult::Saved;
}

} // namespace qolt::registers
