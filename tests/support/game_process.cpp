/*
 * Drives the game binary as a child process and reads back the JSON-lines trace it leaves.
 * botScript and scriptThenWait prepare the script file that runUntilThenKill hands to the child,
 * and nextLaunch starts the game again over the same data folder. The two launches trace to
 * different files, t.jsonl and t2.jsonl, so the killed run's trace survives the second launch.
 */
#include "tests/support/game_process.hpp"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/test_world.hpp"
#include "tools/bot_runner.hpp"

namespace testing_support {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
std::string gameBinary() { return std::string(GW_BIN_DIR) + "/groundworks"; }
std::string botsFolder() { return std::string(GW_SOURCE_DIR) + "/assets/scripts/bots/"; }
}  // namespace

Trace readTrace(const std::string& path) { return botrun::readTrace(path); }

bool savedAtOnce(const Trace& ev, size_t i, const std::string& file) {
    return botrun::savedAtOnce(ev, i, file);
}

void seedDataFolder(const std::string& seed, const std::string& data) {
    if (!fs::is_directory(seed)) return;
    for (const auto& f : fs::directory_iterator(seed))
        fs::copy_file(f.path(), fs::path(data) / f.path().filename(), fs::copy_options::overwrite_existing);
}

std::string botSeed(const std::string& name) { return botsFolder() + name + ".data"; }

json botScript(const std::string& name) {
    json bot;
    std::ifstream(botsFolder() + name + ".json") >> bot;
    return bot;
}

std::string scriptThenWait(const std::string& data, const std::string& name, json script, int waitFrames) {
    script["steps"].push_back({{"wait", waitFrames}});
    std::string path = data + "/" + name + ".json";
    std::ofstream(path) << script.dump();
    return path;
}

KilledRun runUntilThenKill(const std::string& data, const std::string& script,
                           const std::function<bool(const Trace&)>& done) {
    const std::string bin = gameBinary();
    const std::string trace = data + "/t.jsonl";
    KilledRun run;
    pid_t pid = fork();
    if (pid < 0) return run;
    if (pid == 0) {
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execl(bin.c_str(), bin.c_str(), "--headless", "--fixed-dt", "0.0166667", "--seed", "1", "--data-dir",
              data.c_str(), "--trace", trace.c_str(), "--script", script.c_str(),
              static_cast<char*>(nullptr));
        // Reached just when execl failed. _exit ends the child without running the exit handlers
        // or flushing the stdio buffers it inherited from the test process.
        _exit(127);
    }
    bool exited = false;
    while (!run.done && !exited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        run.done = done(readTrace(trace));
        int status = 0;
        exited = waitpid(pid, &status, WNOHANG) == pid;
    }
    // A child that waitpid has already reaped must not be signalled, since its pid may belong to
    // another process by then. The blocking wait after the kill ensures that the child is gone
    // before its trace is read for the last time.
    if (!exited) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // Read once more, because the child may have added events between the last poll and the kill.
    run.trace = readTrace(trace);
    return run;
}

Launch nextLaunch(const std::string& data) {
    Launch l;
    const std::string trace = data + "/t2.jsonl";
    l.status = runCommand(gameBinary() + " --headless --frames 5 --data-dir " + data + " --trace " + trace,
                          l.output);
    l.trace = readTrace(trace);
    return l;
}

}  // namespace testing_support
