#pragma once
#include "annex_text/RunContext.h"
#include "annex_text/layout/RecordLayout.h"

#include <QString>

namespace qolt {

class AnnexFileWriter;

// Writes the header record "0" of an annex file with the fields its layout
// has among: the file name without extension (ARQUIVO), the run's year (ANO),
// bimester (BIM), type (TIPOARQUIVO), organ code as stored (CODORGAO) and
// organ name cut to its field (NOMEORGAO), the maker (DESENVOLVEDORA), and
// today's date (DATA) and time (HORA) from the clock.
void writeAnnexHeader(AnnexFileWriter& writer, const layout::RecordLayout& header, const QString& arquivo,
                      const RunFields& fields);

} // namespace qolt
