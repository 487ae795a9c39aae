// The main window of Kelo Configuration: the controls of its template, the
// two link timers and the link engine they drive.
//
// A thin skin: it shows what the link engine knows of the device (a
// DeviceListener), hands the values of its fields to the engine when a
// request is built (RequestValues), hands every button and field edit to
// DialogHandlers, and reaches the user through a UserDialogs seam that tests
// replace.
#pragma once

#include <QDialog>
#include <QTimer>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DialogHandlers.h"
#include "LinkEngine.h"
#include "PortRegistry.h"
#include "UserDialogs.h"
#include "WindowView.h"

class QMenuBar;

namespace Ui {
class ConfigWindow;
}

namespace configui {

class ConfigWindow : public QDialog,
                     public WindowView,
                     public devicelink::DeviceListener,
                     public devicelink::RequestValues {
    Q_OBJECT
public:
    // `dialogs` answers the window's questions; the Qt boxes when null.
    explicit ConfigWindow(UserDialogs* dialogs = nullptr, QWidget* parent = nullptr);
    ~ConfigWindow() override;

    // WindowView
    WindowFields& fields() override { return m_fields; }
    const WindowFields& fields() const override { return m_fields; }
    void showFields() override;
    std::string fieldText(ControlId field) const override { return text(field); }
    devicelink::SettingsRecord shownSettings() const override;
    void showSettings(const devicelink::SettingsRecord& settings) override;
    std::string choiceText(ControlId combo) const override { return text(combo); }
    bool fluidCalChecked() const override { return isChecked(ControlId::FluidCal); }
    std::vector<std::string> eventLines() const override;
    void clearEventLines() override;
    void focusControl(ControlId id) override;
    void selectAllText(ControlId id) override;

    // DeviceListener
    void deviceChanged(devicelink::DeviceChange change) override;
    void eventRead(const devicelink::LogEvent& event) override;

    // RequestValues
    int portNumber() override { return m_fields.commPort; }
    // The settings as shown; the name sent becomes the name the window remembers.
    devicelink::SettingsRecord settingsToWrite() override;

    // The control with this dialog ID, and its state in the PC's code page
    // (for tests and accessibility tools).
    QWidget* control(ControlId id) const;
    std::string text(ControlId id) const;
    void setText(ControlId id, const std::string& text);
    bool isChecked(ControlId id) const;
    void setChecked(ControlId id, bool checked);
    int selection(ControlId id) const;  // kNoSelection when none
    // An index beyond the list's length selects nothing.
    void setSelection(ControlId id, int index);
    // Kept within the bar's range.
    void setProgress(ControlId id, int position);
    void appendLine(ControlId list, const std::string& line);

    devicelink::LinkEngine& engine() { return m_engine; }
    DialogHandlers& handlers() { return m_handlers; }
    QTimer& linkTimer() { return m_linkTimer; }
    QTimer& connectTimer() { return m_connectTimer; }

public slots:
    // Exit and Enter (OK), Escape and the close box (Cancel) ask first.
    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void collectControls();
    void connectHandlers();
    void addAboutMenu();
    void startTimers();
    // A typed combo text that names no item goes back to the chosen item.
    void settleComboText(ControlId id);
    template <typename Widget>
    Widget* controlAs(ControlId id) const;
    void showServiceDate();
    // The mode combo boxes, the contact boxes and the option boxes.
    void showChoices(const devicelink::SettingsRecord& settings);

    std::unique_ptr<Ui::ConfigWindow> m_ui;
    std::unique_ptr<UserDialogs> m_ownDialogs;
    UserDialogs& m_dialogs;
    QMenuBar* m_menuBar = nullptr;
    std::map<ControlId, QWidget*> m_controls;
    WindowFields m_fields;
    // Set while the window's own code changes a field, so that the field's
    // edit handler runs for the user's typing only.
    bool m_exchangeRunning = false;
    devicelink::LinkEngine m_engine;
    DialogHandlers m_handlers;
    QTimer m_linkTimer;
    QTimer m_connectTimer;
    platform::PortRegistry m_ports;
};

}  // namespace configui
