// The codes waiting to be sent: last in, first out, at most 96. Callers push a
// sequence in the reverse of the order in which it is to run.
#pragma once

#include <cstddef>
#include <vector>

namespace devicelink {

class CommandQueue {
public:
    static constexpr std::size_t kCapacity = 96;

    // Puts the code on top; a full queue drops it without notice.
    void push(int code);
    // Takes the top code; 0 when empty.
    int pop();
    int count() const { return static_cast<int>(m_codes.size()); }
    void clear() { m_codes.clear(); }

    // The codes in the order they will be sent (top first).
    std::vector<int> inRunOrder() const;

private:
    std::vector<int> m_codes;  // bottom first
};

}  // namespace devicelink
