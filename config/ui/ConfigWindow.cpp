/*
 * Implements the main window: the constructor builds the template, indexes its controls by their
 * dialogId property, registers the window as the engine's listener and hands start-up to
 * DialogHandlers before wiring the buttons and starting the two precise timers that drive the link
 * engine. Engine changes arrive in deviceChanged and eventRead, which copy the device's state into
 * the controls; the handlers read and write the controls through the WindowView calls, which
 * convert between Qt strings and the device's Latin-1 bytes. m_fields holds the numeric fields,
 * and m_exchangeRunning keeps the window's own writes into the edits from reaching the edit
 * handlers.
 */
#include "ConfigWindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "AppIcon.h"
#include "ConfigProfile.h"
#include "ConfigVersion.h"
#include "HelpFiles.h"
#include "ModeChoices.h"
#include "QtUserDialogs.h"
#include "SerialPort.h"
#include "ui_ConfigWindow.h"

namespace configui {

using devicelink::DeviceChange;

namespace {

// Maps each byte to the character with the same code, so bytes 0x80 to 0xFF come back unchanged
// through toLatin1.
QString fromLatin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Labels show the device's texts and this program's own, which carry the
// system's words (a port's description, an error text) in UTF-8. Device bytes
// from 0x80 up are Latin-1 and never form UTF-8 sequences in the texts a device
// sends; fields that go back to the device stay Latin-1 whatever they hold.
QString labelText(const std::string& text) {
    // For example the bytes C3 A9 are valid UTF-8 and show as one character, while a lone E9 byte
    // is not valid UTF-8 and is shown through Latin-1 instead.
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    return QUtf8StringView(bytes).isValidUtf8() ? QString::fromUtf8(bytes)
                                                : QString::fromLatin1(bytes);
}

// Counterpart of fromLatin1 for text going back into fields and device records.
std::string toLatin1(const QString& text) {
    return text.toLatin1().toStdString();
}

// The five mode combo boxes: each gets settleComboText on its edit's editingFinished, and
// showChoices sets each from the record through modeOf.
constexpr ControlId kModeCombos[] = {ControlId::AuxOutMode, ControlId::AuxInMode,
                                     ControlId::MainFaultMode, ControlId::TrigRelayMode,
                                     ControlId::FanMode};

// Ties a relay's two check boxes to the record's RelayContact member, so one loop reads all three
// relays and another writes them.
struct ContactBoxes {
    ControlId normallyClosed;
    ControlId latching;
    devicelink::RelayContact devicelink::SettingsRecord::*contact;
};

constexpr ContactBoxes kContactBoxes[] = {
    {ControlId::AuxOutNormallyClosed, ControlId::AuxOutLatching,
     &devicelink::SettingsRecord::auxOutContact},
    {ControlId::MainFaultNormallyClosed, ControlId::MainFaultLatching,
     &devicelink::SettingsRecord::mainFaultContact},
    {ControlId::TrigRelayNormallyClosed, ControlId::TrigRelayLatching,
     &devicelink::SettingsRecord::trigRelayContact},
};

// One check box per boolean member of the record, read in shownSettings and set in showChoices.
struct OptionBox {
    ControlId box;
    bool devicelink::SettingsRecord::*option;
};

constexpr OptionBox kOptionBoxes[] = {
    {ControlId::VoltageApplied, &devicelink::SettingsRecord::voltageApplied},
    {ControlId::PowerSaveOn, &devicelink::SettingsRecord::powerSave},
    {ControlId::FaultSuppressOn, &devicelink::SettingsRecord::faultSuppress},
};

// A status bit mask and the lamp that is checked while that bit is set in the status byte.
struct StatusLamp {
    int mask;
    ControlId lamp;
};

constexpr StatusLamp kStatusLamps[] = {
    {devicelink::StatusByte::kBattOk, ControlId::BattOk},
    {devicelink::StatusByte::kMainsOk, ControlId::MainsOk},
    {devicelink::StatusByte::kReady, ControlId::Ready},
    {devicelink::StatusByte::kHeat, ControlId::Heat},
    {devicelink::StatusByte::kHtError, ControlId::HtError},
    {devicelink::StatusByte::kLowOk, ControlId::LowOk},
    {devicelink::StatusByte::kFluidOk, ControlId::FluidOk},
    {devicelink::StatusByte::kSysOk, ControlId::SysOk},
};

// More lines than this in the event list make eventRead scroll.
constexpr int kListLinesInView = 5;

}  // namespace

// m_ownDialogs is made only when no dialogs are passed, and m_dialogs binds to whichever exists;
// this relies on m_ownDialogs being declared before m_dialogs, since members are initialised in
// declaration order.
ConfigWindow::ConfigWindow(UserDialogs* dialogs, QWidget* parent)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::ConfigWindow>()),
      m_ownDialogs(dialogs ? nullptr : std::make_unique<QtUserDialogs>(this)),
      m_dialogs(dialogs ? *dialogs : *m_ownDialogs),
      m_engine(*this),
      m_handlers(*this, m_engine, m_dialogs, profilePath()) {
    // appIcon registers the program's resources, so fetching the icon first has them registered
    // before the template is built.
    const QIcon icon = appIcon();
    m_ui->setupUi(this);
    setWindowIcon(icon);
    setWindowTitle(QStringLiteral("Kelo Configuration ") + QLatin1String(kConfigVersion));
    // Drops the title bar's help button and adds minimise and maximise buttons to the dialog.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    // Controls must be indexed before the first deviceChanged and showServiceDate, which find
    // their controls through that index.
    collectControls();
    addAboutMenu();
    m_engine.addListener(*this);
    // Shows the initial link state in the status line without waiting for an engine change.
    deviceChanged(DeviceChange::Link);
    showServiceDate();

    m_handlers.setProgramFolder(QCoreApplication::applicationDirPath().toUtf8().toStdString());
    // Signals are connected only after onStartUp, so whatever start-up writes into the edits does
    // not call the edit handlers; the timers start last, so the engine ticks only once the window
    // is fully wired.
    m_handlers.onStartUp();
    connectHandlers();
    startTimers();
}

ConfigWindow::~ConfigWindow() {
    // A box shown below runs its own event loop: no link tick may reach the
    // window that is going away meanwhile.
    m_linkTimer.stop();
    m_connectTimer.stop();
    // QWidget deletes the controls after this class's members are gone, and a
    // control may still signal on its way out (a combo's edit losing the focus
    // reports its editing finished): cut them off from the handlers first.
    for (QObject* child : findChildren<QObject*>()) {
        // Only connections whose receiver is this window are cut; connections among the controls
        // themselves stay.
        QObject::disconnect(child, nullptr, this, nullptr);
    }
    // onShutDown runs after the timers stopped and the controls were cut off, so no tick or signal
    // reaches the window while it runs.
    m_handlers.onShutDown();
}

void ConfigWindow::collectControls() {
    // Widgets without a dialogId property are left out; if two carry the same ID, the one found
    // later replaces the earlier.
    for (QWidget* widget : findChildren<QWidget*>()) {
        const QVariant id = widget->property("dialogId");
        if (id.isValid()) {
            m_controls[static_cast<ControlId>(id.toInt())] = widget;
        }
    }
}

void ConfigWindow::addAboutMenu() {
    // Linux window managers keep the system menu to themselves, so the about
    // box lives in a Help menu above the controls.
    m_menuBar = new QMenuBar(this);
    QMenu* help = m_menuBar->addMenu("&Help");
    help->addAction("&About Kelo Configuration...", this, [this] { m_dialogs.showAbout(); });
    // The bar sits on top of the template: the client area moves down by the bar's height and the
    // window grows by the same, so a 20-pixel bar puts the client area at y = 20 and adds 20 to
    // the height.
    const int barHeight = m_menuBar->sizeHint().height();
    m_menuBar->setGeometry(0, 0, width(), barHeight);
    m_ui->clientArea->move(0, barHeight);
    resize(width(), height() + barHeight);
}

void ConfigWindow::connectHandlers() {
    // Wraps a DialogHandlers member function so that each button's click calls it on m_handlers;
    // the clicked signal's checked argument is dropped.
    auto onClick = [this](QAbstractButton* button, void (DialogHandlers::*handler)()) {
        connect(button, &QAbstractButton::clicked, this,
                [this, handler] { (m_handlers.*handler)(); });
    };
    onClick(m_ui->writeButton, &DialogHandlers::onWrite);
    onClick(m_ui->connectButton, &DialogHandlers::onConnect);
    onClick(m_ui->readButton, &DialogHandlers::onRead);
    onClick(m_ui->getAllButton, &DialogHandlers::onGetAll);
    onClick(m_ui->setDefaultsButton, &DialogHandlers::onSetDefaults);
    onClick(m_ui->setDateButton, &DialogHandlers::onSetDate);
    onClick(m_ui->setServiceButton, &DialogHandlers::onSetService);
    onClick(m_ui->saveButton, &DialogHandlers::onSaveEvents);
    onClick(m_ui->saveAllButton, &DialogHandlers::onSaveAll);
    onClick(m_ui->helpButton, &DialogHandlers::onHelp);
    onClick(m_ui->clearButton, &DialogHandlers::onClear);
    // The fluid calibration box goes straight to the engine, not through the handlers.
    connect(m_ui->fluidCalCheck, &QAbstractButton::toggled, this,
            [this](bool checked) { m_engine.setFluidCal(checked); });
    // Exit goes through accept, which asks confirmExit before closing.
    connect(m_ui->exitButton, &QAbstractButton::clicked, this, &ConfigWindow::accept);

    // The edit handlers run only for the user's typing, because showFields sets m_exchangeRunning
    // while it writes the numbers.
    connect(m_ui->commPortEdit, &QLineEdit::textChanged, this, [this] {
        if (!m_exchangeRunning) {
            m_handlers.onCommPortChanged();
        }
    });
    connect(m_ui->addressEdit, &QLineEdit::textChanged, this, [this] {
        if (!m_exchangeRunning) {
            m_handlers.onAddressChanged();
        }
    });
    // When a combo's edit part loses the focus or gets Enter, its text is matched back to an item.
    for (ControlId id : kModeCombos) {
        connect(controlAs<QComboBox>(id)->lineEdit(), &QLineEdit::editingFinished, this,
                [this, id] { settleComboText(id); });
    }
    // The filter rebuilds the tooltip each time it is about to show; until then it lists no ports.
    m_ui->commPortEdit->installEventFilter(this);
    m_ui->commPortEdit->setToolTip(QString::fromUtf8(portListHint({})));
}

void ConfigWindow::startTimers() {
    // A coarse timer would stretch the 120 ms link tick to 125 ms and every
    // transfer with it.
    m_linkTimer.setTimerType(Qt::PreciseTimer);
    m_connectTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_linkTimer, &QTimer::timeout, this, [this] { m_engine.onLinkTick(); });
    connect(&m_connectTimer, &QTimer::timeout, this, [this] { m_engine.onConnectTick(); });
    // Each timer is checked right after its start; a timer that failed to start leaves isActive
    // false and the user is told, so two failed timers give the message twice.
    m_linkTimer.start(devicelink::LinkEngine::kLinkTickMilliseconds);
    if (!m_linkTimer.isActive()) {
        m_dialogs.showMessage(kNoTimers);
    }
    m_connectTimer.start(devicelink::LinkEngine::kConnectTickMilliseconds);
    if (!m_connectTimer.isActive()) {
        m_dialogs.showMessage(kNoTimers);
    }
}

void ConfigWindow::accept() {
    // The dialog closes only when confirmExit agrees; otherwise it stays open with nothing
    // changed.
    if (m_handlers.confirmExit()) {
        QDialog::accept();
    }
}

void ConfigWindow::reject() {
    if (m_handlers.confirmExit()) {
        QDialog::reject();
        // A connection attempt still running is stopped only once the user has agreed to close.
        if (m_engine.connecting()) {
            m_engine.stopConnecting();
        }
    }
}

bool ConfigWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_ui->commPortEdit && event->type() == QEvent::ToolTip) {
        // Adapters come and go: list the ports present at the moment of asking.
        m_ports.refresh();
        // Each listed port is probed by its path when the tooltip is about to show, to name why it
        // might not open.
        const auto troubleOf = [](const platform::PortInfo& port) {
            return platform::troubleCause(platform::SerialPort::probeTrouble(port.path));
        };
        m_ui->commPortEdit->setToolTip(QString::fromUtf8(
            portListHint(m_ports.presentPorts(), m_engine.lastOpenFailure(), troubleOf)));
    }
    // Passing the event on lets the tooltip show, now with the fresh text.
    return QDialog::eventFilter(watched, event);
}

void ConfigWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Keeps the hand-placed menu bar as wide as the window; it is null until addAboutMenu has run.
    if (m_menuBar) {
        m_menuBar->resize(width(), m_menuBar->height());
    }
}

QWidget* ConfigWindow::control(ControlId id) const {
    const auto found = m_controls.find(id);
    // Null when no control carries this ID; the calls below then do nothing or give an empty
    // value.
    return found == m_controls.end() ? nullptr : found->second;
}

template <typename Widget>
Widget* ConfigWindow::controlAs(ControlId id) const {
    // Also null when the control is of another widget type.
    return qobject_cast<Widget*>(control(id));
}

std::string ConfigWindow::text(ControlId id) const {
    // Tries the widget types in this order and returns the first match's text; an unknown or
    // missing control gives an empty string.
    QWidget* widget = control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        return toLatin1(edit->text());
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        return toLatin1(combo->currentText());
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return toLatin1(label->text());
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return toLatin1(button->text());
    }
    return {};
}

void ConfigWindow::setText(ControlId id, const std::string& text) {
    QWidget* widget = control(id);
    // Labels are the only controls decoded through labelText; edits, combos and buttons always
    // take the bytes as Latin-1.
    const QString value = fromLatin1(text);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(value);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        combo->setEditText(value);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(labelText(text));
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(value);
    }
}

bool ConfigWindow::isChecked(ControlId id) const {
    const auto* button = controlAs<QAbstractButton>(id);
    // A missing control, or one that is not a button, counts as unchecked.
    return button && button->isChecked();
}

void ConfigWindow::setChecked(ControlId id, bool checked) {
    if (auto* button = controlAs<QAbstractButton>(id)) {
        button->setChecked(checked);
    }
}

int ConfigWindow::selection(ControlId id) const {
    const auto* combo = controlAs<QComboBox>(id);
    // No control, or a combo with nothing chosen (index -1), gives kNoSelection.
    const int index = combo ? combo->currentIndex() : -1;
    return index >= 0 ? index : kNoSelection;
}

void ConfigWindow::setSelection(ControlId id, int index) {
    if (auto* combo = controlAs<QComboBox>(id)) {
        // An out-of-range index becomes -1, which clears the choice: with 4 items, index 7 or -2
        // selects nothing.
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    }
}

void ConfigWindow::settleComboText(ControlId id) {
    auto* combo = controlAs<QComboBox>(id);
    // MatchFixedString compares the whole text without regard to case, so a typed "auto" picks an
    // item "Auto"; the choice changes only on a match.
    const int typed = combo->findText(combo->currentText(), Qt::MatchFixedString);
    if (typed >= 0) {
        combo->setCurrentIndex(typed);
    }
    // The edit then shows the chosen item's exact spelling; a text that named no item gives way to
    // the previous choice, or to an empty edit when nothing is chosen.
    combo->setEditText(combo->currentIndex() >= 0 ? combo->itemText(combo->currentIndex())
                                                  : QString());
}

void ConfigWindow::setProgress(ControlId id, int position) {
    // For a bar ranging from 0 to 100, position 130 shows 100 and -5 shows 0.
    if (auto* bar = controlAs<QProgressBar>(id)) {
        // A QProgressBar ignores a value outside its range; stop at its end.
        bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
    }
}

void ConfigWindow::appendLine(ControlId list, const std::string& line) {
    if (auto* widget = controlAs<QListWidget>(list)) {
        // Lines are Latin-1 device text, added at the end of the list.
        widget->addItem(fromLatin1(line));
    }
}

std::vector<std::string> ConfigWindow::eventLines() const {
    std::vector<std::string> lines;
    const auto* list = m_ui->eventList;
    for (int i = 0; i < list->count(); ++i) {
        // Reads the list back in order as Latin-1, so each line gives back the bytes appendLine
        // received.
        lines.push_back(toLatin1(list->item(i)->text()));
    }
    return lines;
}

void ConfigWindow::clearEventLines() {
    m_ui->eventList->clear();
}

void ConfigWindow::showFields() {
    // Saving and restoring the flag keeps it set when showFields runs inside code that had already
    // set it, instead of clearing it too early.
    const bool outer = m_exchangeRunning;
    m_exchangeRunning = true;
    m_ui->addressEdit->setText(QString::number(m_fields.address));
    m_ui->retrigEdit->setText(QString::number(m_fields.retrig));
    m_ui->runEdit->setText(QString::number(m_fields.run));
    m_ui->commPortEdit->setText(QString::number(m_fields.commPort));
    m_ui->backStopEdit->setText(QString::number(m_fields.backStop));
    m_exchangeRunning = outer;
}

// Starts from a default record, so members not read here keep SettingsRecord's defaults; the four
// numbers come from m_fields, not from the edits' text.
devicelink::SettingsRecord ConfigWindow::shownSettings() const {
    devicelink::SettingsRecord settings;
    settings.address = m_fields.address;
    settings.retrig = m_fields.retrig;
    settings.backStop = m_fields.backStop;
    settings.run = m_fields.run;
    settings.name = text(ControlId::MachineName);
    settings.auxOut = selection(ControlId::AuxOutMode);
    settings.auxIn = selection(ControlId::AuxInMode);
    settings.mainFault = selection(ControlId::MainFaultMode);
    settings.trigRelay = selection(ControlId::TrigRelayMode);
    settings.fanControl = selection(ControlId::FanMode);
    for (const ContactBoxes& boxes : kContactBoxes) {
        // Each relay's pair of boxes becomes its RelayContact, normally closed first and then
        // latching.
        settings.*boxes.contact = {isChecked(boxes.normallyClosed), isChecked(boxes.latching)};
    }
    for (const OptionBox& box : kOptionBoxes) {
        settings.*box.option = isChecked(box.box);
    }
    return settings;
}

void ConfigWindow::showSettings(const devicelink::SettingsRecord& settings) {
    // Only the name and the choices are shown; the numbers go through m_fields and showFields
    // instead.
    setText(ControlId::MachineName, settings.name);
    showChoices(settings);
}

void ConfigWindow::showChoices(const devicelink::SettingsRecord& settings) {
    for (const ControlId combo : kModeCombos) {
        setSelection(combo, modeOf(settings, combo));
    }
    for (const ContactBoxes& boxes : kContactBoxes) {
        setChecked(boxes.normallyClosed, (settings.*boxes.contact).normallyClosed);
        setChecked(boxes.latching, (settings.*boxes.contact).latching);
    }
    for (const OptionBox& box : kOptionBoxes) {
        setChecked(box.box, settings.*box.option);
    }
}

devicelink::SettingsRecord ConfigWindow::settingsToWrite() {
    devicelink::SettingsRecord settings = shownSettings();
    m_fields.machineName = settings.name;
    return settings;
}

void ConfigWindow::deviceChanged(DeviceChange change) {
    // Each change kind refreshes only its own controls from the engine's device state.
    const devicelink::DeviceState& device = m_engine.device();
    switch (change) {
        case DeviceChange::Link:
            setText(ControlId::StatusLine, devicelink::statusLineText(device.link));
            break;
        case DeviceChange::PortOpen:
            setText(ControlId::ConnectButton, device.portOpen ? "Close" : "Connect");
            break;
        case DeviceChange::Status:
            for (const StatusLamp& lamp : kStatusLamps) {
                // An unknown status byte turns every lamp off; otherwise a lamp is on when its
                // mask bit is set, so a byte equal to kReady alone lights only Ready.
                setChecked(lamp.lamp, device.statusByte && (*device.statusByte & lamp.mask) != 0);
            }
            break;
        case DeviceChange::ModeBlock:
            showChoices(device.settings);
            break;
        case DeviceChange::Timers:
            // The four numbers are stored in m_fields before showFields writes them, which keeps
            // the edit handlers quiet.
            m_fields.address = device.settings.address;
            m_fields.retrig = device.settings.retrig;
            m_fields.backStop = device.settings.backStop;
            m_fields.run = device.settings.run;
            showFields();
            break;
        case DeviceChange::Name:
            // The name is remembered as well as shown, as settingsToWrite does for a name that is
            // written.
            m_fields.machineName = device.settings.name;
            setText(ControlId::MachineName, m_fields.machineName);
            break;
        case DeviceChange::Clock:
            setText(ControlId::ClockText, devicelink::clockText(device.clock));
            break;
        case DeviceChange::ServiceDate:
            showServiceDate();
            break;
        case DeviceChange::TransferProgress:
            setProgress(ControlId::TransferProgress, device.transferProgress);
            break;
        case DeviceChange::FluidCal:
            // setChecked emits the box's toggled signal only when its state changes, and that
            // passes the same value back to setFluidCal.
            setProgress(ControlId::FluidCalProgress, device.fluidCalProgress);
            setChecked(ControlId::FluidCal, device.fluidCal);
            break;
        case DeviceChange::FirmwareRev:  // shown with the next reply's status line
        case DeviceChange::LogPointer:
            break;
    }
}

void ConfigWindow::showServiceDate() {
    // The constructor calls this too, so the label is filled before any change arrives.
    setText(ControlId::ServiceText, devicelink::serviceDueText(m_engine.device().serviceDate));
}

void ConfigWindow::eventRead(const devicelink::LogEvent& event) {
    QListWidget* list = m_ui->eventList;
    // A detail line follows its main line only when it has text.
    appendLine(ControlId::EventList, event.decoded.mainLine);
    if (!event.decoded.detailLine.empty()) {
        appendLine(ControlId::EventList, event.decoded.detailLine);
    }
    // The newest lines in view, with the two before them.
    if (list->count() > kListLinesInView) {
        // With 8 lines, item 5 goes to the top and items 5 to 7 show; with five lines or fewer all
        // fit, so nothing scrolls.
        list->scrollToItem(list->item(list->count() - 3), QAbstractItemView::PositionAtTop);
    }
}

void ConfigWindow::focusControl(ControlId id) {
    if (QWidget* widget = control(id)) {
        // Does nothing when no control has the ID.
        widget->setFocus(Qt::OtherFocusReason);
    }
}

void ConfigWindow::selectAllText(ControlId id) {
    // Only line edits take a selection; any other control is left alone.
    if (auto* edit = controlAs<QLineEdit>(id)) {
        edit->selectAll();
    }
}

}  // namespace configui
