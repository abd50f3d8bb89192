#pragma once
// Application services the game asks the platform for: open an address, quit, device facts, and
// whether the internet is reachable. Headless runs record addresses instead of opening them.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "engine/core/system.hpp"

namespace engine {

class Runtime;

class AppServices : public System {
  public:
    // `openForReal`: start the desktop's opener (windowed runs); otherwise only record the address.
    AppServices(std::string dataFolder, bool openForReal);
    ~AppServices() override;
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    const std::string& dataFolder() const { return dataFolder_; }

    // Only http and https addresses are accepted; anything else is refused with a warning. The opener is
    // started with an argument vector, never through a shell.
    bool openURL(Runtime& rt, std::string_view url);
    const std::vector<std::string>& openedURLs() const { return opened_; }
    static bool acceptableURL(std::string_view url);
    // Called (on the main thread) when an address could not be opened: the opener is missing or
    // failed. The argument is the address.
    void setOpenFailedHandler(std::function<void(const std::string&)> h) { openFailed_ = std::move(h); }
    // Whether addresses are really opened (a windowed run) or only recorded.
    void setOpenForReal(bool on) { openForReal_ = on; }
    // The opener program (default "xdg-open", looked up on PATH).
    void setOpener(std::string program) { opener_ = std::move(program); }
    // Openers started and not yet finished; each is reaped at the start of a frame once it exits.
    size_t runningOpeners() const { return children_.size(); }
    // Reaps finished openers now (also done at the start of every frame).
    void reapOpeners(Runtime& rt);
    void input(Runtime& rt) override { reapOpeners(rt); }

    // Ends the run at the end of this frame (the runtime sends the quit notification first).
    void quit(Runtime& rt);

    // The machine's model name, or the one set (configuration or tests stand in for other devices).
    std::string deviceModel() const;
    void setDeviceModel(std::string m) { deviceModel_ = std::move(m); }
    const char* platformName() const { return "Linux"; }
    bool isEditor() const { return false; }
    // Reachability: a TCP connection to the configured probe ("host:port", a numeric IPv4 host, so no name
    // lookup leaves the machine) opens within the timeout. With no probe configured the answer is false.
    bool internetReachable(int timeoutMs = 300) const;
    void setProbeAddress(std::string a) { probeAddress_ = std::move(a); }
    const std::string& probeAddress() const { return probeAddress_; }

  private:
    struct Child {
        pid_t pid;
        std::string url;
    };
    void failed(Runtime& rt, const std::string& url, const std::string& why);

    std::string dataFolder_;
    bool openForReal_;
    std::string opener_ = "xdg-open";
    std::vector<std::string> opened_;
    std::vector<Child> children_;
    std::function<void(const std::string&)> openFailed_;
    std::string probeAddress_;
    std::string deviceModel_;
};

}  // namespace engine
