#include "annex_text/layout/PessoasLayout.h"

namespace qolt::layout::pessoas {

// No separate year and bimester here, and the date comes before the time.
const RecordLayout& header()
{
    static const RecordLayout r("0", {
        literal("TIPO", "0", 1),
        text("ARQUIVO", 10),
        text("TIPOARQUIVO", 1),
        text("DATA", 10),
        text("HORA", 8),
        asStored("CODORGAO", 4), // the organ code as stored, its length not logged
        text("NOMEORGAO", 100),
        filler(274),
        lineNumber(),
    });
    return r;
}

const RecordLayout& pessoa()
{
    static const RecordLayout r("1", {
        literal("TIPO", "1", 1),
        text("TIPOPESSOA", 1),   // "1" legal person, "0" natural person, blank when unknown
        digitsOf(zeros("DOCUMENTO", 14)), // the document's digits, zero-filled
        text("NOME", 100),
        text("ORDENA", 1),       // "1" authorising officer or treasurer
        filler(291),
        lineNumber(),
    });
    return r;
}

const RecordLayout& trailer()
{
    static const RecordLayout r("9", {
        literal("TIPO", "9", 1),
        filler(407),
        lineNumber(),
    });
    return r;
}

} // namespace qolt::layout::pessoas
