// The LDO document's integer leaves at the ends of their ranges: a signed
// 64-bit measure value at both ends and just past the 32-bit range, the
// unsigned 32-bit organ code at zero and at its largest value, each written
// with all its digits and read back unchanged.
#include "XmlExportTestSupport.h"

#include "xml_binding/ldo/XSD_LDO.h"
#include "xml_export/SalvarXML.h"

#include <limits>

using namespace qolt::xml;

TEST(LdoLeafRanges, IntegerLeavesKeepEveryDigitAtTheEndsOfTheirRanges)
{
    const struct {
        qint64 valor;
        const char* text;
    } valores[] = {
        {std::numeric_limits<qint64>::min(), "-9223372036854775808"},
        {-2147483649LL, "-2147483649"},  // just below the 32-bit range
        {-1, "-1"},
        {0, "0"},
        {2147483648LL, "2147483648"},    // just above it
        {4294967296LL, "4294967296"},    // just above the unsigned 32-bit range
        {std::numeric_limits<qint64>::max(), "9223372036854775807"},
    };
    const struct {
        quint32 codigo;
        const char* text;
    } codigos[] = {{0u, "0"}, {4294967295u, "4294967295"}};

    for (const auto& v : valores) {
        for (const auto& c : codigos) {
            SCOPED_TRACE(std::string(v.text) + " / " + c.text);
            TXMLDocument doc;
            doc.SetOptions(doNodeAutoCreate | doNodeAutoIndent);
            doc.SetEncoding(QStringLiteral("ISO-8859-1"));
            const auto remessa = doc.GetDocBinding<XSD_LDO::TXMLRemessa>(QStringLiteral("remessa"));
            remessa.Set_codigoOrgao(c.codigo);
            const auto medida = remessa.riscosFiscaisProvidencias02().passivosContingentes02().Add().Add()
                                    .providencias02().providenciaSimples02();
            medida.Set_valor(v.valor);
            EXPECT_EQ(medida.valor(), v.valor);
            EXPECT_EQ(remessa.codigoOrgao(), c.codigo);

            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("LDO.XML"));
            SalvarXML(doc.XML(), path);
            const QByteArray bytes = xmltest::readBytes(path);
            EXPECT_TRUE(bytes.contains("<valor>" + QByteArray(v.text) + "</valor>")) << bytes.constData();
            EXPECT_TRUE(bytes.contains("<codigoOrgao>" + QByteArray(c.text) + "</codigoOrgao>")) << bytes.constData();
        }
    }
}
