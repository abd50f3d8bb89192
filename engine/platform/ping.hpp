#pragma once
// A reachability ping that never blocks: a TCP connection to "host:port" (a numeric IPv4 host, so no
// name lookup leaves the machine) is started at construction and looked at, without waiting, whenever
// isDone() is asked. The round trip is the time from the start until isDone() saw the connection open,
// on the caller's clock (seconds) or the machine's steady clock.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Ping {
  public:
    using Clock = std::function<double()>;
    explicit Ping(std::string_view address, Clock clock = {});
    ~Ping();
    Ping(const Ping&) = delete;
    Ping& operator=(const Ping&) = delete;

    const std::string& address() const { return address_; }
    // True once the connection opened or failed (at once for an empty or malformed address).
    bool isDone();
    // Round trip in milliseconds; -1 while running and when the connection failed.
    int time() const { return time_; }

  private:
    void finish(bool ok);
    std::string address_;
    int fd_ = -1;
    bool done_ = false;
    int time_ = -1;
    Clock clock_;
    double started_ = 0;
};

}  // namespace engine
