/*
 * Opens a listening socket on the loopback address and gives out its port; if a step fails, the
 * object stays in its not-listening state.
 */
#include "tests/support/loopback.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

LoopbackListener::LoopbackListener() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The port was left at 0, so bind picks a free one and getsockname reads back which.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    port_ = ntohs(addr.sin_port);
}

std::string LoopbackListener::address() const { return "127.0.0.1:" + std::to_string(port_); }

void LoopbackListener::close() {
    if (fd_ >= 0) ::close(fd_);
    // Makes a second close, such as the destructor's, do nothing.
    fd_ = -1;
}

}  // namespace testing_support
