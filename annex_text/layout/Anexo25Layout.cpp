/*
 * Defines the fixed-width layouts of the Anexo 25 advances file, each built once in a
 * function-local static and returned by reference. The header, the return record "2" and the
 * trailer all sum to 240 characters, while the advance record "1" is 301.
 */
#include "annex_text/layout/Anexo25Layout.h"

namespace qolt::layout::anexo25 {

const RecordLayout& header()
{
    static const RecordLayout r("0", {
        literal("TIPO", "0", 1),
        text("ARQUIVO", 10),
        text("ANO", 4),
        text("BIM", 2),
        text("TIPOARQUIVO", 1),
        text("HORA", 8),
        text("DATA", 10),
        asStored("CODORGAO", 4), // the organ code as stored, its length not logged
        text("NOMEORGAO", 100),
        filler(90),
        lineNumber(),
    });
    return r;
}

// The bimester comes before the year in the detail records.
const RecordLayout& adiantamento()
{
    // VALOR_SUPRIMENTO uses amount and keeps every significant digit, whereas the returns' VALOR
    // and SALDO use amount11 and keep at most eleven.
    static const RecordLayout r("1", {
        literal("TIPO", "1", 1),
        text("BIM", 2),
        text("ANO", 4),
        text("PROCESSO", 20),
        filler(1),
        text("ORGAO_BENEFICIADO", 50),
        text("OBJETO", 50),
        text("FUNDAMENTACAO_LEGAL", 2),
        text("NOME", 50),
        digitsOf(text("CPF", 11)),
        text("MATRICULA", 20),
        text("CARGO", 40),
        date("DATA_CONCESSAO"),
        text("EMPENHO", 12),
        amount("VALOR_SUPRIMENTO"),
        filler(4),
        lineNumber(),
    });
    return r;
}

const RecordLayout& devolucao()
{
    // The 134 blanks before the line number bring this record to 240: 96 characters of data, plus
    // 134, plus 10.
    static const RecordLayout r("2", {
        literal("TIPO", "2", 1),
        text("BIM", 2),
        text("ANO", 4),
        text("PROCESSO", 20),
        filler(1),
        date("DATAENTREGA"),
        text("PRAZO", 10),
        amount11("VALOR"),
        amount11("SALDO"),
        date("DATARECOLHIMENTO"),
        date("DATAPRESTACAO"),
        filler(134),
        lineNumber(),
    });
    return r;
}

const RecordLayout& trailer()
{
    static const RecordLayout r("9", {
        literal("TIPO", "9", 1),
        filler(229),
        lineNumber(),
    });
    return r;
}

} // namespace qolt::layout::anexo25
