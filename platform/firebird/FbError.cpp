/*
 * Turns a failed client-library call's status vector into an FbError. A first pass collects the
 * engine codes, the text arguments that follow each code and the operating system's error number.
 * A second pass asks the library to render the vector as message lines. The constructor keeps
 * gdsCodes() non-empty whenever a first code is given.
 */
#include "platform/firebird/FbError.h"
#include "platform/firebird/FbClient.h"
#include "platform/firebird/FbCodec.h"

namespace qolt::fb {

FbError::FbError(const QString& message, long gdsCode, QList<long> gdsCodes, int sqlCode)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_gdsCode(gdsCode)
    , m_gdsCodes(std::move(gdsCodes))
    , m_sqlCode(sqlCode)
{
    // A caller that passes only a first code, such as gds::ArithmeticException, still gets
    // hasCode() true for it, with gdsCodes() holding that single code.
    if (m_gdsCode != 0 && m_gdsCodes.isEmpty())
        m_gdsCodes << m_gdsCode;
}

FbError FbError::fromStatus(const intptr_t* status, const Codec* codec)
{
    // Codes: walk the vector entry by entry (each argument kind has its own
    // width), noting the text arguments of each code (an empty text kept as
    // one) and the system's error number.
    QList<long> codes;
    QHash<long, QStringList> arguments;
    // The code whose text arguments are being collected. It is 0 before the first code, so
    // arguments that come before any code are dropped.
    long argumentsOf = 0;
    int osError = 0;
    const auto argument = [&](const QString& text) {
        if (argumentsOf != 0)
            arguments[argumentsOf] << text;
    };
    for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
        const ISC_STATUS kind = *p++;
        if (kind == isc_arg_gds) {
            // A zero code is not recorded, but it still becomes argumentsOf, which stops
            // collection until a nonzero code comes.
            if (*p != 0)
                codes << static_cast<long>(*p);
            argumentsOf = static_cast<long>(*p);
            ++p;
        } else if (kind == isc_arg_cstring) {
            // A counted string: p[0] is its length and p[1] its address, so it consumes two
            // entries.
            if (p[1] != 0)
                argument(QString::fromLatin1(reinterpret_cast<const char*>(p[1]), int(p[0])));
            p += 2;
        } else if (kind == isc_arg_warning) {
            break; // warnings follow the error; they do not describe it
        } else {
            // A plain string argument points to NUL-terminated text. Only the first system error
            // number is kept. Every other kind takes one entry.
            if (kind == isc_arg_string && *p != 0)
                argument(QString::fromLatin1(reinterpret_cast<const char*>(*p)));
            else if (kind == isc_arg_unix && osError == 0)
                osError = static_cast<int>(*p);
            ++p;
        }
    }

    const ClientApi& api = ClientLibrary::api();
    QStringList lines;
    const ISC_STATUS* cursor = status;
    char buffer[1024];
    while (true) {
        // The library renders the next entry and advances cursor; the loop ends once it returns a
        // length of zero or less.
        const ISC_LONG len = api.interpret(buffer, sizeof buffer, &cursor);
        if (len <= 0)
            break;
        const QByteArray raw(buffer, static_cast<int>(len));
        // Without a codec the bytes are read as Latin-1.
        lines << (codec ? codec->decode(raw.constData(), raw.size()) : QString::fromLatin1(raw));
    }
    const int sqlCode = static_cast<int>(api.sqlcode(status));
    // The first collected code becomes gdsCode(), which is 0 when the vector carried none.
    FbError error(lines.join(QLatin1Char('\n')), codes.value(0, 0), codes, sqlCode);
    error.setDetail(arguments, osError);
    return error;
}

} // namespace qolt::fb
