/*
 * Carries out platform requests and follows up on the programs it starts. openURL checks and
 * records an address, then may spawn the opener; the child waits in children_ until reapOpeners,
 * run from input() each frame, collects its exit status. A failure to start and a bad exit both
 * end in failed(), which logs and calls the handler. The reachability probe and the device model
 * are independent of that path.
 */
#include "engine/platform/app_services.hpp"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/runtime.hpp"

extern char** environ;

namespace engine {

AppServices::AppServices(std::string dataFolder, bool openForReal)
    : dataFolder_(std::move(dataFolder)), openForReal_(openForReal) {}

bool AppServices::acceptableURL(std::string_view url) {
    auto startsWithNoCase = [&](std::string_view p) {
        if (url.size() < p.size()) return false;
        // Only the address is lowered, so the prefix p must be given in lower case.
        for (size_t i = 0; i < p.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
        return true;
    };
    std::string_view rest;
    if (startsWithNoCase("https://"))
        rest = url.substr(8);
    else if (startsWithNoCase("http://"))
        rest = url.substr(7);
    else
        return false;
    if (rest.empty() || rest.front() == '/') return false;  // no host
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;  // no spaces or controls
    return true;
}

bool AppServices::openURL(Runtime& rt, std::string_view url) {
    if (!acceptableURL(url)) {
        rt.log().warning("Refusing to open \"" + std::string(url) +
                         "\": only http and https addresses are opened");
        return false;
    }
    // Recorded before any attempt to open it, so the list also holds addresses whose opener later
    // fails.
    opened_.emplace_back(url);
    if (rt.trace().enabled()) rt.trace().event("url_opened", {{"url", std::string(url)}});
    if (!openForReal_) {
        rt.log().debug("open address (recorded, not opened): " + std::string(url));
        return true;
    }
    // argv needs writable, null-terminated strings, hence the local copies. The check above
    // ensures the argument starts with http, so the opener cannot take it for an option.
    std::string arg(url);
    std::string prog = opener_;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself instead of setting errno.
    if (int e = posix_spawnp(&pid, opener_.c_str(), nullptr, nullptr, argv, environ); e != 0) {
        failed(rt, arg, "cannot start " + opener_ + ": " + std::strerror(e));
        return false;
    }
    // True from here means only that the opener started; its exit status is judged later in
    // reapOpeners.
    children_.push_back({pid, arg});
    return true;
}

void AppServices::failed(Runtime& rt, const std::string& url, const std::string& why) {
    rt.log().warning("Could not open \"" + url + "\": " + why);
    if (openFailed_) openFailed_(url);
}

void AppServices::reapOpeners(Runtime& rt) {
    // Each finished opener is waited for, so none is left a zombie until the game exits.
    std::erase_if(children_, [&](const Child& c) {
        int status = 0;
        // WNOHANG makes this return 0 at once for a running child, so the frame never waits. If
        // waitpid itself fails, the entry is dropped without a report.
        pid_t r = waitpid(c.pid, &status, WNOHANG);
        if (r == 0) return false;  // still running
        if (r == c.pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
            failed(rt, c.url,
                   opener_ + (WIFEXITED(status) ? " exited with status " + std::to_string(WEXITSTATUS(status))
                                                : std::string(" was killed")));
        return true;
    });
}

AppServices::~AppServices() {
    // Openers still running at exit are left to finish on their own; those done are reaped.
    for (const Child& c : children_) {
        int status = 0;
        waitpid(c.pid, &status, WNOHANG);
    }
}

void AppServices::quit(Runtime& rt) { rt.quit(); }

// Blocks the calling thread for up to about timeoutMs while the connection is pending. No data is
// sent; the socket is closed as soon as the outcome is known.
bool AppServices::internetReachable(int timeoutMs) const {
    size_t colon = probeAddress_.rfind(':');
    if (probeAddress_.empty() || colon == std::string::npos) return false;
    std::string host = probeAddress_.substr(0, colon);
    // atoi gives 0 for text that is not a number, which the range check below turns into false.
    int port = std::atoi(probeAddress_.c_str() + colon + 1);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (port <= 0 || port > 65535 || inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) return false;
    // Non-blocking, so that connect returns at once and poll sets the limit on the wait.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool ok = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        ok = true;
    } else if (errno == EINPROGRESS) {
        // The socket becomes writable when the attempt succeeds and also when it fails, so
        // SO_ERROR has to tell the two apart.
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, timeoutMs) == 1) {
            int err = 0;
            socklen_t len = sizeof err;
            ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
        }
    }
    ::close(fd);
    return ok;
}

// A name that was set wins, then the first line of the kernel's product name file, then "Desktop"
// if that is missing or empty.
std::string AppServices::deviceModel() const {
    if (!deviceModel_.empty()) return deviceModel_;
    std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
    std::string model;
    if (in && std::getline(in, model) && !model.empty()) return model;
    return "Desktop";
}

}  // namespace engine
