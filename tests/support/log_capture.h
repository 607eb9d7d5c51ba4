#pragma once
// The log as a test sees it: every record captured while the capture is alive, the console
// kept quiet. One per test (or fixture); declare it before the world so that what the world
// says while it shuts down is captured too.

#include <string>
#include <vector>

#include "engine/core/log.h"

namespace engine::test {

/// Captures every log record while alive and keeps the console quiet.
class LogCapture {
public:
    struct Record {
        LogLevel level;
        std::string subsystem;
        std::string text;
    };

    LogCapture() {
        Log::SetConsoleEnabled(false);
        sink_ = Log::AddSink([this](const LogRecord& r) {
            records_.push_back({r.level, std::string(r.subsystem), std::string(r.text)});
        });
    }
    ~LogCapture() {
        Log::RemoveSink(sink_);
        Log::SetConsoleEnabled(true);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] const std::vector<Record>& records() const { return records_; }
    /// The texts of the records at exactly `level`, in order.
    [[nodiscard]] std::vector<std::string> Texts(LogLevel level) const {
        std::vector<std::string> out;
        for (const Record& r : records_) {
            if (r.level == level) out.push_back(r.text);
        }
        return out;
    }
    /// The texts of the records at `level` or above (Warning: warnings and errors), in order.
    [[nodiscard]] std::vector<std::string> AtLeast(LogLevel level) const {
        std::vector<std::string> out;
        for (const Record& r : records_) {
            if (r.level >= level) out.push_back(r.text);
        }
        return out;
    }
    /// The texts of the error records, in order.
    [[nodiscard]] std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const Record& r : records_) {
            if (r.level == LogLevel::Error) out.push_back(r.text);
        }
        return out;
    }
    void Clear() { records_.clear(); }

private:
    std::vector<Record> records_;
    int sink_ = 0;
};

}  // namespace engine::test
