#pragma once
// Readable GoogleTest output for string lists (a QString prints through the
// printers every test program shares).
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << "{ ";
    for (const QString& s : l)
        *os << '"' << s.toStdString() << "\" ";
    *os << '}';
}
