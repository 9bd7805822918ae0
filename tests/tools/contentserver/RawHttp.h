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

RawReply RawGet(int port, const std::string& path,
                std::chrono::milliseconds readTimeout = std::chrono::milliseconds(2000),
                const std::string& method = "GET");

// The value of a header in a raw reply, or "" when absent.
std::string HeaderValue(const RawReply& reply, const std::string& name);
