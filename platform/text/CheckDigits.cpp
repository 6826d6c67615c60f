#include "platform/text/CheckDigits.h"

namespace qolt {

const CheckDigitRule& cpfRule()
{
    static const CheckDigitRule rule{11, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}};
    return rule;
}

const CheckDigitRule& cnpjRule()
{
    static const CheckDigitRule rule{14, {6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9},
                                     {5, 6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9}};
    return rule;
}

bool checkDigitsValid(const QString& text, const CheckDigitRule& rule)
{
    std::vector<int> d;
    d.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            d.push_back(u - u'0');
        else if (u != u' ' && u != u'-' && u != u'.' && u != u'/' && u != u'_')
            return false;
    }
    if (d.empty())
        return true;
    if (int(d.size()) != rule.digits)
        return false;
    bool allEqual = true;
    for (int v : d)
        allEqual = allEqual && v == d.front();
    if (allEqual)
        return false;
    auto check = [&](const std::vector<int>& weights) {
        int sum = 0;
        for (size_t i = 0; i < weights.size(); ++i)
            sum += d[i] * weights[i];
        return sum % 11 % 10;
    };
    return check(rule.firstWeights) == d[rule.digits - 2] && check(rule.secondWeights) == d[rule.digits - 1];
}

} // namespace qolt
