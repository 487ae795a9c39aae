// What the main window does when the user acts: start-up, Connect/Close, the
// two field checks, the settings buttons, the report files, Help, exit and
// shut-down. No widget in here: the Qt dialog calls these handlers and they
// reach the window, the link engine and the user only through their seams.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "DataExchange.h"
#include "LinkEngine.h"
#include "UserDialogs.h"
#include "WindowView.h"

namespace configui {

inline constexpr char kConfirmClosePort[] = "Confirm \n Close Port";
inline constexpr char kConfirmExit[] = "Confirm Exit";
inline constexpr char kNoPortOpen[] = "Error \nNo port open";
inline constexpr char kWaitForRx[] = "Wait for Rx to complete";
inline constexpr char kWaitForTx[] = "Wait for Tx to complete";
inline constexpr char kNoTimers[] = "No Timers Available";
// Followed by the file and the reason.
inline constexpr char kProfileUnreadable[] =
    "The saved COM port could not be read; the profile is left as it is.\n";
inline constexpr char kPortNotSaved[] = "The COM port could not be saved.\n";

class DialogHandlers {
public:
    // `profilePath` is the file that remembers the COM port number.
    DialogHandlers(WindowView& window, devicelink::LinkEngine& engine, UserDialogs& dialogs,
                   std::string profilePath);

    // The folder of the program file, where Help looks for the manual after
    // the working folder (and below it, in the installed documentation folder).
    void setProgramFolder(std::string folder) { m_programFolder = std::move(folder); }

    // Puts the defaults and the remembered COM port number into the window,
    // and says so when the profile is there but cannot be read. The caller
    // starts the two timers afterwards.
    void onStartUp();
    // Stores the COM port number and releases the port; says so when the
    // number cannot be stored, unless the start-up named the reason already.
    void onShutDown();

    // Exit, Enter, Escape and the close box: true when the user confirmed.
    bool confirmExit();

    // Connect/Close: starts a connection, stops the attempts, or (after the
    // user confirms) closes the port.
    void onConnect();
    // Edits of the COM port and address fields, typed by the user.
    void onCommPortChanged();
    void onAddressChanged();

    void onWrite();
    void onRead();
    void onSetDefaults();
    void onSetDate();
    void onSetService();
    void onGetAll();
    void onClear();

    void onSaveEvents();
    void onSaveAll();
    void onHelp();

    // Reads the five number fields with their range checks; on the first
    // failure shows its message and puts the focus on that field. True when
    // every field was read.
    bool exchangeFromWindow();
    // A keystroke in a number field checks that field alone.
    bool exchangeFieldFromWindow(ControlId control);

    // The timers as they were before the last Write, and the smallest non-zero
    // Retrig that Write accepted with its Run time.
    int m_retrigSaved = 0;
    int m_backStopSaved = 0;
    int m_runSaved = 0;
    int m_retrigMin = 0;

private:
    void restoreTimers();
    FieldText fieldText() const;
    // Queues a single request; a full store of requests is reported as busy.
    void pushOrSayBusy(int code);
    bool reportExchange(const std::optional<ExchangeFailure>& failure);
    // Asks for a file, writes the text built then into it and tells the user
    // if that failed.
    void saveToChosenFile(const std::function<std::string()>& buildText);
    // "Help files not found !", then the folder to look in.
    void showHelpNotFound(const std::string& folder);

    WindowView& m_window;
    devicelink::LinkEngine& m_engine;
    UserDialogs& m_dialogs;
    std::string m_profilePath;
    std::string m_programFolder;
    std::string m_profileProblem;  // why the profile could not be read at start
};

}  // namespace configui
