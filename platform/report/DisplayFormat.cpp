#include "platform/report/DisplayFormat.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <cmath>

namespace qolt::report {

namespace {

bool isType(const QVariant& v, QMetaType::Type t)
{
    return v.metaType().id() == t;
}

// One section of a numeric format, taken apart.
struct NumberSection {
    QString prefix;
    QString suffix;
    int minIntDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool thousands = false;
    bool hasDigits = false;
};

QStringList splitSections(const QString& format)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            cur += c;
        } else if (c == ';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

NumberSection parseSection(const QString& text)
{
    NumberSection s;
    bool seenPlaceholder = false;
    bool afterPoint = false;
    QChar quote;
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (seenPlaceholder ? s.suffix : s.prefix) += c;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            continue;
        }
        const bool placeholder = c == '0' || c == '#' || c == ',' || c == '.';
        if (!placeholder || !s.suffix.isEmpty()) {
            // Literal text; once text follows the digits, the rest is suffix.
            (seenPlaceholder ? s.suffix : s.prefix) += c;
            continue;
        }
        seenPlaceholder = true;
        if (c == '0' || c == '#')
            s.hasDigits = true;
        if (c == '.') {
            afterPoint = true;
        } else if (c == ',') {
            if (!afterPoint)
                s.thousands = true;
        } else if (afterPoint) {
            ++s.maxDecimals;
            if (c == '0')
                s.minDecimals = s.maxDecimals;
        } else if (c == '0') {
            ++s.minIntDigits;
        }
    }
    return s;
}

QString renderAbs(const Decimal& absRounded, const NumberSection& s)
{
    if (!s.hasDigits) // a section of text only, e.g. a zero section "'-'"
        return s.prefix + s.suffix;
    const QString plain = absRounded.toString();
    QString intPart = plain.section('.', 0, 0);
    QString frac = plain.section('.', 1);
    while (frac.size() > s.minDecimals && frac.endsWith('0'))
        frac.chop(1);
    if (intPart == QLatin1String("0") && s.minIntDigits == 0 && !frac.isEmpty())
        intPart.clear();
    while (intPart.size() < s.minIntDigits)
        intPart.prepend('0');
    if (s.thousands) {
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, '.');
    }
    QString number = frac.isEmpty() ? intPart : intPart + ',' + frac;
    if (number.isEmpty())
        number = QStringLiteral("0");
    return s.prefix + number + s.suffix;
}

Decimal fromDouble(double d)
{
    if (d == 0.0)
        return Decimal();
    const int intDigits = std::max(1, static_cast<int>(std::floor(std::log10(std::fabs(d)))) + 1);
    const int decimals = std::clamp(15 - intDigits, 0, 9);
    return Decimal::parse(QString::number(d, 'f', decimals)).normalized();
}

} // namespace

std::optional<Decimal> toDecimal(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>();
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return Decimal(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return Decimal::fromScaled(static_cast<Int128>(value.toULongLong()), 0);
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d) || std::fabs(d) >= 1e20)
            return std::nullopt;
        return fromDouble(d);
    }
    case QMetaType::QString: {
        Decimal out;
        if (Decimal::tryParse(value.toString(), &out))
            return out;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

QString formatNumber(const Decimal& value, const QString& displayFormat)
{
    const QStringList sections = splitSections(displayFormat);
    const NumberSection positive = parseSection(sections.value(0));
    const Decimal roundedAbs = value.abs().rounded(positive.maxDecimals);

    // A value that rounds to zero takes the zero section (or the positive one).
    if (roundedAbs.isZero() || value.isZero()) {
        if (sections.size() >= 3 && !sections.at(2).isEmpty())
            return renderAbs(Decimal(), parseSection(sections.at(2)));
        return renderAbs(roundedAbs, positive);
    }
    if (!value.isNegative())
        return renderAbs(roundedAbs, positive);
    if (sections.size() >= 2 && !sections.at(1).isEmpty()) {
        const NumberSection negative = parseSection(sections.at(1));
        return renderAbs(value.abs().rounded(negative.maxDecimals), negative);
    }
    return QLatin1Char('-') + renderAbs(roundedAbs, positive);
}

QString toQtDateFormat(const QString& designerFormat)
{
    QString out;
    bool afterHour = false;
    QString literal;
    auto flushLiteral = [&] {
        if (!literal.isEmpty()) {
            out += '\'' + QString(literal).replace('\'', QLatin1String("''")) + '\'';
            literal.clear();
        }
    };
    for (qsizetype i = 0; i < designerFormat.size();) {
        const QChar c = designerFormat.at(i).toLower();
        if (c == '\'' || c == '"') {
            qsizetype close = designerFormat.indexOf(c, i + 1);
            if (close < 0)
                close = designerFormat.size();
            literal += designerFormat.mid(i + 1, close - i - 1);
            i = close + 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < designerFormat.size() && designerFormat.at(i + run).toLower() == c)
            ++run;
        const QString token(run, c);
        if (c == 'd' || c == 'y' || c == 's' || c == 'z') {
            flushLiteral();
            out += token;
        } else if (c == 'h') {
            flushLiteral();
            out += token;
            afterHour = true;
        } else if (c == 'n') {
            flushLiteral();
            out += QString(run, 'm');
        } else if (c == 'm') {
            flushLiteral();
            out += afterHour && run <= 2 ? QString(run, 'm') : QString(run, 'M');
            afterHour = false;
        } else if (c.isLetter()) {
            literal += designerFormat.mid(i, run);
        } else {
            flushLiteral();
            out += designerFormat.mid(i, run);
        }
        i += run;
    }
    flushLiteral();
    return out;
}

QString formatValue(const QVariant& value, const QString& displayFormat)
{
    if (!value.isValid() || value.isNull())
        return {};
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    if (isType(value, QMetaType::QDate)) {
        const QString f = displayFormat.isEmpty() ? QStringLiteral("dd/MM/yyyy") : toQtDateFormat(displayFormat);
        return brazil.toString(value.toDate(), f);
    }
    if (isType(value, QMetaType::QDateTime)) {
        const QDateTime dt = value.toDateTime();
        QString f;
        if (!displayFormat.isEmpty())
            f = toQtDateFormat(displayFormat);
        else if (dt.time() == QTime(0, 0))
            f = QStringLiteral("dd/MM/yyyy");
        else
            f = QStringLiteral("dd/MM/yyyy hh:mm:ss");
        return brazil.toString(dt, f);
    }
    if (isType(value, QMetaType::QTime)) {
        const QString f = displayFormat.isEmpty() ? QStringLiteral("hh:mm:ss") : toQtDateFormat(displayFormat);
        return brazil.toString(value.toTime(), f);
    }
    if (isType(value, QMetaType::Bool))
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (isType(value, QMetaType::QString))
        return value.toString();
    if (auto d = toDecimal(value)) {
        if (!displayFormat.isEmpty())
            return formatNumber(*d, displayFormat);
        const Decimal n = d->normalized();
        return n.toBrazilian(n.scale(), false);
    }
    return value.toString();
}

QString keyText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (!isType(value, QMetaType::QString)) {
        if (auto d = toDecimal(value))
            return d->normalized().toString();
    }
    return value.toString().trimmed();
}

} // namespace qolt::report
