// The main window held in memory: every control the link code reads or writes,
// without any widget. Tests, the command-line demo and headless tools use it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "DialogControls.h"

namespace devicelink {

class MemoryControls : public DialogControls {
public:
    // The five mode combos get their list lengths (2, 2, 2, 2 and 4 items);
    // nothing is selected, checked or written yet.
    MemoryControls();

    std::string text(ControlId id) const override;
    void setText(ControlId id, const std::string& text) override;

    bool isChecked(ControlId id) const override;
    void setChecked(ControlId id, bool checked) override;

    int selection(ControlId id) const override;
    void setSelection(ControlId id, int index) override;

    int progress(ControlId id) const override;
    void setProgress(ControlId id, int position) override;

    void appendLine(ControlId list, const std::string& line) override;
    int lineCount(ControlId list) const override;
    std::string line(ControlId list, int index) const override;
    void setTopLine(ControlId list, int index) override;
    void clearLines(ControlId list) override;

    DialogFields& fields() override { return m_fields; }
    void writeFieldsToWindow() override;

    // For checks: the list's lines and its top visible line.
    const std::vector<std::string>& lines(ControlId list) const;
    int topLine(ControlId list) const;
    // Sets the number of items of a combo or list that selections refer to.
    void setItemCount(ControlId id, int count);
    // The settings the window shows at start-up and after "Set Defaults".
    void applyDefaults();

private:
    struct List {
        std::vector<std::string> lines;
        int top = 0;
    };

    std::map<ControlId, std::string> m_texts;
    std::map<ControlId, bool> m_checks;
    std::map<ControlId, int> m_selections;
    std::map<ControlId, int> m_itemCounts;
    std::map<ControlId, int> m_progress;
    std::map<ControlId, List> m_lists;
    DialogFields m_fields;
};

}  // namespace devicelink
