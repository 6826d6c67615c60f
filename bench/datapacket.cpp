// Times loading a large datapacket (the other modules' RREO and RGF packets
// grow to this size in a big municipality) against its floor, a plain scan of
// the packet's rows and attributes into typed values, each the best of three,
// and prints the memory the first loaded dataset held against the size of the
// file.
//
//   bench_datapacket [rows ...]     (default 400000, about 69 MB)
#include "bench/BenchSupport.h"

#include "platform/dataset/ClientDataSet.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace qolt;
using namespace bench;

namespace {

// A packet as the accounting module writes it: UTF-8, one ROW per account and
// period with its code, description, level, date and amounts. The codes and
// their descriptions come from a chart of 2,000 accounts; the amounts differ
// from row to row.
QByteArray makePacket(int rows)
{
    QByteArray out;
    out.reserve(qsizetype(rows) * 180 + 1024);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
           "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
           "<FIELD attrname=\"CODIGO\" fieldtype=\"string\" WIDTH=\"30\"/>"
           "<FIELD attrname=\"DESCRICAO\" fieldtype=\"string\" WIDTH=\"120\"/>"
           "<FIELD attrname=\"NIVEL\" fieldtype=\"i4\"/>"
           "<FIELD attrname=\"DATA\" fieldtype=\"date\"/>"
           "<FIELD attrname=\"PREVISTO\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"15\"/>"
           "<FIELD attrname=\"REALIZADO\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"15\"/>"
           "<FIELD attrname=\"ACUMULADO\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"15\"/>"
           "</FIELDS><PARAMS/></METADATA><ROWDATA>";
    const char* words[] = {"RECEITA", "IMPOSTO", "TAXA", "CONTRIBUIÇÃO", "TRANSFERÊNCIA", "SERVIÇOS", "PATRIMONIAL"};
    for (int i = 0; i < rows; ++i) {
        const int account = i % 2000;
        const QByteArray code = QByteArray::number(1 + account / 400) + '.' + QByteArray::number(1 + account / 100 % 4)
                                + '.' + QByteArray::number(account % 100) + ".00.00";
        const qint64 a = (qint64(i) * 7919) % 100000000;
        const qint64 b = (qint64(i) * 104729) % 100000000;
        out += "<ROW CODIGO=\"" + code + "\" DESCRICAO=\"" + words[account % 7] + " DA CONTA " + code + " - "
               + words[(account / 7) % 7] + "\" NIVEL=\"" + QByteArray::number(1 + account % 7) + "\" DATA=\"2016"
               + QByteArray::number(10 + i % 3) + "30\" PREVISTO=\"" + QByteArray::number(a / 100) + '.'
               + QByteArray::number(10 + a % 90) + "\" REALIZADO=\"" + QByteArray::number(b / 100) + '.'
               + QByteArray::number(10 + b % 90) + "\" ACUMULADO=\"" + QByteArray::number((a + b) / 100) + '.'
               + QByteArray::number(10 + (a + b) % 90) + "\"/>\r\n";
    }
    out += "</ROWDATA></DATAPACKET>";
    return out;
}

// A plain number of the packet ("-1234.56") as an exact decimal.
Decimal plainDecimal(QByteArrayView b)
{
    Int128 m = 0;
    int scale = -1;
    const bool negative = b.startsWith('-');
    for (qsizetype i = negative ? 1 : 0; i < b.size(); ++i) {
        if (b.at(i) == '.') {
            scale = 0;
            continue;
        }
        m = m * 10 + (b.at(i) - '0');
        if (scale >= 0)
            ++scale;
    }
    return Decimal::fromScaled(negative ? -m : m, scale < 0 ? 0 : scale);
}

// The floor: the file read whole, then each ROW's attributes found and made
// values of their fields' kinds (texts decoded, integers, dates, exact
// amounts), nothing kept. Returns the rows met.
int scanFloor(const QString& path, qint64* checksum)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray all = f.readAll();
    const QByteArrayView v(all);
    int rows = 0;
    qint64 sum = 0;
    for (qsizetype at = v.indexOf("<ROW "); at >= 0; at = v.indexOf("<ROW ", at)) {
        ++rows;
        at += 5;
        const qsizetype close = v.indexOf("/>", at);
        while (at < close) {
            const qsizetype eq = v.indexOf('=', at);
            const qsizetype open = eq + 1;
            const qsizetype shut = v.indexOf('"', open + 1);
            const QByteArrayView name = v.sliced(at, eq - at).trimmed();
            const QByteArrayView value = v.sliced(open + 1, shut - open - 1);
            if (name == "CODIGO" || name == "DESCRICAO")
                sum += QString::fromUtf8(value).size();
            else if (name == "NIVEL")
                sum += value.toInt();
            else if (name == "DATA")
                sum += QDate(value.first(4).toInt(), value.sliced(4, 2).toInt(), value.sliced(6, 2).toInt()).day();
            else
                sum += plainDecimal(value).scale();
            at = shut + 1;
            while (at < close && v.at(at) == ' ')
                ++at;
        }
    }
    *checksum = sum;
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QByteArray(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes << 400000;
    QTemporaryDir dir;
    for (const int rows : sizes) {
        const QString path = dir.filePath(QStringLiteral("RREO_%1.XML").arg(rows));
        {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(makePacket(rows)) < 0) {
                std::printf("cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
        const qint64 fileBytes = QFileInfo(path).size();
        std::printf("datapacket of %d rows, %.1f MB\n", rows, double(fileBytes) / 1e6);

        // Each side three times, alternately; the best time of each is printed,
        // and the memory of the first load (later loads reuse the heap it grew).
        int scanned = 0;
        qint64 checksum = 0;
        int loaded = 0;
        Run floor, load;
        for (int round = 0; round < 3; ++round) {
            const Run f = measure([&] { scanned = scanFloor(path, &checksum); });
            const Run l = measure([&] {
                ClientDataSet ds;
                ds.loadFromFile(path);
                loaded = ds.recordCount();
                // The dataset's own memory, while it lives.
            });
            if (round == 0 || f.ms < floor.ms)
                floor = f;
            if (round == 0) {
                load = l;
            } else if (l.ms < load.ms) {
                load.ms = l.ms;
                load.cpuMs = l.cpuMs;
            }
        }
        const double peakMb = double(load.peakKb - load.startKb) * 1024.0 / 1e6;
        std::printf("  load:  %6lld ms (cpu %lld ms), %d rows; RSS %ld KiB at start, peak %ld KiB (+%ld KiB)\n",
                    static_cast<long long>(load.ms), static_cast<long long>(load.cpuMs), loaded, load.startKb,
                    load.peakKb, load.peakKb - load.startKb);
        std::printf("  floor: %6lld ms (cpu %lld ms), the file read and its %d rows scanned into typed values "
                    "(checksum %lld)\n",
                    static_cast<long long>(floor.ms), static_cast<long long>(floor.cpuMs), scanned,
                    static_cast<long long>(checksum));
        std::printf("  ratio load / floor: %.2f; peak above start / file size: %.2f\n",
                    floor.ms > 0 ? double(load.ms) / double(floor.ms) : 0.0, peakMb * 1e6 / double(fileBytes));
    }
    return 0;
}
