#include "annex_text/layout/AnexoLdoLayout.h"

#include <stdexcept>

namespace qolt::layout::anexoldo {

namespace {

constexpr FieldSpec kDetailStart = literal("TIPO", "1 ", 2);

} // namespace

// "0A29_", the year and bimester twice, the file type, the time and the date
// (or the date and the time), the organ code as stored, its name.
RecordLayout header(bool dateFirst, int codorgaoWidth)
{
    const FieldSpec hora = text("HORA", 8);
    const FieldSpec data = text("DATA", 10);
    return RecordLayout("0", {
        text("ANEXO", 5),
        text("ANO", 4),
        text("BIM", 2),
        text("ANO2", 4),
        text("BIM2", 2),
        text("TIPOARQUIVO", 1),
        dateFirst ? data : hora,
        dateFirst ? hora : data,
        text("CODORGAO", codorgaoWidth > 0 ? codorgaoWidth : 1),
        text("NOMEORGAO", 100),
        filler(10),
        lineNumber(),
    });
}

namespace {

// Fiscal targets.
const RecordLayout& anexo29()
{
    static const RecordLayout r("1", {
        kDetailStart,
        zeros("COD", 2),
        filler(35),
        amount("VCRRA"),
        amount("VCSTA"),
        amount("VPIBA"),
        amount("VCRRB"),
        amount("VCSTB"),
        amount("VPIBB"),
        amount("VCRRC"),
        amount("VCSTC"),
        amount("VPIBC"),
        filler(25),
        lineNumber(),
    });
    return r;
}

// Evaluation of the previous year's targets.
const RecordLayout& anexo30()
{
    static const RecordLayout r("1", {
        kDetailStart,
        zeros("COD", 2),
        filler(35),
        amount("VPREA"),
        amount("VPIBA"),
        amount("VMREB"),
        amount("VPIBB"),
        amount("VCBAC"),
        amount("VCA1C"),
        filler(67),
        lineNumber(),
    });
    return r;
}

// Targets compared with the three previous years.
const RecordLayout& anexo31()
{
    static const RecordLayout r("1", {
        kDetailStart,
        zeros("COD", 2),
        filler(35),
        amount("VANO1"),
        amount("VANO2"),
        amount("VPER1"),
        amount("VANO3"),
        amount("VPER2"),
        amount("VANO4"),
        amount("VPER3"),
        amount("VANO5"),
        amount("VPER4"),
        amount("VANO6"),
        amount("VPER5"),
        filler(7),
        lineNumber(),
    });
    return r;
}

// Evolution of net worth.
const RecordLayout& anexo32()
{
    static const RecordLayout r("1", {
        kDetailStart,
        zeros("COD", 2),
        filler(35),
        amount("VANO1"),
        amount("VPER1"),
        amount("VANO2"),
        amount("VPER2"),
        amount("VANO3"),
        amount("VPER3"),
        filler(67),
        lineNumber(),
    });
    return r;
}

// Origin and use of asset sales.
const RecordLayout& anexo33()
{
    static const RecordLayout r("1", {
        kDetailStart,
        zeros("COD", 2),
        filler(35),
        amount("VANO1"),
        amount("VANO2"),
        amount("VANO3"),
        filler(109),
        lineNumber(),
    });
    return r;
}

// Revenue waivers: the amounts from the last year to the first, then a zero compensation.
const RecordLayout& anexo35()
{
    static const RecordLayout r("1", {
        kDetailStart,
        text("SETOR", 50),
        text("TRIBUTO", 50),
        filler(50),
        amount("VANO3"),
        amount("VANO2"),
        amount("VANO1"),
        literal("ZERO", "00000000000000", 14),
        filler(34),
        lineNumber(),
    });
    return r;
}

// Margin for expansion of mandatory expenditure.
const RecordLayout& anexo36()
{
    static const RecordLayout r("1", {
        kDetailStart,
        zeros("COD", 2),
        filler(35),
        amount("VANO1"),
        filler(137),
        lineNumber(),
    });
    return r;
}

// Fiscal risks: the risk and the measure, each with its amount; no code.
const RecordLayout& anexo37()
{
    static const RecordLayout r("1", {
        kDetailStart,
        text("DESC1", 50),
        amount("VANO1"),
        text("DESC2", 50),
        amount("VANO2"),
        filler(60),
        lineNumber(),
    });
    return r;
}

} // namespace

const RecordLayout& detail(int annex)
{
    switch (annex) {
    case 29: return anexo29();
    case 30: return anexo30();
    case 31: return anexo31();
    case 32: return anexo32();
    case 33: return anexo33();
    case 35: return anexo35();
    case 36: return anexo36();
    case 37: return anexo37();
    default: throw std::logic_error("no annual LDO annex " + std::to_string(annex));
    }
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

} // namespace qolt::layout::anexoldo
