// The fiscal document of a liquidation at the edges of its rules: an access
// key of exactly 44 characters and one either side, a note number of nine
// characters and of ten, a document kind of one character and of two.
#include "annex_text/GerarAnexo14.h"

#include <gtest/gtest.h>

using namespace qolt;
using namespace qolt::anexo14;

TEST(FiscalDocumentBoundary, KeyLengthNoteNumberAndDocumentKindAtTheirEdges)
{
    const QString key44 = QStringLiteral("35160511222333000181550010000123451000123458");
    ASSERT_EQ(key44.size(), 44);
    const struct {
        const char* name;
        QString nota, nfeant, nfe, doc;
        QString tipo, numero;
    } cases[] = {
        {"key of 44", "1", "", key44, "XX", "0030", "1"},
        {"key of 43", "1", "", key44.left(43), "XX", "", "1"},
        {"key of 45", "1", "", key44 + QLatin1Char('9'), "XX", "", "1"},
        {"old key of 44 among other characters", "1", "NFe " + key44, "", "XX", "0030", "1"},
        {"note number of 9", "123456789", "", "", "XX", "", "123456789"},
        {"note number of 10: its last 9", "1234567890", "", "", "XX", "", "234567890"},
        {"points do not count", "123.456.789", "", "", "XX", "", "123456789"},
        {"document kind of 1 character", "1", "", "", "X", "0041", "1"},
        {"document kind of 2 characters", "1", "", "", "XY", "", "1"},
        {"document kind of 1 character between blanks: 3 long", "1", "", "", " X ", "", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DocumentoFiscal d = documentoFiscal(c.nota, QString(), c.nfeant, c.nfe, c.doc);
        EXPECT_EQ(d.tipo, c.tipo);
        EXPECT_EQ(d.nota, c.numero);
    }
}
