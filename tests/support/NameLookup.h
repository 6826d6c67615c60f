#pragma once
// A host name that never resolves (the ".invalid" domain is reserved for
// that), and whether this machine's name service says so.
#include <QString>

#include <netdb.h>
#include <sys/socket.h>

inline constexpr const char* kNameThatNeverResolves = "host-que-nao-existe.invalid";

// Empty when a look-up of kNameThatNeverResolves ends as "name not known";
// otherwise why it does not here (no name server answers, so the look-up
// fails as a temporary failure, or it resolves after all).
inline QString whyNoNameIsToldUnknown()
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const int failed = ::getaddrinfo(kNameThatNeverResolves, nullptr, &hints, &list);
    if (list)
        ::freeaddrinfo(list);
    if (failed == EAI_NONAME)
        return {};
    return QStringLiteral("the name service here does not answer \"%1\" as unknown (%2)")
        .arg(QLatin1String(kNameThatNeverResolves),
             failed ? QString::fromLocal8Bit(::gai_strerror(failed)) : QStringLiteral("it resolves"));
}
