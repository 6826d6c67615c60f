#include "annex_text/layout/Anexo13Layout.h"

namespace qolt::layout::anexo13 {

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
        filler(2),
        text("DESENVOLVEDORA", 100),
        filler(27),
        lineNumber(),
    });
    return r;
}

const RecordLayout& contrato()
{
    static const RecordLayout r("3", {
        literal("TIPO", "3", 1),
        text("ANO", 4),
        text("BIM", 2),
        text("ANEXO38", 14),
        text("PROCESSO", 20),
        filler(11),
        text("CONTRATO", 30),
        amount("VALOR"),
        date("DATA_INICIO"),
        date("DATA_FIM"),
        date("DATA_ASS"),
        date("DATA_PUB"),
        text("TIPODOC", 1),
        digitsOf(textRightWhole("DOCUMENTO", 14)), // 14 or more digits are written as they are
        filler(130),
        lineNumber(),
    });
    return r;
}

const RecordLayout& aditivo()
{
    static const RecordLayout r("4", {
        literal("TIPO", "4", 1),
        text("ANO", 4),
        text("BIM", 2),
        text("PROCESSO", 20),
        filler(10),
        text("CONTRATO", 30),
        filler(1),
        text("ADITIVO", 16),
        text("OBJETO", 150),
        literal("ZEROS", "00", 2),
        amount("VALOR"),
        date("INICIO"),
        date("FIM"),
        date("ASSINATURA"),
        date("PUBL"),
        filler(11),
        lineNumber(),
    });
    return r;
}

const RecordLayout& trailer()
{
    static const RecordLayout r("9", {
        literal("TIPO", "9", 1),
        filler(280),
        lineNumber(),
    });
    return r;
}

} // namespace qolt::layout::anexo13
