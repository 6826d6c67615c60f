/*
 * Defines the fixed-width layouts of the Anexo 42 managing-units file. The header is built anew on
 * each call because the width of its organ code is a parameter; the other records are
 * function-local statics returned by reference. Every detail record is constructed with kReg,
 * whatever its TIPO literal. So kind(), and with it the log lines, report "1" for records 2, 3 and
 * 4 alike.
 */
#include "annex_text/layout/Anexo42Layout.h"

namespace qolt::layout::anexo42 {

namespace {
// The file logs every problem of its records as record "1".
constexpr const char* kReg = "1";
} // namespace

// A width of zero or less becomes 1, since the RecordLayout constructor throws for a field without
// width. A code of 6 characters gives a 162-character header.
RecordLayout header(int codorgaoWidth)
{
    return RecordLayout("0", {
        literal("ARQUIVO", "0ANEXO42   ", 11),
        text("ANO", 4),
        text("BIM", 2),
        text("TIPOARQUIVO", 1),
        text("HORA", 8),
        text("DATA", 10),
        text("CODORGAO", codorgaoWidth > 0 ? codorgaoWidth : 1), // as stored
        text("NOMEORGAO", 100),
        filler(10),
        literal("LINHA", "0000000001", 10),
    });
}

const RecordLayout& entidade()
{
    static const RecordLayout r(kReg, {
        literal("TIPO", "1", 1),
        zeros("CODINSTITUT", 10),
        text("UNIDADEGESTORA", 100),
        digitsOf(zeros("CNPJ", 14)),
        literal("PERSONALIDADE", "1", 1),
        text("ADMINISTRACAO", 1),
        text("NATUREZA", 2),
        literal("SITU", "1", 1),
        text("NORMA", 20),
        text("DTNORMA", 10),
        text("LOGRADOURO", 50),
        text("BAIRRO", 50),
        filler(10),
        filler(50),
        zeros("CEP", 10),
        text("CIDADE", 50),
        text("UF", 2),
    });
    return r;
}

const RecordLayout& responsavel()
{
    // The mandate dates use textWhole, so a stored year longer than four characters is written
    // whole and makes the line longer than 370.
    static const RecordLayout r(kReg, {
        literal("TIPO", "2", 1),
        digitsOf(zeros("CPF", 11)),
        text("NOME", 100),
        text("CARGO", 30),
        literal("TIPORESP", "3", 1),
        textWhole("DATAINICIO", 10), // "01/01/" + the year as stored, whole
        textWhole("DATAFIM", 10),    // "31/12/" + the year as stored, whole
        text("LOGRADOURO", 50),
        text("BAIRRO", 50),
        filler(5),
        filler(50),
        zeros("CEP", 10),
        text("CIDADE", 30),
        text("UF", 2),
        zeros("CODINSTITUT", 10),
    });
    return r;
}

const RecordLayout& unidade()
{
    static const RecordLayout r(kReg, {
        literal("TIPO", "3", 1),
        zeros("CODINSTITUT", 10),
        text("NOME", 100),
        literal("CNPJ", "00000000000000", 14),
        literal("SITU", "1", 1),
        text("NORMA", 20),
        text("DTNORMA", 10),
        filler(110),
        filler(50),
        literal("CEP", "0000000000", 10),
        filler(50),
        filler(2),
        zeros("CODINSTUG", 10),
    });
    return r;
}

const RecordLayout& ordenador()
{
    // Keeps the 370-character shape of record "2": its dates, address, city and state become
    // blanks and its postal code a literal of zeros.
    static const RecordLayout r(kReg, {
        literal("TIPO", "4", 1),
        digitsOf(zeros("CPF", 11)),
        text("NOME", 100),
        text("CARGO", 30),
        literal("TIPORESP", "3", 1),
        filler(20),
        filler(100),
        filler(5),
        filler(50),
        literal("CEP", "0000000000", 10),
        filler(30),
        filler(2),
        zeros("CODINSTITUT", 10),
    });
    return r;
}

const RecordLayout& trailer()
{
    static const RecordLayout r("9", {literal("TIPO", "9", 1)});
    return r;
}

} // namespace qolt::layout::anexo42
