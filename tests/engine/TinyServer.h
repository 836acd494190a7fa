/*
 * Serves canned HTTP replies over real sockets, so a client can be tested without a network.
 * Constructing the server binds and listens, which fixes the port for url(); start() then launches
 * the accept thread, and each accepted connection gets a thread that reads one request, looks its
 * path up in routes and replies. Those threads read routes without a lock, so fill it before
 * start() and leave it unchanged while requests can arrive. The loops check one atomic stop flag
 * between short polls, and the destructor sets it before joining the threads.
 */
#pragma once
// A web server of the tests' own on 127.0.0.1 that answers GET requests by
// path, and a PNG to serve.

#include <SDL.h>
#include <SDL_image.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// A PNG of w x h, red on the left half and blue on the right.
inline std::string pngBytes(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows lie pitch bytes apart, which can be more than w * 4, so the row offset has to
            // use pitch.
            auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            // With w = 5, w / 2 is 2: columns 0 and 1 are red, 2 to 4 blue.
            p[0] = x < w / 2 ? 255 : 0;
            p[1] = 0;
            p[2] = x < w / 2 ? 0 : 255;
            p[3] = 255;
        }
    // The process id keeps test programs running at the same time from overwriting each other's
    // file.
    const std::string file = (std::filesystem::temp_directory_path() / ("ludo-pic-" + std::to_string(::getpid()) + ".png")).string();
    IMG_SavePNG(s, file.c_str());
    SDL_FreeSurface(s);
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::filesystem::remove(file);
    return ss.str();
}

// Answers GET requests by path on a loopback port until it goes.
class TinyServer {
public:
    struct Reply {
        std::string head;     // status line and headers, without the blank line
        std::string body;
        bool endless = false;  // keeps sending until the client hangs up
        bool silent = false;   // never answers
    };
    std::map<std::string, Reply> routes;

    TinyServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port; getsockname() below reads back which one.
        a.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 8);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~TinyServer() {
        stop_ = true;
        // The accept thread goes first: it is the one that adds to clients_, so the vector no
        // longer changes while the loop joins its threads.
        if (accept_.joinable()) accept_.join();
        for (auto& t : clients_) t.join();
        ::close(fd_);
    }
    void start() { accept_ = std::thread([this] { acceptLoop(); }); }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    int fd_ = -1, port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread accept_;
    std::vector<std::thread> clients_;

    void acceptLoop() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c >= 0) clients_.emplace_back([this, c] { serve(c); });
        }
    }
    void serve(int c) {
        std::string request;
        char buf[2048];
        while (request.find("\r\n\r\n") == std::string::npos && !stop_) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, size_t(n));
        }
        const size_t sp = request.find(' '), sp2 = request.find(' ', sp + 1);
        // In "GET /a.png HTTP/1.1" the spaces are at 3 and 10, so this takes 6 characters from 4:
        // "/a.png".
        const std::string path = sp == std::string::npos ? "" : request.substr(sp + 1, sp2 - sp - 1);
        auto it = routes.find(path);
        Reply r = it != routes.end() ? it->second : Reply{"HTTP/1.1 404 Not Found\r\nContent-Length: 0", ""};
        if (r.silent) {
            while (!stop_) {
                pollfd p{c, POLLIN, 0};
                if (::poll(&p, 1, 20) > 0 && ::recv(c, buf, sizeof buf, 0) <= 0) break;  // hung up
            }
        } else {
            std::string out = r.head + "\r\n\r\n" + r.body;
            send(c, out);
            std::string chunk(16384, 'x');
            while (r.endless && !stop_ && send(c, chunk)) {}
        }
        ::close(c);
    }
    static bool send(int c, const std::string& s) {
        size_t done = 0;
        while (done < s.size()) {
            // MSG_NOSIGNAL turns a hung-up client into an error return instead of a SIGPIPE that
            // would end the test program. A call may take only part of the data, hence the loop.
            ssize_t n = ::send(c, s.data() + done, s.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += size_t(n);
        }
        return true;
    }
};

// Headers of a plain 200 answer.
inline std::string ok(const std::string& type, const std::string& body) {
    // Ends without a blank line because serve() adds it between head and body.
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close";
}

}  // namespace testing_support
