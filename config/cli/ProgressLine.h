// One line of progress on a terminal, redrawn in place; nothing when the
// stream is not a terminal, so that logs and pipes get only the result.
#pragma once

#include <cstdio>
#include <string>

namespace configcli {

class ProgressLine {
public:
    ProgressLine(std::FILE* stream, bool enabled) : m_stream(stream), m_enabled(enabled) {}
    ~ProgressLine() { clear(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void show(const std::string& text);
    // Removes the line, so that messages after it start on a clean line.
    void clear();

private:
    std::FILE* m_stream;
    bool m_enabled;
    bool m_shown = false;
};

}  // namespace configcli
