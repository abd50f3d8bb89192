#pragma once
// Log lines go unchanged to every sink; sinks decide what to keep. There is no global log: the runtime
// owns one and tests make their own.
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

// "debug", "info", "warning", "error".
const char* logLevelName(LogLevel level);

class LogSink {
  public:
    virtual ~LogSink();
    virtual void write(LogLevel level, std::string_view text) = 0;
};

// The text and a newline to stderr, for lines at or above the minimum level (Info unless set).
class StderrSink : public LogSink {
  public:
    explicit StderrSink(LogLevel minLevel = LogLevel::Info) : minLevel_(minLevel) {}
    void setMinLevel(LogLevel level) { minLevel_ = level; }
    LogLevel minLevel() const { return minLevel_; }
    void write(LogLevel level, std::string_view text) override;

  private:
    LogLevel minLevel_;
};

// Appends each line and a newline to a file, flushed line by line so a crash loses nothing written.
class FileSink : public LogSink {
  public:
    explicit FileSink(std::string path);
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;
    // False when the file could not be opened; writes are then dropped.
    bool ok() const { return file_ != nullptr; }
    // True once a line could not be written (a full disk, say).
    bool failed() const { return failed_; }
    const std::string& path() const { return path_; }
    void write(LogLevel level, std::string_view text) override;

  private:
    std::string path_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

// Keeps every line in memory, for tests.
class CaptureSink : public LogSink {
  public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    void write(LogLevel level, std::string_view text) override;
    const std::vector<Line>& lines() const { return lines_; }
    // Some line contains the fragment.
    bool contains(std::string_view fragment) const;
    // Some line has exactly this level and text.
    bool has(LogLevel level, std::string_view exactText) const;
    void clear() { lines_.clear(); }

  private:
    std::vector<Line> lines_;
};

// Not thread-safe, except that lines may be written from any thread: write() holds a lock while it hands
// the line to the sinks and the listener, so those are never called concurrently.
class Log {
  public:
    using Listener = std::function<void(LogLevel, std::string_view)>;

    // Adding a sink twice or a null sink does nothing.
    void addSink(std::shared_ptr<LogSink> sink);
    void removeSink(const LogSink* sink);
    // One extra receiver of every line (the trace writer uses it); an empty function removes it.
    void setListener(Listener listener);

    void write(LogLevel level, std::string_view text);
    void debug(std::string_view text) { write(LogLevel::Debug, text); }
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }

    template <class... A>
    void debugf(fmt::format_string<A...> f, A&&... args) {
        write(LogLevel::Debug, fmt::format(f, std::forward<A>(args)...));
    }
    template <class... A>
    void infof(fmt::format_string<A...> f, A&&... args) {
        write(LogLevel::Info, fmt::format(f, std::forward<A>(args)...));
    }
    template <class... A>
    void warningf(fmt::format_string<A...> f, A&&... args) {
        write(LogLevel::Warning, fmt::format(f, std::forward<A>(args)...));
    }
    template <class... A>
    void errorf(fmt::format_string<A...> f, A&&... args) {
        write(LogLevel::Error, fmt::format(f, std::forward<A>(args)...));
    }

  private:
    // Recursive so a sink or listener that logs does not deadlock its own thread.
    std::recursive_mutex mutex_;
    std::vector<std::shared_ptr<LogSink>> sinks_;
    Listener listener_;
};

}  // namespace engine
