// Test helper: the main window in memory, for the handlers' tests. The link's
// own in-memory controls plus the focus and text selection the handlers use.
#pragma once

#include <optional>

#include "MemoryControls.h"
#include "WindowView.h"

namespace configui::testing {

// Each DialogControls call is handed on to the held MemoryControls, so handlers and tests see the
// same control state; only focus, select-all and the write count are kept here.
class MemoryWindow : public WindowView {
public:
    // Gives tests direct access to the controls; changes made through it skip the field-write
    // counter.
    devicelink::MemoryControls& controls() { return m_controls; }
    // Empty until focusControl is first called; after that it holds only the most recently focused
    // control, not a history.
    std::optional<devicelink::ControlId> focused() const { return m_focused; }
    // Same rule as focused: the last control whose text was selected, or empty if none was.
    std::optional<devicelink::ControlId> selectedAll() const { return m_selectedAll; }
    // How often the fields were written into the edits.
    int fieldWrites() const { return m_fieldWrites; }

    void focusControl(devicelink::ControlId id) override { m_focused = id; }
    void selectAllText(devicelink::ControlId id) override { m_selectedAll = id; }

    std::string text(devicelink::ControlId id) const override { return m_controls.text(id); }
    void setText(devicelink::ControlId id, const std::string& text) override {
        m_controls.setText(id, text);
    }
    bool isChecked(devicelink::ControlId id) const override { return m_controls.isChecked(id); }
    void setChecked(devicelink::ControlId id, bool checked) override {
        m_controls.setChecked(id, checked);
    }
    int selection(devicelink::ControlId id) const override { return m_controls.selection(id); }
    void setSelection(devicelink::ControlId id, int index) override {
        m_controls.setSelection(id, index);
    }
    int progress(devicelink::ControlId id) const override { return m_controls.progress(id); }
    void setProgress(devicelink::ControlId id, int position) override {
        m_controls.setProgress(id, position);
    }
    void appendLine(devicelink::ControlId list, const std::string& line) override {
        m_controls.appendLine(list, line);
    }
    int lineCount(devicelink::ControlId list) const override { return m_controls.lineCount(list); }
    std::string line(devicelink::ControlId list, int index) const override {
        return m_controls.line(list, index);
    }
    void setTopLine(devicelink::ControlId list, int index) override {
        m_controls.setTopLine(list, index);
    }
    void clearLines(devicelink::ControlId list) override { m_controls.clearLines(list); }
    devicelink::DialogFields& fields() override { return m_controls.fields(); }
    // Counts each call before forwarding it, so a test can see how many times a handler wrote the
    // fields, for example fieldWrites() going from 0 to 1.
    void writeFieldsToWindow() override {
        ++m_fieldWrites;
        m_controls.writeFieldsToWindow();
    }

private:
    // Owned by value: every forwarding method reads and writes this one instance.
    devicelink::MemoryControls m_controls;
    std::optional<devicelink::ControlId> m_focused;
    std::optional<devicelink::ControlId> m_selectedAll;
    // Starts at 0 for each window; nothing here resets it.
    int m_fieldWrites = 0;
};

}  // namespace configui::testing
