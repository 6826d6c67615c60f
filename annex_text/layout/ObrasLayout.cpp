/*
 * Defines the fixed-width layouts of the public-works file, each built once in a function-local
 * static and returned by reference. Only the header and the trailer end with a line number. IDOBRA
 * appears in records 1 and 2, and IDSERVICO in records 2, 3 and 4.
 */
#include "annex_text/layout/ObrasLayout.h"

namespace qolt::layout::obras {

const RecordLayout& header()
{
    static const RecordLayout r("0", {
        literal("TIPO", "0OBRAS     ", 11),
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

const RecordLayout& obra()
{
    static const RecordLayout r("1", {
        literal("TIPO", "1", 1),
        number("IDOBRA", 6),
        text("OBRA", 150),
        text("OBJETIVO", 50),
        text("LOCALIZACAO", 50),
        number("IDCIDADE", 6),
        number("FONTE1", 3),
        amount11("VLR_FONTE1"),
        number("FONTE2", 3),
        amount11("VLR_FONTE2"),
        number("FONTE3", 3),
        amount11("VLR_FONTE3"),
        amount11("VLRORCAMENTO"),
        text("PROJETOEXISTENTE", 255),
        text("OBS", 100),
        filler(11),
    });
    return r;
}

const RecordLayout& contrato()
{
    // CNPJ is a number field, not digitsOf, so a CNPJ typed with points, a slash or a dash is
    // logged with code 4 for those characters, where digitsOf would drop them without a word.
    static const RecordLayout r("2", {
        literal("TIPO", "2", 1),
        number("IDSERVICO", 4),
        number("IDOBRA", 6),
        text("SERVICO", 255),
        text("PROCESSOLICITATORIO", 10),
        text("EMPRESA", 50),
        number("CNPJ", 14),
        text("NCONTRATO", 50),
        amount11("VALORCONTRATO"),
        amount11("EXECUTADOEXERCICIO"),
        amount11("AEXECUTAR"),
        date("INICIOCONTRATO"),
        date("FIMCONTRATO"),
        text("ART", 50),
        amount11("ISS"),
        text("CMA", 10),
        amount11("INSS"),
        text("FISCALCONTRATO", 255),
    });
    return r;
}

const RecordLayout& acompanhamento()
{
    static const RecordLayout r("3", {
        literal("TIPO", "3", 1),
        number("IDACOMPANHAMENTO", 4),
        number("IDSERVICO", 4),
        date("DATAEVENTO"),
        text("RESPONSAVEIS", 255),
        text("SITOBRA", 1),
        text("JUSTIFICATIVA", 255),
    });
    return r;
}

const RecordLayout& aditivo()
{
    // VALOR and VALORADITADO use amount11, so each keeps at most eleven significant digits.
    static const RecordLayout r("4", {
        literal("TIPO", "4", 1),
        number("IDADITIVO", 4),
        number("IDSERVICO", 4),
        text("NUMEROADITIVO", 10),
        date("DATAADITIVO"),
        text("PRAZO", 100),
        text("PRAZOADITADO", 100),
        amount11("VALOR"),
        amount11("VALORADITADO"),
        text("ART", 50),
        text("MOTIVO", 255),
    });
    return r;
}

const RecordLayout& trailer()
{
    // TIPO, 149 blanks and the 10-digit line number give 160, the header's width.
    static const RecordLayout r("9", {
        literal("TIPO", "9", 1),
        filler(149),
        lineNumber(),
    });
    return r;
}

} // namespace qolt::layout::obras
