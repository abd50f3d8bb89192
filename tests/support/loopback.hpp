#pragma once
// A TCP listener on 127.0.0.1 at a free port, for tests of the ping and the connectivity check. Nothing
// accepts: a connection attempt completes in the kernel's queue, which is all a ping needs.
#include <string>

namespace testing_support {

class LoopbackListener {
  public:
    LoopbackListener();
    ~LoopbackListener() { close(); }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    bool listening() const { return fd_ >= 0; }
    int port() const { return port_; }
    // "127.0.0.1:<port>".
    std::string address() const;
    // Stops listening; a later connection to the port is refused.
    void close();

  private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace testing_support
