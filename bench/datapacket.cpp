// Times loading a large datapacket (the other modules' RREO and RGF packets
// grow to this size in a big municipality) against the floor of reading the
// file's bytes, and prints the memory the loaded dataset holds against the
// size of the file.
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

        qint64 read = 0;
        const Run floor = measure([&] {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                read = f.readAll().size();
        });
        int loaded = 0;
        const Run load = measure([&] {
            ClientDataSet ds;
            ds.loadFromFile(path);
            loaded = ds.recordCount();
            // The dataset's own memory, while it lives.
        });
        const double peakMb = double(load.peakKb - load.startKb) * 1024.0 / 1e6;
        std::printf("  load:  %6lld ms (cpu %lld ms), %d rows; RSS %ld KiB at start, peak %ld KiB (+%ld KiB)\n",
                    static_cast<long long>(load.ms), static_cast<long long>(load.cpuMs), loaded, load.startKb,
                    load.peakKb, load.peakKb - load.startKb);
        std::printf("  floor: %6lld ms (cpu %lld ms), the file's %lld bytes read\n", static_cast<long long>(floor.ms),
                    static_cast<long long>(floor.cpuMs), static_cast<long long>(read));
        std::printf("  ratio load / floor: %.2f; peak above start / file size: %.2f\n",
                    floor.ms > 0 ? double(load.ms) / double(floor.ms) : 0.0, peakMb * 1e6 / double(fileBytes));
    }
    return 0;
}
