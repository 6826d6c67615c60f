/*
 * Defines the fixed-width layouts of the Anexo 21 agreements file: a header, an agreement record,
 * transfer and amendment records, and a trailer. Each accessor builds its RecordLayout once in a
 * function-local static and returns a reference. The width checks in the RecordLayout constructor
 * therefore run on first use, and later callers share the same table. The widths sum to the line
 * lengths given in the header file, such as 435 for record "1".
 */
#include "annex_text/layout/Anexo21Layout.h"

namespace qolt::layout::anexo21 {

const RecordLayout& header()
{
    // The declared length is 250, but CODORGAO is written as stored, so an organ code of other
    // than four characters makes the real line longer or shorter.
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
        filler(100),
        lineNumber(),
    });
    return r;
}

// VINCULO, in records "1" to "3", is the number of the agreement's record "1"
// (its first one when it has several), which links the records.
const RecordLayout& convenio()
{
    static const RecordLayout r("1", {
        literal("TIPO", "1", 1),
        text("ANO", 4),
        text("BIM", 2),
        text("NumeroProcesso", 10),
        digitsOf(text("CNPJRecebedor", 14)),
        text("NomeRecebedor", 50),
        text("Objeto", 150),
        text("FonteRecurso", 38),
        amount11("ValorFonte"),
        filler(30),
        literal("ZEROS1", "00000000000000", 14),
        filler(30),
        literal("ZEROS2", "00000000000000", 14),
        date("InicioVigencia"),
        date("TerminoVigencia"),
        date("DataAssinatura"),
        date("DataPublicacao"),
        filler(9),
        zeros("VINCULO", 5),
        lineNumber(),
    });
    return r;
}

const RecordLayout& repasse()
{
    // Sums to 165; Balco keeps only the value's digits, zero-filled on the left to 14.
    static const RecordLayout r("2", {
        literal("TIPO", "2", 1),
        text("ANO", 4),
        text("BIM", 2),
        text("Processo", 10),
        filler(1),
        text("Conta", 51),
        date("DataEntregaRecurso"),
        amount11("ValorRepasse"),
        digitsOf(zeros("Balco", 14)), // the ledger account
        amount11("ValorExecutado"),
        date("DataRecSaldo"),
        date("DataPrestVodado"),
        filler(9),
        zeros("VINCULO", 5),
        lineNumber(),
    });
    return r;
}

const RecordLayout& aditivo()
{
    static const RecordLayout r("3", {
        literal("TIPO", "3", 1),
        text("ANO", 4),
        text("BIM", 2),
        text("NumeroContrato", 10),
        filler(2),
        text("NumeroTermo", 20),
        text("Objeto", 150),
        amount11("ValorAditivo"),
        date("VigIni"),
        date("VigFim"),
        date("DataAssinatura"),
        date("dtpubl"),
        filler(7),
        zeros("VINCULO", 5),
        lineNumber(),
    });
    return r;
}

const RecordLayout& trailer()
{
    // TIPO, 239 blanks and the line number make 250, the header's declared width.
    static const RecordLayout r("9", {
        literal("TIPO", "9", 1),
        filler(239),
        lineNumber(),
    });
    return r;
}

} // namespace qolt::layout::anexo21
