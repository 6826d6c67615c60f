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
        textWhole("CODORGAO", 4), // the organ code as stored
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
        amount("DOT_INICIAL"),
        amount("DOT_ATUAL"),
        amount("EMP_BIM"),
        amount("EMP_EXERC"),
        amount("LIQ_BIM"),
        amount("LIQ_EXERC"),
        amount("RPNPROC"),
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
