/*
 * Builds the tool's in-memory window in the state the real window has at start-up. It sets the
 * lamp captions, the field texts, the stopped status line, the default controls and the service
 * text. A mode combo box's selection also sets the control's text to the chosen item.
 */
#include "CliWindow.h"

#include <utility>

#include "DialogHandlers.h"
#include "LinkEngine.h"
#include "ModeChoices.h"
#include "SettingsRules.h"

namespace configcli {

using devicelink::ControlId;

CliWindow::CliWindow() {
    // The captions the window's status lamps carry.
    static const std::pair<ControlId, const char*> kLampCaptions[] = {
        {ControlId::BattOk, "BattOk"},   {ControlId::MainsOk, "MainsOk"},
        {ControlId::Ready, "Ready"},     {ControlId::Heat, "Heat"},
        {ControlId::HtError, "HtError"}, {ControlId::LowOk, "LowOk"},
        {ControlId::FluidOk, "FluidOk"}, {ControlId::SysOk, "SysOk"},
    };
    for (const auto& [id, caption] : kLampCaptions) {
        // The lamp captions are set first, before the fields are written and the defaults applied.
        setText(id, caption);
    }
    writeFieldsToWindow();
    setText(ControlId::StatusLine, devicelink::kStatusStopped);
    configui::applyDefaultControls(*this);
    setText(ControlId::ServiceText, configui::kServiceTextAtStart);
}

void CliWindow::setSelection(ControlId id, int index) {
    MemoryControls::setSelection(id, index);
    // Only controls with mode choices get a text. The text uses the selection MemoryControls
    // stored, not `index` as passed.
    if (!configui::modeChoices(id).empty()) {
        setText(id, configui::modeChoiceText(id, selection(id)));
    }
}

}  // namespace configcli
