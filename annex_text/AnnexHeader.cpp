/*
 * Builds the header record from the run's fields and the clock. It pairs each possible field name
 * with its value, sets only the names the layout declares, and writes a single record.
 */
#include "annex_text/AnnexHeader.h"

#include "platform/system/Clock.h"
#include "annex_text/layout/RecordWriter.h"

namespace qolt {

void writeAnnexHeader(AnnexFileWriter& writer, const layout::RecordLayout& header, const QString& arquivo,
                      const RunFields& fields)
{
    const Clock& clock = Clock::instance();
    // NOMEORGAO is cut to the layout's width only when the layout has that field. Otherwise the
    // value stays empty and is never set.
    const QString nomeorgao = header.contains("NOMEORGAO") ? fields.nomeorgao.left(header.width("NOMEORGAO"))
                                                           : QString();
    const struct {
        const char* name;
        QString value;
    } values[] = {
        {"ARQUIVO", arquivo},
        {"ANO", fields.ANO},
        {"BIM", fields.bim},
        {"TIPOARQUIVO", fields.tipo},
        {"DATA", clock.dateText()},
        {"HORA", clock.timeText()},
        {"CODORGAO", fields.codorgao},
        {"NOMEORGAO", nomeorgao},
        {"DESENVOLVEDORA", fields.desenvolvedora},
    };
    layout::RecordWriter r(writer, header);
    for (const auto& v : values)
        if (header.contains(v.name))
            r.set(v.name, v.value);
    r.write();
}

} // namespace qolt
