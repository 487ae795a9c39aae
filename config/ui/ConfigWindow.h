// The main window of Kelo Configuration: the controls of its template, the
// two link timers and the link engine they drive.
//
// A thin skin: it shows the controls to the device link (DialogControls),
// hands every button and field edit to DialogHandlers, and reaches the user
// through a UserDialogs seam that tests replace.
#pragma once

#include <QDialog>
#include <QTimer>
#include <map>
#include <memory>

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

class ConfigWindow : public QDialog, public WindowView {
    Q_OBJECT
public:
    // `dialogs` answers the window's questions; the Qt boxes when null.
    explicit ConfigWindow(UserDialogs* dialogs = nullptr, QWidget* parent = nullptr);
    ~ConfigWindow() override;

    // DialogControls
    std::string text(devicelink::ControlId id) const override;
    void setText(devicelink::ControlId id, const std::string& text) override;
    bool isChecked(devicelink::ControlId id) const override;
    void setChecked(devicelink::ControlId id, bool checked) override;
    int selection(devicelink::ControlId id) const override;
    void setSelection(devicelink::ControlId id, int index) override;
    int progress(devicelink::ControlId id) const override;
    void setProgress(devicelink::ControlId id, int position) override;
    void appendLine(devicelink::ControlId list, const std::string& line) override;
    int lineCount(devicelink::ControlId list) const override;
    std::string line(devicelink::ControlId list, int index) const override;
    void setTopLine(devicelink::ControlId list, int index) override;
    void clearLines(devicelink::ControlId list) override;
    devicelink::DialogFields& fields() override { return m_fields; }
    void writeFieldsToWindow() override;

    // WindowView
    void focusControl(devicelink::ControlId id) override;
    void selectAllText(devicelink::ControlId id) override;

    // The control with this dialog ID (for tests and accessibility tools).
    QWidget* control(devicelink::ControlId id) const;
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
    void settleComboText(devicelink::ControlId id);
    template <typename Widget>
    Widget* controlAs(devicelink::ControlId id) const;

    std::unique_ptr<Ui::ConfigWindow> m_ui;
    std::unique_ptr<UserDialogs> m_ownDialogs;
    UserDialogs& m_dialogs;
    QMenuBar* m_menuBar = nullptr;
    std::map<devicelink::ControlId, QWidget*> m_controls;
    devicelink::DialogFields m_fields;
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
