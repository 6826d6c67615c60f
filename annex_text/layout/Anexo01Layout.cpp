#include "annex_text/layout/Anexo01Layout.h"

namespace qolt::layout::anexo01 {

namespace {
// Both files log every problem of their records as record "1".
constexpr const char* kReg = "1";
} // namespace

const RecordLayout& header()
{
    static const RecordLayout r("0", {
        literal("TIPO", "0", 1),
        text("ARQUIVO", 10),
        text("ANO", 4),
        text("BIM", 2),
        text("TIPOARQUIVO", 1),
        text("DATA", 10),
        text("HORA", 8),
        asStored("CODORGAO", 4), // the organ code as stored, its length not logged
        text("NOMEORGAO", 100),
        filler(269),
        lineNumber(),
    });
    return r;
}

const RecordLayout& receitaFonte()
{
    static const RecordLayout r(kReg, {
        literal("TIPO", "11", 2),
        text("FONTE", 10),
        text("DESCRICAO", 350),
        filler(47),
        lineNumber(),
    });
    return r;
}

const RecordLayout& receita()
{
    static const RecordLayout r(kReg, {
        literal("TIPO", "2 ", 2),
        lengthUnlogged(textGrowing("RECEITA", 9)), // the court code's digits; a ten-digit code is written whole
        amount11("PREV_INICIAL"),
        amount11("PREV_ATUAL"),
        amount11("REALIZ_BIM"),
        amount11("REALIZ_EXERC"),
        filler(1),
        text("FONTE", 10),
        filler(330),
        lineNumber(),
    });
    return r;
}

const RecordLayout& trailer()
{
    static const RecordLayout r("9", {
        literal("TIPO", "9", 1),
        filler(408),
        lineNumber(),
    });
    return r;
}

const RecordLayout& programa()
{
    static const RecordLayout r(kReg, {
        literal("TIPO", "10", 2),
        asGiven("PROGRAMA", 4), // as the statement gives it
        text("NOME", 255),
        filler(148),
        lineNumber(),
    });
    return r;
}

const RecordLayout& projetoAtividade()
{
    static const RecordLayout r(kReg, {
        literal("TIPO", "20", 2),
        asGiven("PROGRAMA", 4),
        literal("ZERO", "0", 1),
        asGiven("PROJATIV", 4),
        text("NOME", 255),
        filler(143),
        lineNumber(),
    });
    return r;
}

const RecordLayout& unidade()
{
    static const RecordLayout r(kReg, {
        literal("TIPO", "3", 1),
        text("UNIDADE", 11),
        text("NOME", 255),
        filler(142),
        lineNumber(),
    });
    return r;
}

const RecordLayout& despesa()
{
    static const RecordLayout r(kReg, {
        literal("TIPO", "4 ", 2),
        text("CATEC", 8),
        literal("ZERO1", "0", 1),
        text("FONTE", 10),
        text("CODLO", 11),
        text("FUNCIONAL", 5),
        literal("ZERO2", "0", 1),
        text("PROGRAMA", 4),
        literal("ZERO3", "0", 1),
        text("PROJATIV", 4),
        amount11("DOT_INICIAL"),
        amount11("DOT_ATUAL"),
        amount11("EMP_BIM"),
        amount11("EMP_EXERC"),
        amount11("LIQ_BIM"),
        amount11("LIQ_EXERC"),
        amount11("PAGO_EXERC"),
        amount11("RPNPROC"),
        filler(250),
        lineNumber(),
    });
    return r;
}

} // namespace qolt::layout::anexo01
