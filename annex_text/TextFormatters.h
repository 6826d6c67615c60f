#pragma once
#include "platform/money/Decimal.h"

#include <QString>

namespace qolt {

// Field formatters of the fixed-width annex text files. They are pure
// functions so that every generator, export and test uses them without a window.
// "Trim" below removes every character whose code is 32 or lower from both ends.

// Trimmed text without "#$D#$A", apostrophes made blanks, CR and LF made blanks
// (a line break inside a value must never split a record), then cut or filled
// with blanks on the right to exactly `tamanho` characters.
QString TamString(const QString& campo, int tamanho);

// Trimmed text without "#$D#$A" (apostrophes stay), CR and LF made blanks, cut to its first
// `tamanho` characters or filled with blanks on the left.
QString TamStringEsquerda(const QString& campo, int tamanho);

// An amount text ("1.234,56", "-10.00") without its points and commas, hence in
// centavos, zero-filled on the left to `tamanho` ("-" first when negative). A
// text wider than the field keeps its last `tamanho` characters (the court's
// layout is fixed); `overflow`, when given, tells the caller so that it can log it.
QString TamValor(const QString& campo, int tamanho, bool* overflow = nullptr);
// The same for an exact amount: two decimals in fixed notation, then TamValor.
QString TamValor(const Decimal& valor, int tamanho, bool* overflow = nullptr);
// An exact amount in fixed notation with `decimals` decimals and '.' ("-1234.50"),
// the text TamValor expects; no binary floating point is involved.
QString TextoValor(const Decimal& valor, int decimals = 2);

// `x` zeros followed by `valor` (none when x <= 0).
QString zero(int x, const QString& valor);
// `x` blanks (empty when x <= 0).
QString Vazio(int x);
// The digits 0-9 of the text, in order.
QString PEGANUMERO(const QString& text);
// Trimmed, apostrophes made blanks, at most `tamanho_max_string` characters (no padding).
QString Tira_Char39(int tamanho_max_string, const QString& text);
// True when the trimmed text holds a character other than 0-9, A-Z and a-z.
bool Verif_AlfaNum(const QString& text);
// Gregorian leap year.
bool AnoBiSexto(int Ayear);

// The line-number field that ends the lines of the annex files: the number
// zero-filled on the left to 10 characters ("0000000001").
QString NumeroLinha(int seqlinha);

// Whether the text holds "#$D#$A", a line break as an earlier version of the
// accounting system saved it in its texts; the court's texts never carry it.
bool hasBreakText(const QString& text);
// The text without any "#$D#$A".
QString withoutBreakText(QString text);

// Removes every character of code 32 or lower from both ends.
QString trimControl(const QString& text);

} // namespace qolt
