#pragma once
#include <QString>

#include <vector>

namespace qolt {

// Check-digit rule of a Brazilian taxpayer number: the digit count and, for each
// of the two check digits, the weights of the digits before it. A check digit is
// (sum of digit x weight) mod 11 mod 10.
struct CheckDigitRule {
    int digits;
    std::vector<int> firstWeights;  // on digits 1..digits-2
    std::vector<int> secondWeights; // on digits 1..digits-1
};
const CheckDigitRule& cpfRule();
const CheckDigitRule& cnpjRule();

// Only blanks, "-", ".", "/", "_" and digits are allowed; no digit at all is
// valid (an empty or a bare masked edit); otherwise the digit count must match,
// not all digits may be equal and both check digits must be right.
bool checkDigitsValid(const QString& text, const CheckDigitRule& rule);
inline bool isValidCpf(const QString& text) { return checkDigitsValid(text, cpfRule()); }
inline bool isValidCnpj(const QString& text) { return checkDigitsValid(text, cnpjRule()); }

} // namespace qolt
