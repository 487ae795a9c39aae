#include "DialogHandlers.h"

#include <iterator>
#include <utility>

#include "ConfigProfile.h"
#include "DataExchange.h"
#include "Frames.h"
#include "HelpFiles.h"
#include "ReportText.h"
#include "SettingsRules.h"
#include "TextFile.h"
#include "WorkingFolder.h"

namespace configui {

DialogHandlers::DialogHandlers(WindowView& window, devicelink::LinkEngine& engine,
                               UserDialogs& dialogs, std::string profilePath)
    : m_window(window),
      m_engine(engine),
      m_dialogs(dialogs),
      m_profilePath(std::move(profilePath)) {}

void DialogHandlers::onStartUp() {
    m_window.showFields();
    m_window.showSettings(devicelink::factorySettings());
    // The remembered number goes in unchecked: a first start shows 0.
    m_window.fields().commPort = loadCommPort(m_profilePath, &m_profileProblem);
    m_window.showFields();
    if (!m_profileProblem.empty()) {
        m_dialogs.showMessage(kProfileUnreadable + m_profileProblem);
    }
}

void DialogHandlers::onShutDown() {
    m_engine.shutdown();
    std::string problem;
    // A profile that could not be read at start was named then and is left alone.
    if (!saveCommPort(m_window.fields().commPort, m_profilePath, &problem) &&
        problem != m_profileProblem) {
        m_dialogs.showMessage(kPortNotSaved + problem);
    }
}

bool DialogHandlers::confirmExit() {
    return m_dialogs.askOkCancel(kConfirmExit);
}

void DialogHandlers::onConnect() {
    if (m_engine.portOpen()) {
        if (m_dialogs.askOkCancel(kConfirmClosePort)) {
            m_engine.closePort();
        }
    } else if (m_engine.connecting()) {
        m_engine.stopConnecting();
    } else {
        m_engine.startConnection(m_window.fluidCalChecked());
    }
}

bool DialogHandlers::exchangeFromWindow() {
    return reportExchange(readFieldsFromWindow(fieldText(), m_window.fields()));
}

bool DialogHandlers::exchangeFieldFromWindow(ControlId control) {
    return reportExchange(readFieldFromWindow(control, fieldText(), m_window.fields()));
}

FieldText DialogHandlers::fieldText() const {
    return [this](ControlId field) { return m_window.fieldText(field); };
}

bool DialogHandlers::reportExchange(const std::optional<ExchangeFailure>& failure) {
    if (!failure) {
        return true;
    }
    m_dialogs.showMessage(failure->message);
    m_window.focusControl(failure->control);
    m_window.selectAllText(failure->control);
    return false;
}

void DialogHandlers::onCommPortChanged() {
    exchangeFieldFromWindow(ControlId::CommPort);
    // 10 draws the range message but is kept; the port then fails to open.
    int& commPort = m_window.fields().commPort;
    if (commPort > 10 || commPort < 1) {
        commPort = 2;
        m_window.showFields();
    }
}

void DialogHandlers::onAddressChanged() {
    exchangeFieldFromWindow(ControlId::Address);
    int& address = m_window.fields().address;
    if (address > 16 || address < 1) {
        address = 2;
        m_window.showFields();
        m_window.selectAllText(ControlId::Address);
    }
}

void DialogHandlers::restoreTimers() {
    WindowFields& fields = m_window.fields();
    fields.backStop = m_backStopSaved;
    fields.retrig = m_retrigSaved;
    fields.run = m_runSaved;
}

void DialogHandlers::onWrite() {
    if (m_engine.rxBusy()) {
        m_dialogs.showMessage(kWaitForRx);
        return;
    }
    if (!m_engine.portOpen()) {
        m_dialogs.showMessage(kNoPortOpen);
        return;
    }
    if (!m_engine.commands().hasRoomFor(std::size(kWriteSequence))) {
        m_dialogs.showMessage(kWaitForTx);
        return;
    }
    WindowFields& fields = m_window.fields();
    m_retrigSaved = fields.retrig;
    m_runSaved = fields.run;
    m_backStopSaved = fields.backStop;

    // The timer checks below judge whatever the exchange read, even when it
    // stopped early.
    exchangeFromWindow();
    m_retrigMin = retrigMinimum(fields.run);

    if (const auto refusal = checkTimers(fields.backStop, fields.run, fields.retrig)) {
        restoreTimers();
        m_dialogs.showMessage(*refusal);
        m_window.showFields();
        return;
    }
    fields.address = addressToWrite(fields.address);
    m_window.showFields();
    m_engine.setTxBusy(true);

    // The writes, then the read-backs; room for them was checked above.
    [[maybe_unused]] const bool queued = m_engine.commands().push(kWriteSequence);
}

void DialogHandlers::onRead() {
    if (m_engine.txBusy()) {
        m_dialogs.showMessage(kWaitForTx);
        return;
    }
    if (!m_engine.portOpen()) {
        m_dialogs.showMessage(kNoPortOpen);
        return;
    }
    if (!m_engine.commands().push(kReadSequence)) {
        m_dialogs.showMessage(kWaitForTx);
        return;
    }
    m_engine.setRxBusy(true);
}

void DialogHandlers::onSetDefaults() {
    m_window.showSettings(devicelink::factorySettings());
    applyDefaultTimers(m_window.fields());
    m_window.showFields();
}

void DialogHandlers::onSetDate() {
    pushOrSayBusy(devicelink::WriteClock);
}

void DialogHandlers::onSetService() {
    pushOrSayBusy(devicelink::WriteServiceDate);
}

void DialogHandlers::onGetAll() {
    if (m_engine.startDownload()) {
        m_window.clearEventLines();
    } else {
        m_dialogs.showMessage(kWaitForTx);
    }
}

void DialogHandlers::pushOrSayBusy(int code) {
    if (!m_engine.commands().push(code)) {
        m_dialogs.showMessage(kWaitForTx);
    }
}

void DialogHandlers::onClear() {
    m_window.clearEventLines();
}

void DialogHandlers::saveToChosenFile(const std::function<std::string()>& buildText) {
    const std::optional<std::string> path = m_dialogs.chooseSaveFile();
    if (!path || path->empty()) {
        return;
    }
    // The chosen folder becomes the working folder, as service staff know it from
    // the tool's save dialog, and Help then looks there for the manual. If the
    // folder cannot be entered, Help keeps looking where it did.
    (void)platform::enterFolder(folderOf(*path));
    // The window is read now, after the dialog: the link may have added events meanwhile.
    const FileWriteResult result = writeTextFile(*path, buildText());
    if (!result.ok) {
        m_dialogs.showMessage(saveFailedMessage(*path, result.error));
    }
}

void DialogHandlers::onSaveEvents() {
    saveToChosenFile([this] { return buildEventListText(m_window.eventLines()); });
}

void DialogHandlers::onSaveAll() {
    saveToChosenFile([this] {
        return buildSettingsReport(readReportValues(m_window, m_engine.device().statusByte));
    });
}

void DialogHandlers::onHelp() {
    // A desktop opener starts even for a missing file, so look first. A working
    // folder that was deleted meanwhile has no path, and no manual in it.
    const std::string workingFolder = currentDirectory();
    const std::optional<std::string> manual =
        findManual(manualFolders(workingFolder, m_programFolder));
    if (!manual) {
        showHelpNotFound(workingFolder);
        return;
    }
    // No program could show it: the folder that holds it lets the user try another.
    m_dialogs.openWithDesktop(*manual,
                              [this, folder = folderOf(*manual)] { showHelpNotFound(folder); });
}

void DialogHandlers::showHelpNotFound(const std::string& folder) {
    m_dialogs.showMessage(kHelpNotFoundMessage);
    if (!folder.empty()) {
        m_dialogs.openWithDesktop(folder, {});  // as before: a failure here is not reported
    }
}

}  // namespace configui
