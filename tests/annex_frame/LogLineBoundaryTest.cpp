// The validation log's codes at the ends of their table: 1 and 7 have their
// texts, 0 and 8 none; only code 7 takes its own wording, 6 and 8 the usual one.
#include "annex_text/AnnexFileWriter.h"

#include <gtest/gtest.h>

using namespace qolt;

TEST(LogLineBoundary, EveryCodeOfTheTableAndOneEitherSide)
{
    const char* const texts[] = {
        "",
        "Campo Vazio",
        "Tabela Vazia",
        "Registro não Encontrado",
        "Informação do Registro Inválida",
        "Código da Receita não pode Receber Movimento",
        "Receita Realizada no Exercício inferior a do Bimestre",
        "Receita não encontrada na Tabela do VUK/QX",
        "",
    };
    for (int code = 0; code <= 8; ++code)
        EXPECT_EQ(logErroDescricao(code), QString::fromUtf8(texts[code])) << code;
    EXPECT_EQ(logErroDescricao(-1), QString());

    const struct {
        int code;
        const char* line;
    } lines[] = {
        {6, "Registro:2 Sequência:9 Erro:6 Descrição do Erro: Receita Realizada no Exercício inferior a do "
            "Bimestre(Campo:C)"},
        {7, "Registro:2 Sequência:9 Erro: C Nº T Inválido"},
        {8, "Registro:2 Sequência:9 Erro:8 Descrição do Erro: (Campo:C)"},
    };
    for (const auto& l : lines)
        EXPECT_EQ(logErroLinha(QStringLiteral("2"), 9, QStringLiteral("T"), QStringLiteral("C"), l.code),
                  QString::fromUtf8(l.line))
            << l.code;
}
