/*
 * A minimal HTTP client over loopback sockets that reports exactly what a server sent. RawGet
 * sends one request, reads until the server closes or goes silent, and splits the result into
 * headers and body for HeaderValue to search.
 */
#include "RawHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace {

int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// The caller owns the returned socket and must close it; -1 means the connection failed.
int OpenStalledClient(int port, const std::string& bytes) {
    const int fd = Connect(port);
    if (fd >= 0 && !bytes.empty()) ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    return fd;
}

RawReply RawGet(int port, const std::string& path, std::chrono::milliseconds readTimeout,
                const std::string& method, const std::string& headers) {
    RawReply reply;
    const int fd = Connect(port);
    if (fd < 0) return reply;
    // 600 ms becomes 0 seconds and 600000 microseconds.
    timeval tv{static_cast<time_t>(readTimeout.count() / 1000),
               static_cast<suseconds_t>((readTimeout.count() % 1000) * 1000)};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    const std::string request =
        method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers + "\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string raw;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            raw.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        // Zero means the server closed the stream; a timeout or an error gives -1.
        reply.closedByServer = n == 0;
        break;
    }
    ::close(fd);
    const auto split = raw.find("\r\n\r\n");
    if (split == std::string::npos) return reply;
    reply.headers = raw.substr(0, split);
    reply.body = raw.substr(split + 4);
    // In "HTTP/1.1 200" the code starts at index 9.
    if (reply.headers.size() > 12) reply.status = std::atoi(reply.headers.c_str() + 9);
    return reply;
}

std::string HeaderValue(const RawReply& reply, const std::string& name) {
    std::string lower = reply.headers;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    // The leading line break ties the match to the start of a header line.
    std::string key = "\r\n" + name + ":";
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    const auto at = lower.find(key);
    if (at == std::string::npos) return {};
    auto start = at + key.size();
    while (start < reply.headers.size() && reply.headers[start] == ' ') ++start;
    const auto end = reply.headers.find("\r\n", start);
    // The last header has no line break after it. The length is then huge, and substr cuts it at
    // the end of the text.
    return reply.headers.substr(start, end - start);
}
