/*
 * Applies the Write checks to the three timers and restores the factory timers for Set Defaults.
 */
#include "SettingsRules.h"

#include <utility>

namespace configui {

// The first broken rule wins, so BackStop 70 with Run 3 reports only BackStop.
std::optional<TimerRefusal> checkTimerRules(int backStop, int run, int retrig) {
    if (backStop > 60 || backStop < 2) {
        return TimerRefusal{Timer::BackStop, "BackStop range is\n 2 minutes to 60 minutes"};
    }
    if (run > 59 || run < 6) {
        return TimerRefusal{Timer::Run, "Run Timer range is\n 6s to 59s"};
    }
    // Zero skips both Retrig rules; a negative value is non-zero and fails the minimum.
    if (retrig != 0) {
        if (retrig > 250) {
            return TimerRefusal{Timer::Retrig, "Retrig max is \n 250s"};
        }
        // Run 10 gives a minimum of 50, so 49 is refused.
        if (retrig < retrigMinimum(run)) {
            return TimerRefusal{Timer::Retrig,
                                "Retrig minimum is \n" + std::to_string(retrigMinimum(run))};
        }
    }
    return std::nullopt;
}

std::optional<std::string> checkTimers(int backStop, int run, int retrig) {
    if (auto refusal = checkTimerRules(backStop, run, retrig)) {
        // Keeps only the text and drops which timer broke the rule.
        return std::move(refusal->message);
    }
    return std::nullopt;
}

void applyDefaultTimers(WindowFields& fields) {
    const devicelink::SettingsRecord factory = devicelink::factorySettings();
    fields.backStop = factory.backStop;
    fields.run = factory.run;
    fields.retrig = factory.retrig;
}

}  // namespace configui
