#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace qolt::courtdb {

// A code of one of the court's lists (a field code of `tabanexo03campos`), as
// the list's table holds it, byte for byte, with the forms in which earlier
// versions of this program stored it in the movement rows: the code trimmed,
// and that again with each character the court's program cannot read made a
// blank (courtValue). Those rows are found by these forms; the code itself is
// always written as it is. A code that nothing changed has no former form.
class CourtCode {
public:
    const QString& code() const { return m_code; }
    // The forms that are this code's alone (see CourtCodeList), never the code itself.
    const QStringList& formerForms() const { return m_formerForms; }

private:
    friend class CourtCodeList;
    QString m_code;
    QStringList m_formerForms;
};

// The codes of one court list, in the list's order, each once (a code met
// again, byte for byte, is left out: it would write the same rows twice).
//
// A former form belongs to a code only when no other code of the list could
// have been stored in it: a form that is itself a code of the list is that
// code's (the rows of "1" stay "1"'s beside "1" followed by a tab, which an
// earlier version stored trimmed as "1"), and a form two codes share ("1"
// followed by U+0001 and "1" followed by U+0002, both stored as "1 ") is
// neither's. The rows stored in such a shared form cannot be told apart: no
// export updates or deletes them, they are left as they are, as the rows of a
// field the court removed from its list; each code writes rows of its own.
// Forms are compared as the court database compares texts, without regard to
// the case of letters.
class CourtCodeList {
public:
    explicit CourtCodeList(const QStringList& codes);

    const QList<CourtCode>& codes() const { return m_codes; }
    bool isEmpty() const { return m_codes.isEmpty(); }
    qsizetype size() const { return m_codes.size(); }

private:
    QList<CourtCode> m_codes;
};

} // namespace qolt::courtdb
