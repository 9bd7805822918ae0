// contentserver: serves the game's downloadable content on 127.0.0.1 for development and tests.
//   contentserver --root content --port 0 --fault 404@/Quenby/neonharbor.mp3 --fault drip:20000
#include <pthread.h>
#include <signal.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <vector>

#include "ContentServer.h"

int main(int argc, char** argv) {
    CLI::App app{"Static content server with fault injection (127.0.0.1 only)"};
    std::string root = "content";
    int port = 8642;
    std::vector<std::string> faults;
    app.add_option("--root", root, "Folder holding Quenby/ and Ravlune/");
    app.add_option("--port", port, "Port to listen on; 0 picks a free one")->check(CLI::Range(0, 65535));
    app.add_option("--fault", faults,
                   "KIND[@PATH]: KIND is 404, 500, stall:BYTES, drip:BYTES_PER_SECOND or drop:BYTES; "
                   "PATH like /Quenby/song.mp3 (default: every path)");
    CLI11_PARSE(app, argc, argv);

    // Block the stop signals before the server's threads exist, so they inherit the mask and the
    // main thread alone takes them, in sigwait.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    contentserver::ContentServer server(root);
    for (const std::string& text : faults) {
        const auto at = text.find('@');
        const std::string kind = text.substr(0, at);
        const std::string path = at == std::string::npos ? "*" : text.substr(at + 1);
        const auto fault = contentserver::ParseFault(kind);
        if (!fault || path.empty()) {
            std::fprintf(stderr, "contentserver: bad --fault %s\n", text.c_str());
            return 2;
        }
        server.SetFault(path, *fault);
    }
    std::string error;
    if (!server.Start(port, error)) {
        std::fprintf(stderr, "contentserver: %s\n", error.c_str());
        return 1;
    }
    std::printf("contentserver: serving %s at %s (port %d)\n", root.c_str(), server.BaseUrl().c_str(),
                server.port());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
    return 0;
}
