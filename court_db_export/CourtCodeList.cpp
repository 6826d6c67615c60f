#include "court_db_export/CourtCodeList.h"

#include "platform/text/Cp1252.h"

#include <QHash>
#include <QSet>

namespace qolt::courtdb {

namespace {

// The forms other than itself in which earlier versions stored `code`: they
// read the list's codes trimmed, and the later of them wrote every text made
// readable (the characters the court's program cannot read as blanks).
QStringList storedForms(const QString& code)
{
    QStringList forms;
    const QString trimmed = code.trimmed();
    for (const QString& form : {trimmed, cp1252::printable(trimmed, QLatin1Char(' '))})
        if (form != code && !forms.contains(form))
            forms << form;
    return forms;
}

// A text as the court database compares it: letters without their case.
QString compared(const QString& text)
{
    return text.toCaseFolded();
}

} // namespace

CourtCodeList::CourtCodeList(const QStringList& codes)
{
    QSet<QString> seen;
    for (const QString& code : codes) {
        if (seen.contains(code))
            continue;
        seen.insert(code);
        CourtCode c;
        c.m_code = code;
        m_codes << c;
    }

    QSet<QString> ownForms;        // the codes themselves
    QHash<QString, int> claimants; // how many codes may have been stored in a form
    QList<QStringList> forms;
    for (const CourtCode& c : m_codes) {
        ownForms.insert(compared(c.m_code));
        forms << storedForms(c.m_code);
        for (const QString& form : forms.last())
            ++claimants[compared(form)];
    }
    for (qsizetype i = 0; i < m_codes.size(); ++i)
        for (const QString& form : forms.at(i))
            if (!ownForms.contains(compared(form)) && claimants.value(compared(form)) == 1)
                m_codes[i].m_formerForms << form;
}

} // namespace qolt::courtdb
