// The first window frame: the game against a bare SDL2 + OpenGL window (gw_bare_window), started in
// turn, each timed from its start to the moment its first frame is shown. The game also reports its
// first drawn frame (the first after its content has loaded). Both read GW_FIRST_FRAME_FD, to which a
// byte goes as a frame is shown. The game's data folder is kept from run to run (the uncounted first run
// is the first launch), as a player's is; --first-launch empties it before each run instead. Run it on
// a display (a virtual one will do):
//
//   tests/support/xvfb-run-free build/default/bin/gw_bench_first_frame [--runs N] [--first-launch] [WxH]
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Starts `argv`, returns the milliseconds from its start to each of its first `frames` shown frames
// (fewer when it ended or took more than 20 s), after it has exited.
std::vector<double> timeFrames(std::vector<std::string> argv, int frames) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("GW_FIRST_FRAME_FD=", 0) != 0) env.emplace_back(*e);
    env.push_back("GW_FIRST_FRAME_FD=" + std::to_string(fds[1]));
    std::vector<char*> args, envp;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto t0 = Clock::now();
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::vector<double> shown;
    if (rc == 0) {
        while (static_cast<int>(shown.size()) < frames) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 20000) <= 0) break;
            char byte;
            if (read(fds[0], &byte, 1) != 1) break;
            shown.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(fds[0]);
    return shown;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 15;
    bool firstLaunch = false;
    std::string size = "1280x720";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--first-launch")
            firstLaunch = true;
        else
            size = a;
    }
    const std::filesystem::path bin = std::filesystem::absolute(argv[0]).parent_path();
    const std::string data = (std::filesystem::temp_directory_path() / "gw-first-frame-bench").string();
    std::vector<double> bare, first, drawn, ratio, drawnRatio;
    for (int i = 0; i < runs + 1; ++i) {  // the first pair warms the caches and is not counted
        std::error_code ec;
        if (firstLaunch || i == 0) std::filesystem::remove_all(data, ec);
        const std::vector<double> b = timeFrames({(bin / "gw_bare_window").string(), size}, 1);
        const std::vector<double> g = timeFrames(
            {(bin / "groundworks").string(), "--window", size, "--frames", "2", "--data-dir", data}, 2);
        if (b.size() != 1 || g.size() != 2) {
            std::fprintf(stderr, "a window showed no frame (is there a display?)\n");
            return 1;
        }
        if (i == 0) continue;
        bare.push_back(b[0]);
        first.push_back(g[0]);
        drawn.push_back(g[1]);
        ratio.push_back(g[0] / b[0]);
        drawnRatio.push_back(g[1] / b[0]);
    }
    std::printf(
        "runs %d, %s, %s: bare window %.1f ms; game: first frame %.1f ms (%.2fx the bare window, paired), "
        "first drawn frame %.1f ms (%.2fx, paired)\n",
        runs, size.c_str(), firstLaunch ? "first launches" : "later launches", median(bare), median(first),
        median(ratio), median(drawn), median(drawnRatio));
    return 0;
}
