/*
 * Keeps every dialog control as an entry in a map keyed by ControlId; ids never written read back
 * as empty text, unchecked, kNoSelection or 0. A selection is kept only when it falls within the
 * item count registered for that id, which the constructor sets for five combos and setItemCount
 * sets for others. The numeric fields live in a separate struct and reach the text map only
 * through writeFieldsToWindow, which applyDefaults calls last.
 */
#include "MemoryControls.h"

namespace devicelink {

namespace {

// Uses find rather than operator[], so the const getters never insert an entry for an id they only
// read.
template <typename Map, typename Value>
Value valueOr(const Map& map, ControlId id, Value fallback) {
    const auto found = map.find(id);
    return found == map.end() ? fallback : found->second;
}

}  // namespace

MemoryControls::MemoryControls() {
    m_itemCounts[ControlId::AuxOutMode] = 2;
    m_itemCounts[ControlId::AuxInMode] = 2;
    m_itemCounts[ControlId::MainFaultMode] = 2;
    m_itemCounts[ControlId::TrigRelayMode] = 2;
    m_itemCounts[ControlId::FanMode] = 4;
}

std::string MemoryControls::text(ControlId id) const {
    return valueOr(m_texts, id, std::string());
}

void MemoryControls::setText(ControlId id, const std::string& text) {
    m_texts[id] = text;
}

bool MemoryControls::isChecked(ControlId id) const {
    return valueOr(m_checks, id, false);
}

void MemoryControls::setChecked(ControlId id, bool checked) {
    m_checks[id] = checked;
}

int MemoryControls::selection(ControlId id) const {
    return valueOr(m_selections, id, kNoSelection);
}

void MemoryControls::setSelection(ControlId id, int index) {
    // An id with no registered count gets count 0, so every index is stored as kNoSelection. With
    // FanMode's count of 4, index 3 is kept and 4 becomes kNoSelection.
    const int count = valueOr(m_itemCounts, id, 0);
    m_selections[id] = index >= 0 && index < count ? index : kNoSelection;
}

int MemoryControls::progress(ControlId id) const {
    return valueOr(m_progress, id, 0);
}

void MemoryControls::setProgress(ControlId id, int position) {
    m_progress[id] = position;
}

void MemoryControls::appendLine(ControlId list, const std::string& line) {
    m_lists[list].lines.push_back(line);
}

int MemoryControls::lineCount(ControlId list) const {
    return static_cast<int>(lines(list).size());
}

std::string MemoryControls::line(ControlId list, int index) const {
    const auto& all = lines(list);
    // An index outside the list, negative or past the end, reads as an empty string.
    return index >= 0 && index < static_cast<int>(all.size()) ? all[index] : std::string();
}

// The top line is stored as given, with no check against the number of lines.
void MemoryControls::setTopLine(ControlId list, int index) {
    m_lists[list].top = index;
}

void MemoryControls::clearLines(ControlId list) {
    // Replacing the whole List also resets the top line to 0.
    m_lists[list] = List{};
}

void MemoryControls::writeFieldsToWindow() {
    // Only these five fields are copied, as decimal text; the machine name is set directly as text
    // elsewhere.
    m_texts[ControlId::Address] = std::to_string(m_fields.address);
    m_texts[ControlId::Retrig] = std::to_string(m_fields.retrig);
    m_texts[ControlId::Run] = std::to_string(m_fields.run);
    m_texts[ControlId::CommPort] = std::to_string(m_fields.commPort);
    m_texts[ControlId::BackStop] = std::to_string(m_fields.backStop);
}

const std::vector<std::string>& MemoryControls::lines(ControlId list) const {
    // A function-local static lets an unknown list return a reference that stays valid after the
    // call.
    static const std::vector<std::string> kEmpty;
    const auto found = m_lists.find(list);
    return found == m_lists.end() ? kEmpty : found->second.lines;
}

int MemoryControls::topLine(ControlId list) const {
    const auto found = m_lists.find(list);
    return found == m_lists.end() ? 0 : found->second.top;
}

void MemoryControls::setItemCount(ControlId id, int count) {
    m_itemCounts[id] = count;
}

// The AuxIn index 1 and FanMode index 1 are kept only because the constructor registered counts of
// 2 and 4. Address and commPort are not reset here, but writeFieldsToWindow still rewrites their
// texts from whatever the fields hold.
void MemoryControls::applyDefaults() {
    setText(ControlId::MachineName, "Insert name here");
    setSelection(ControlId::AuxInMode, 1);
    setSelection(ControlId::AuxOutMode, 0);
    setSelection(ControlId::MainFaultMode, 0);
    setSelection(ControlId::TrigRelayMode, 0);
    setSelection(ControlId::FanMode, 1);
    setChecked(ControlId::VoltageApplied, true);
    setChecked(ControlId::PowerSaveOn, false);
    setChecked(ControlId::MainFaultNormallyClosed, true);
    setChecked(ControlId::MainFaultLatching, false);
    setChecked(ControlId::TrigRelayNormallyClosed, true);
    setChecked(ControlId::TrigRelayLatching, false);
    setChecked(ControlId::AuxOutNormallyClosed, true);
    setChecked(ControlId::AuxOutLatching, false);
    setChecked(ControlId::FaultSuppressOn, false);
    m_fields.backStop = 15;
    m_fields.run = 10;
    m_fields.retrig = 0;
    writeFieldsToWindow();
}

}  // namespace devicelink
