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
        textWhole("CODORGAO", 4), // the organ code as stored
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
        zerosWhole("IDOBRA", 6),
        text("OBRA", 150),
        text("OBJETIVO", 50),
        text("LOCALIZACAO", 50),
        zerosWhole("IDCIDADE", 6),
        zerosWhole("FONTE1", 3),
        amount("VLR_FONTE1"),
        zerosWhole("FONTE2", 3),
        amount("VLR_FONTE2"),
        zerosWhole("FONTE3", 3),
        amount("VLR_FONTE3"),
        amount("VLRORCAMENTO"),
        text("PROJETOEXISTENTE", 255),
        text("OBS", 100),
        filler(11),
    });
    return r;
}

const RecordLayout& contrato()
{
    static const RecordLayout r("2", {
        literal("TIPO", "2", 1),
        zerosWhole("IDSERVICO", 4),
        zerosWhole("IDOBRA", 6),
        text("SERVICO", 255),
        text("PROCESSOLICITATORIO", 10),
        text("EMPRESA", 50),
        zerosWhole("CNPJ", 14),
        text("NCONTRATO", 50),
        amount("VALORCONTRATO"),
        amount("EXECUTADOEXERCICIO"),
        amount("AEXECUTAR"),
        date("INICIOCONTRATO"),
        date("FIMCONTRATO"),
        text("ART", 50),
        amount("ISS"),
        text("CMA", 10),
        amount("INSS"),
        text("FISCALCONTRATO", 255),
    });
    return r;
}

const RecordLayout& acompanhamento()
{
    static const RecordLayout r("3", {
        literal("TIPO", "3", 1),
        zerosWhole("IDACOMPANHAMENTO", 4),
        zerosWhole("IDSERVICO", 4),
        date("DATAEVENTO"),
        text("RESPONSAVEIS", 255),
        text("SITOBRA", 1),
        text("JUSTIFICATIVA", 255),
    });
    return r;
}

const RecordLayout& aditivo()
{
    static const RecordLayout r("4", {
        literal("TIPO", "4", 1),
        zerosWhole("IDADITIVO", 4),
        zerosWhole("IDSERVICO", 4),
        text("NUMEROADITIVO", 10),
        date("DATAADITIVO"),
        text("PRAZO", 100),
        text("PRAZOADITADO", 100),
        amount("VALOR"),
        amount("VALORADITADO"),
        text("ART", 50),
        text("MOTIVO", 255),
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

} // namespace qolt::layout::obras
