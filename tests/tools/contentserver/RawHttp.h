#pragma once
// A bare HTTP/1.1 client over a socket: sends the request path byte for byte (no client-side
// normalising or escaping) and reads what the server sends, noting whether it closed.
#include <chrono>
#include <string>

struct RawReply {
    int status = 0;
    std::string headers;
    std::string body;
    bool closedByServer = false;  // false: still open when the read timed out
};

// `headers` are extra header lines, each ending in "\r\n".
RawReply RawGet(int port, const std::string& path,
                std::chrono::milliseconds readTimeout = std::chrono::milliseconds(2000),
                const std::string& method = "GET", const std::string& headers = "");

// A connected socket to 127.0.0.1:`port` that has sent `bytes` (maybe nothing) and then holds
// still, as a stalled client does; -1 when it cannot connect. The caller closes it.
int OpenStalledClient(int port, const std::string& bytes);

// The value of a header in a raw reply, or "" when absent.
std::string HeaderValue(const RawReply& reply, const std::string& name);
