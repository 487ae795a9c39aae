#include "SettingsRules.h"

namespace configui {

std::optional<std::string> checkTimers(int backStop, int run, int retrig) {
    if (backStop > 60 || backStop < 2) {
        return "BackStop range is\n 2 minutes to 60 minutes";
    }
    if (run > 59 || run < 6) {
        return "Run Timer range is\n 6s to 59s";
    }
    if (retrig != 0) {
        if (retrig > 250) {
            return "Retrig max is \n 250s";
        }
        if (retrig < retrigMinimum(run)) {
            return "Retrig minimum is \n" + std::to_string(retrigMinimum(run));
        }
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
