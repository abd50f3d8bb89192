#pragma once
// Application services the game asks the platform for: open an address, quit, device facts, and
// whether the internet is reachable. Headless runs record addresses instead of opening them.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/system.hpp"

namespace engine {

class Runtime;

class AppServices : public System {
  public:
    // `openForReal`: start the desktop's opener (windowed runs); otherwise only record the address.
    AppServices(std::string dataFolder, bool openForReal);

    const std::string& dataFolder() const { return dataFolder_; }

    // Only http and https addresses are accepted; anything else is refused with a warning. The opener is
    // started with an argument vector, never through a shell.
    bool openURL(Runtime& rt, std::string_view url);
    const std::vector<std::string>& openedURLs() const { return opened_; }
    static bool acceptableURL(std::string_view url);

    // Ends the run at the end of this frame (the runtime sends the quit notification first).
    void quit(Runtime& rt);

    std::string deviceModel() const;
    const char* platformName() const { return "Linux"; }
    bool isEditor() const { return false; }
    // Reachability: a TCP connection to the configured probe ("host:port", a numeric IPv4 host, so no name
    // lookup leaves the machine) opens within the timeout. With no probe configured the answer is false.
    bool internetReachable(int timeoutMs = 300) const;
    void setProbeAddress(std::string a) { probeAddress_ = std::move(a); }

  private:
    std::string dataFolder_;
    bool openForReal_;
    std::vector<std::string> opened_;
    std::string probeAddress_;
};

}  // namespace engine
