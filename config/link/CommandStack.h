// The requests waiting to be sent, as sequences: a sequence pushed later runs
// before the ones pushed earlier (a button's requests go ahead of the rest of
// the connection's reads), and the codes of one sequence run in the order
// given. At most 96 codes wait; a sequence that would not fit is refused
// whole, so that no request of it is sent without the others.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <vector>

namespace devicelink {

class CommandStack {
public:
    static constexpr std::size_t kCapacity = 96;

    // Puts the sequence on top, to run in the order given. False, and nothing
    // pushed, when it would not fit.
    [[nodiscard]] bool push(std::span<const int> runOrder);
    [[nodiscard]] bool push(std::initializer_list<int> runOrder) {
        return push(std::span<const int>(runOrder.begin(), runOrder.size()));
    }
    [[nodiscard]] bool push(int code) { return push({code}); }
    bool hasRoomFor(std::size_t codes) const { return m_codes.size() + codes <= kCapacity; }

    // The request a reply asks for next (the next log record, the next new
    // event): it takes the place of the request just sent, so it is never
    // refused, even when a sequence filled the store meanwhile.
    void pushFollowUp(int code) { m_codes.push_back(code); }

    // Takes the next code to send; 0 when empty.
    int pop();
    int count() const { return static_cast<int>(m_codes.size()); }
    void clear() { m_codes.clear(); }

    // The codes in the order they will be sent.
    std::vector<int> inRunOrder() const;

private:
    std::vector<int> m_codes;  // the next to send last
};

}  // namespace devicelink
