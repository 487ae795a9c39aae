// Test helper: the main window in memory, for the handlers' tests: the number
// edits' texts, the settings shown, the event list, where the focus and the
// text selection went, and the values it hands to the link engine.
#pragma once

#include <map>
#include <optional>

#include "LinkEngine.h"
#include "ModeChoices.h"
#include "WindowView.h"

namespace configui::testing {

class MemoryWindow : public WindowView, public devicelink::RequestValues {
public:
    // RequestValues, as the window hands them over.
    int portNumber() override { return m_fields.commPort; }
    devicelink::SettingsRecord settingsToWrite() override {
        m_fields.machineName = m_settings.name;
        return shownSettings();
    }

    // What the user typed into a number edit.
    void setFieldText(ControlId field, const std::string& text) { m_fieldTexts[field] = text; }
    std::optional<ControlId> focused() const { return m_focused; }
    std::optional<ControlId> selectedAll() const { return m_selectedAll; }
    // How often the fields were written into the edits.
    int fieldWrites() const { return m_fieldWrites; }
    devicelink::SettingsRecord& settings() { return m_settings; }
    void setFluidCalChecked(bool checked) { m_fluidCal = checked; }
    void appendEventLine(const std::string& line) { m_eventLines.push_back(line); }
    // A text typed into a mode combo box's edit part, in place of its item's.
    void setChoiceText(ControlId combo, const std::string& text) { m_choiceTexts[combo] = text; }

    WindowFields& fields() override { return m_fields; }
    const WindowFields& fields() const override { return m_fields; }
    void showFields() override {
        ++m_fieldWrites;
        m_fieldTexts[ControlId::Address] = std::to_string(m_fields.address);
        m_fieldTexts[ControlId::Retrig] = std::to_string(m_fields.retrig);
        m_fieldTexts[ControlId::Run] = std::to_string(m_fields.run);
        m_fieldTexts[ControlId::CommPort] = std::to_string(m_fields.commPort);
        m_fieldTexts[ControlId::BackStop] = std::to_string(m_fields.backStop);
    }
    std::string fieldText(ControlId field) const override {
        const auto found = m_fieldTexts.find(field);
        return found == m_fieldTexts.end() ? std::string() : found->second;
    }
    devicelink::SettingsRecord shownSettings() const override {
        devicelink::SettingsRecord shown = m_settings;
        shown.address = m_fields.address;
        shown.retrig = m_fields.retrig;
        shown.backStop = m_fields.backStop;
        shown.run = m_fields.run;
        return shown;
    }
    void showSettings(const devicelink::SettingsRecord& settings) override {
        const WindowFields keep = m_fields;
        m_settings = settings;
        m_fields = keep;
    }
    std::string choiceText(ControlId combo) const override {
        const auto typed = m_choiceTexts.find(combo);
        return typed != m_choiceTexts.end() ? typed->second
                                            : modeChoiceText(combo, modeOf(m_settings, combo));
    }
    bool fluidCalChecked() const override { return m_fluidCal; }
    std::vector<std::string> eventLines() const override { return m_eventLines; }
    void clearEventLines() override { m_eventLines.clear(); }
    void focusControl(ControlId id) override { m_focused = id; }
    void selectAllText(ControlId id) override { m_selectedAll = id; }

private:
    WindowFields m_fields;
    std::map<ControlId, std::string> m_fieldTexts;
    std::map<ControlId, std::string> m_choiceTexts;
    devicelink::SettingsRecord m_settings = devicelink::factorySettings();
    bool m_fluidCal = false;
    std::vector<std::string> m_eventLines;
    std::optional<ControlId> m_focused;
    std::optional<ControlId> m_selectedAll;
    int m_fieldWrites = 0;
};

}  // namespace configui::testing
