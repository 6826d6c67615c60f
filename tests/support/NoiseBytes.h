#pragma once
#include <QByteArray>

namespace qolt::test {

// `size` bytes of noise, the same on every run (xorshift): the content of a
// file that is no database of any kind.
inline QByteArray noiseBytes(int size)
{
    QByteArray bytes(size, '\0');
    quint32 x = 2463534242u;
    for (char& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = char(x & 0xff);
    }
    return bytes;
}

} // namespace qolt::test
