#include "annex_text/layout/Anexo02Layout.h"

namespace qolt::layout::anexo02 {

const RecordLayout& header()
{
    static const RecordLayout r("0", {
        literal("TIPO", "0DESPFUNC  ", 11),
        text("ANO", 4),
        text("BIM", 2),
        text("TIPOARQUIVO", 1),
        text("HORA", 8),
        text("DATA", 10),
        asStored("CODORGAO", 4), // the organ code as stored, its length not logged
        text("NOMEORGAO", 100),
        filler(10),
        lineNumber(),
    });
    return r;
}

const RecordLayout& detalhe()
{
    static const RecordLayout r("1", {
        literal("TIPO", "1 ", 2),
        asGiven("FUNCAO", 2),    // as the statement gives it
        asGiven("SUBFUNCAO", 3), // as the statement gives it
        filler(1),
        amount11("DOT_INICIAL"),
        amount11("DOT_ATUAL"),
        amount11("EMP_BIM"),
        amount11("EMP_EXERC"),
        amount11("LIQ_BIM"),
        amount11("LIQ_EXERC"),
        amount11("RPNPROC"),
        text("TIPODESPESA", 1), // "1" ordinary, "2" intra-budget (modality 91)
        filler(43),
        lineNumber(),
    });
    return r;
}

const RecordLayout& trailer()
{
    static const RecordLayout r("9", {
        literal("TIPO", "9", 1),
        filler(149),
        lineNumber(),
    });
    return r;
}

} // namespace qolt::layout::anexo02
