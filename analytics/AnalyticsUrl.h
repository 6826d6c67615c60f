#pragma once
#include "analytics/ParameterList.h"

#include <QString>

namespace qolt::analytics {

// The address of a hit: `url`, then "?" and the parameter lines joined by "&"
// (each line as it stands) when there are any, encoded by encodeAddress().
QString BuildURL(const QString& url, const ParameterList& params);

// Encodes a whole address as one URL. Taken apart into scheme, host, port,
// path, document, query (after the first "?") and fragment (from the first "#"
// after the "?"); in path and document every one of * < > # % " { } | \ ^ [ ] ` +,
// every control character, the blank and every character beyond ASCII becomes
// "%" and two upper-case hex digits per UTF-8 byte; the query is treated the
// same except that "+" stays ("&" and "=" always stay, so values are not escaped
// as components). The port is kept only when it is not the scheme's default;
// the fragment is dropped.
QString encodeAddress(const QString& address);

} // namespace qolt::analytics
