#include "annex_text/layout/Anexo14Layout.h"

namespace qolt::layout::anexo14 {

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
        lengthUnlogged(text("CODORGAO", 4)), // cut to four without a word
        text("NOMEORGAO", 100),
        filler(1),
        text("DESENVOLVEDORA", 100),
        filler(166),
        lineNumber(),
    });
    return r;
}

const RecordLayout& empenho()
{
    static const RecordLayout r("1", {
        literal("TIPO", "1", 1),
        text("ANO", 4),
        text("BIM", 2),
        text("PROCESSO", 20),
        text("MODALIDADE", 4),
        text("ANEXO38", 10),
        date("DTLIC"),
        text("EMPENHO", 15),
        text("TIPOEMPENHO", 1),
        date("DATA_EMP"),
        amount("VALOR_EMP"),
        text("TIPOFOR", 1),
        digitsOf(zeros("N_DOCUMENTO", 14)),
        text("CLASS_INSTITUCIONAL", 11),
        text("FUNCAO_SUBFUNCAO", 5),
        text("CLASS_PROGRAMATICA", 10),
        digitsOf(text("CATEC", 8)),
        literal("UM", "1", 1),
        zeros("FONTE", 10),
        digitsOf(textWhole("CPF", 11)), // the responsible CPF as found
        literal("FIXO", "001", 3),
        text("PRODU", 254),
        filler(30),
        lineNumber(),
    });
    return r;
}

const RecordLayout& liquidacao()
{
    static const RecordLayout r("2", {
        literal("TIPO", "2", 1),
        text("ANO", 4),
        text("BIM", 2),
        text("PROC", 20),
        text("NEMPG", 15),
        text("PROC_REPETIDO", 20),
        text("CODLO", 11),
        text("TIPODOCFISCAL", 4),
        zeros("NOTA", 9),
        text("SERIE", 3),
        date("DTNOTA"),
        zeros("NFE", 44),
        amount("VALORNOTA"),
        text("NUMSUB", 15),
        date("DATAE"),
        amount("VADEM"),
        text("CODTIP", 1),
        digitsOf(zeros("INSMF", 14)),
        digitsOf(text("CPF", 11)),
        filler(227),
        lineNumber(),
    });
    return r;
}

const RecordLayout& pagamento()
{
    static const RecordLayout r("3", {
        literal("TIPO", "3", 1),
        text("ANO", 4),
        text("BIM", 2),
        text("PROC", 20),
        text("NEMPG", 15),
        text("PROC_REPETIDO", 20),
        text("CODLO", 11),
        text("NUMLIQ", 15),
        text("BANCO", 3),
        text("AGENCIA", 6),
        text("CONTA", 13),
        text("TIPODOCFINAN", 3),
        text("CHEQN", 10),
        date("DTLAN"),
        text("CODTIP", 1),
        digitsOf(zeros("INSMF", 14)),
        amount("VALOR"),
        textWhole("TIPORETENCAO", 3), // the withholding type as found
        filler(284),
        lineNumber(),
    });
    return r;
}

const RecordLayout& anulacaoEmpenho()
{
    static const RecordLayout r("4", {
        literal("TIPO", "4", 1),
        text("ANO", 4),
        text("BIM", 2),
        text("PROCESSO", 20),
        text("EMPENHO_ANULACAO", 15),
        text("CODLO", 11),
        text("NOTA_ANULACAO", 12),
        filler(1),
        amount("VALOR_ANULACAO"),
        text("MOTIVO_ANULACAO", 50),
        date("DATA_ANULACAO"),
        filler(309),
        lineNumber(),
    });
    return r;
}

const RecordLayout& anulacaoLiquidacao()
{
    static const RecordLayout r("5", {
        literal("TIPO", "5", 1),
        text("ANO", 4),
        text("BIM", 2),
        text("PROC", 20),
        text("NEMPG", 15),
        text("CODLO", 11),
        text("NUMSUBA", 15),
        text("NUMSUB", 12),
        filler(1),
        amount("VADEM"),
        text("MOTIVO", 50),
        date("DATAE"),
        filler(294),
        lineNumber(),
    });
    return r;
}

const RecordLayout& anulacaoPagamento()
{
    static const RecordLayout r("6", {
        literal("TIPO", "6", 1),
        text("ANO", 4),
        text("BIM", 2),
        text("PROC", 20),
        text("NUMEROEMPENHO", 12),
        text("CODLO", 11),
        text("NUMEROOBCHEQUE", 30),
        text("NOTAANULA", 12),
        filler(1),
        amount("VALORANULA"),
        date("DATAANULA"),
        filler(184),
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

} // namespace qolt::layout::anexo14
