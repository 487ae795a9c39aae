/*
 * Stores waiting request codes with the next one to send at the vector's back.
 */
#include "CommandStack.h"

namespace devicelink {

bool CommandStack::push(std::span<const int> runOrder) {
    if (!hasRoomFor(runOrder.size())) {
        return false;
    }
    // The codes are stored reversed so that the sequence's first code is on top: pushing {4, 8, 3}
    // pops 4, 8, 3.
    m_codes.insert(m_codes.end(), runOrder.rbegin(), runOrder.rend());
    return true;
}

int CommandStack::pop() {
    if (m_codes.empty()) {
        return 0;
    }
    const int code = m_codes.back();
    m_codes.pop_back();
    return code;
}

std::vector<int> CommandStack::inRunOrder() const {
    return {m_codes.rbegin(), m_codes.rend()};
}

}  // namespace devicelink
