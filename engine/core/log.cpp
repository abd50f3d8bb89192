/*
 * Hands each log line to the sinks in the order they were added, then to one optional listener.
 * Log::write keeps its lock for the whole delivery, so a slow sink holds up other threads that
 * log. Each sink filters or stores for itself: by level to stderr, flushed to a file, or copied
 * into memory for searching.
 */
#include "engine/core/log.hpp"

#include <algorithm>

namespace engine {

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "unknown";
}

LogSink::~LogSink() = default;

void StderrSink::write(LogLevel level, std::string_view text) {
    // Relies on LogLevel being declared from least to most severe: with a minimum of Warning, Info
    // is dropped.
    if (level < minLevel_) return;
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
}

// Append mode keeps what the file already holds. A failed open leaves file_ null, which write and
// the destructor check.
FileSink::FileSink(std::string path) : path_(std::move(path)) { file_ = std::fopen(path_.c_str(), "ab"); }

FileSink::~FileSink() {
    if (file_) std::fclose(file_);
}

void FileSink::write(LogLevel, std::string_view text) {
    if (!file_) return;
    // The first failing step skips the rest and sets failed_ for good, though later lines are
    // still tried.
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fputc('\n', file_) == EOF ||
        std::fflush(file_) != 0)
        failed_ = true;
}

void CaptureSink::write(LogLevel level, std::string_view text) {
    // Copied, since the view need not outlive the call.
    lines_.push_back({level, std::string(text)});
}

bool CaptureSink::contains(std::string_view fragment) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const Line& l) { return l.text.find(fragment) != std::string::npos; });
}

bool CaptureSink::has(LogLevel level, std::string_view exactText) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const Line& l) { return l.level == level && l.text == exactText; });
}

void Log::addSink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(mutex_);
    if (!sink || std::find(sinks_.begin(), sinks_.end(), sink) != sinks_.end()) return;
    sinks_.push_back(std::move(sink));
}

void Log::removeSink(const LogSink* sink) {
    std::lock_guard lock(mutex_);
    std::erase_if(sinks_, [&](const std::shared_ptr<LogSink>& s) { return s.get() == sink; });
}

void Log::setListener(Listener listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

void Log::write(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    // By index with a held reference, so a sink that removes sinks mid-line cannot break the walk.
    for (size_t i = 0; i < sinks_.size(); ++i) {
        // The size is read again each round, so a sink added during a line receives that line too.
        std::shared_ptr<LogSink> sink = sinks_[i];
        sink->write(level, text);
    }
    if (listener_) listener_(level, text);
}

}  // namespace engine
