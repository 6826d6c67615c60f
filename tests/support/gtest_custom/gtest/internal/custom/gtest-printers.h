// GoogleTest's own place for a project's printers (gtest-printers.h includes
// it): the test programs find this file before the installed, empty one, so
// that every test prints Qt's strings, byte arrays and variants readably in
// its failure messages instead of as lists of bytes.
#ifndef GOOGLETEST_INCLUDE_GTEST_INTERNAL_CUSTOM_GTEST_PRINTERS_H_
#define GOOGLETEST_INCLUDE_GTEST_INTERNAL_CUSTOM_GTEST_PRINTERS_H_

#include <QByteArray>
#include <QDebug>
#include <QString>
#include <QVariant>
#include <ostream>

QT_BEGIN_NAMESPACE

// The text in double quotes, as UTF-8.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// The bytes in double quotes, those outside printable ASCII as escapes.
inline void PrintTo(const QByteArray& b, std::ostream* os)
{
    QString text;
    QDebug(&text).nospace() << b;
    *os << text.toStdString();
}

// The type and the value, as Qt's debug output writes them:
// QVariant(QString, "abc"), QVariant(int, 7), QVariant(Invalid).
inline void PrintTo(const QVariant& v, std::ostream* os)
{
    QString text;
    QDebug(&text).nospace() << v;
    *os << text.toStdString();
}

QT_END_NAMESPACE

#endif // GOOGLETEST_INCLUDE_GTEST_INTERNAL_CUSTOM_GTEST_PRINTERS_H_
