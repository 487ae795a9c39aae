/*
 * A bounded last-in-first-out store of codes, kept in a vector whose back is the top.
 */
#include "CommandQueue.h"

namespace devicelink {

void CommandQueue::push(int code) {
    // Once 96 codes wait, new pushes are ignored.
    if (m_codes.size() < kCapacity) {
        m_codes.push_back(code);
    }
}

int CommandQueue::pop() {
    if (m_codes.empty()) {
        return 0;
    }
    const int code = m_codes.back();
    m_codes.pop_back();
    return code;
}

std::vector<int> CommandQueue::inRunOrder() const {
    return {m_codes.rbegin(), m_codes.rend()};
}

}  // namespace devicelink
