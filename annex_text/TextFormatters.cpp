#include "annex_text/TextFormatters.h"

namespace qolt {

namespace {

QString blankLineBreaks(QString s)
{
    for (QChar& c : s) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return s;
}

QString fitRight(const QString& s, int tamanho)
{
    if (tamanho <= 0)
        return QString();
    if (s.size() >= tamanho)
        return s.left(tamanho);
    return s + QString(tamanho - s.size(), QLatin1Char(' '));
}

} // namespace

// How an earlier version of the accounting system saved a line break.
constexpr QStringView kBreakText = u"#$D#$A";

bool hasBreakText(const QString& text)
{
    // Nearly every text holds no '#': one quick scan says so.
    return text.size() >= kBreakText.size() && QStringView(text).indexOf(u'#') >= 0 && text.contains(kBreakText);
}

QString withoutBreakText(QString text)
{
    return hasBreakText(text) ? text.remove(kBreakText.toString()) : text;
}

QString trimControl(const QString& text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text.at(b).unicode() <= 32)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 32)
        --e;
    return text.mid(b, e - b);
}

QString TamString(const QString& campo, int tamanho)
{
    QString s = blankLineBreaks(trimControl(withoutBreakText(campo)));
    s.replace(QLatin1Char('\''), QLatin1Char(' '));
    return fitRight(s, tamanho);
}

QString TamStringEsquerda(const QString& campo, int tamanho)
{
    const QString s = blankLineBreaks(trimControl(withoutBreakText(campo)));
    if (tamanho <= 0)
        return QString();
    if (s.size() >= tamanho)
        return s.left(tamanho);
    return QString(tamanho - s.size(), QLatin1Char(' ')) + s;
}

QString TamValor(const QString& campo, int tamanho, bool* overflow)
{
    QString s = trimControl(campo);
    s.remove(QLatin1Char('.'));
    s.remove(QLatin1Char(','));
    const qsizetype n = s.size();
    if (overflow)
        *overflow = n > tamanho;
    if (tamanho <= 0)
        return QString();
    if (n >= tamanho)
        return s.right(tamanho);
    const QString zeros(tamanho - n, QLatin1Char('0'));
    if (s.startsWith(QLatin1Char('-')))
        return QLatin1Char('-') + zeros + s.mid(1);
    return zeros + s;
}

QString TextoValor(const Decimal& valor, int decimals)
{
    return valor.toString(decimals);
}

QString TamValor(const Decimal& valor, int tamanho, bool* overflow)
{
    return TamValor(TextoValor(valor, 2), tamanho, overflow);
}

QString zero(int x, const QString& valor)
{
    return (x > 0 ? QString(x, QLatin1Char('0')) : QString()) + valor;
}

QString Vazio(int x)
{
    return x > 0 ? QString(x, QLatin1Char(' ')) : QString();
}

QString PEGANUMERO(const QString& text)
{
    if (text.isEmpty())
        return QString();
    // Called several times for every record: the digits are copied into one
    // allocation of the text's size.
    QString out(text.size(), Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    qsizetype n = 0;
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (in[i] >= u'0' && in[i] <= u'9')
            o[n++] = in[i];
    }
    out.resize(n);
    return out;
}

QString Tira_Char39(int tamanho_max_string, const QString& text)
{
    QString s = trimControl(text);
    s.replace(QLatin1Char('\''), QLatin1Char(' '));
    return tamanho_max_string > 0 ? s.left(tamanho_max_string) : QString();
}

bool Verif_AlfaNum(const QString& text)
{
    for (QChar c : trimControl(text)) {
        const char16_t u = c.unicode();
        const bool plain = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
        if (!plain)
            return true;
    }
    return false;
}

bool AnoBiSexto(int Ayear)
{
    return Ayear % 4 == 0 && (Ayear % 100 != 0 || Ayear % 400 == 0);
}

QString NumeroLinha(int seqlinha)
{
    // Formatted by hand: it ends every line of every file.
    QString out(10, QLatin1Char('0'));
    QChar* p = out.data();
    quint64 n = seqlinha < 0 ? 0 : quint64(seqlinha);
    for (int i = 9; i >= 0 && n > 0; --i) {
        p[i] = QChar(char16_t(u'0' + n % 10));
        n /= 10;
    }
    return out;
}

} // namespace qolt
