#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace qolt::analytics {

// The measurement parameters of one hit: "name=value" lines in the order in
// which their names were first set. Names compare without regard to case;
// setting an empty value removes the line, so an empty parameter is never sent.
class ParameterList {
public:
    void set(const QString& name, const QString& value);
    // The value of `name`; empty when the list has no such line.
    QString value(const QString& name) const;
    const QStringList& lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.isEmpty(); }

private:
    qsizetype indexOf(const QString& name) const;
    QStringList m_lines;
};

// The event parameters of a hit: (name, value) in the order they were added,
// a name possibly twice. They go out as the query parameters "ep.<name>".
using EventParams = QList<QPair<QString, QString>>;

} // namespace qolt::analytics
