/*
 * Times a single TCP connect without blocking. The constructor parses the address and starts the
 * connection, and isDone() asks the socket for news without waiting. Both end through finish(),
 * which fixes the outcome and closes the socket. The clock is read there, so a caller that asks
 * rarely gets a longer time than the network took.
 */
#include "engine/platform/ping.hpp"

#include <cerrno>
#include <cstdlib>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/core/steady_seconds.hpp"

namespace engine {

Ping::Ping(std::string_view address, Clock clock) : address_(address), clock_(std::move(clock)) {
    if (!clock_) clock_ = steadySeconds();
    started_ = clock_();
    size_t colon = address_.rfind(':');
    if (colon == std::string::npos) {
        finish(false);
        return;
    }
    std::string host = address_.substr(0, colon);
    char* end = nullptr;
    long port = std::strtol(address_.c_str() + colon + 1, &end, 10);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // A port of "80x" fails because strtol stops at the x, and inet_pton refuses host names rather
    // than looking them up.
    if (colon + 1 == address_.size() || *end != '\0' || port <= 0 || port > 65535 ||
        inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) {
        finish(false);
        return;
    }
    addr.sin_port = htons(static_cast<uint16_t>(port));
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        finish(false);
        return;
    }
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
        finish(true);
    else if (errno != EINPROGRESS)
        finish(false);
}

Ping::~Ping() {
    if (fd_ >= 0) ::close(fd_);
}

void Ping::finish(bool ok) {
    done_ = true;
    if (ok) {
        // Truncated to whole milliseconds: 0.0257 s gives 25. A failure leaves time_ at -1.
        time_ = static_cast<int>((clock_() - started_) * 1000.0);
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool Ping::isDone() {
    if (done_) return true;
    pollfd p{fd_, POLLOUT, 0};
    if (::poll(&p, 1, 0) != 1) return false;
    // Writable only means the connect has ended; SO_ERROR tells success from refusal.
    int err = 0;
    socklen_t len = sizeof err;
    finish(::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0);
    return true;
}

}  // namespace engine
