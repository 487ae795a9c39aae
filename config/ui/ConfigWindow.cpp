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

#include "AppIcon.h"
#include "ConfigProfile.h"
#include "HelpFiles.h"
#include "QtUserDialogs.h"
#include "SerialPort.h"
#include "ui_ConfigWindow.h"

namespace configui {

using devicelink::ControlId;

namespace {

QString fromLatin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Labels show the device's texts and this program's own, which carry the
// system's words (a port's description, an error text) in UTF-8. Device bytes
// from 0x80 up are Latin-1 and never form UTF-8 sequences in the texts a device
// sends; fields that go back to the device stay Latin-1 whatever they hold.
QString labelText(const std::string& text) {
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    return QUtf8StringView(bytes).isValidUtf8() ? QString::fromUtf8(bytes)
                                                : QString::fromLatin1(bytes);
}

std::string toLatin1(const QString& text) {
    return text.toLatin1().toStdString();
}

constexpr ControlId kModeCombos[] = {ControlId::AuxOutMode, ControlId::AuxInMode,
                                     ControlId::MainFaultMode, ControlId::TrigRelayMode,
                                     ControlId::FanMode};

}  // namespace

ConfigWindow::ConfigWindow(UserDialogs* dialogs, QWidget* parent)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::ConfigWindow>()),
      m_ownDialogs(dialogs ? nullptr : std::make_unique<QtUserDialogs>(this)),
      m_dialogs(dialogs ? *dialogs : *m_ownDialogs),
      m_engine(*this),
      m_handlers(*this, m_engine, m_dialogs, profilePath()) {
    const QIcon icon = appIcon();
    m_ui->setupUi(this);
    setWindowIcon(icon);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    collectControls();
    addAboutMenu();

    m_handlers.setProgramFolder(QCoreApplication::applicationDirPath().toUtf8().toStdString());
    m_handlers.onStartUp();
    connectHandlers();
    startTimers();
}

ConfigWindow::~ConfigWindow() {
    // QWidget deletes the controls after this class's members are gone, and a
    // control may still signal on its way out (a combo's edit losing the focus
    // reports its editing finished): cut them off from the handlers first.
    for (QObject* child : findChildren<QObject*>()) {
        QObject::disconnect(child, nullptr, this, nullptr);
    }
    m_handlers.onShutDown();
    m_linkTimer.stop();
    m_connectTimer.stop();
}

void ConfigWindow::collectControls() {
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
    const int barHeight = m_menuBar->sizeHint().height();
    m_menuBar->setGeometry(0, 0, width(), barHeight);
    m_ui->clientArea->move(0, barHeight);
    resize(width(), height() + barHeight);
}

void ConfigWindow::connectHandlers() {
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
    connect(m_ui->exitButton, &QAbstractButton::clicked, this, &ConfigWindow::accept);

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
    for (ControlId id : kModeCombos) {
        connect(controlAs<QComboBox>(id)->lineEdit(), &QLineEdit::editingFinished, this,
                [this, id] { settleComboText(id); });
    }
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
    if (m_handlers.confirmExit()) {
        QDialog::accept();
    }
}

void ConfigWindow::reject() {
    if (m_handlers.confirmExit()) {
        QDialog::reject();
        if (m_engine.connecting()) {
            m_engine.stopConnecting();
        }
    }
}

bool ConfigWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_ui->commPortEdit && event->type() == QEvent::ToolTip) {
        // Adapters come and go: list the ports present at the moment of asking.
        m_ports.refresh();
        const auto troubleOf = [](const platform::PortInfo& port) {
            return platform::troubleCause(platform::SerialPort::probeTrouble(port.path));
        };
        m_ui->commPortEdit->setToolTip(QString::fromUtf8(
            portListHint(m_ports.presentPorts(), m_engine.lastOpenFailure(), troubleOf)));
    }
    return QDialog::eventFilter(watched, event);
}

void ConfigWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (m_menuBar) {
        m_menuBar->resize(width(), m_menuBar->height());
    }
}

QWidget* ConfigWindow::control(ControlId id) const {
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

template <typename Widget>
Widget* ConfigWindow::controlAs(ControlId id) const {
    return qobject_cast<Widget*>(control(id));
}

std::string ConfigWindow::text(ControlId id) const {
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
    return button && button->isChecked();
}

void ConfigWindow::setChecked(ControlId id, bool checked) {
    if (auto* button = controlAs<QAbstractButton>(id)) {
        button->setChecked(checked);
    }
}

int ConfigWindow::selection(ControlId id) const {
    const auto* combo = controlAs<QComboBox>(id);
    const int index = combo ? combo->currentIndex() : -1;
    return index >= 0 ? index : devicelink::kNoSelection;
}

void ConfigWindow::setSelection(ControlId id, int index) {
    if (auto* combo = controlAs<QComboBox>(id)) {
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    }
}

void ConfigWindow::settleComboText(ControlId id) {
    auto* combo = controlAs<QComboBox>(id);
    const int typed = combo->findText(combo->currentText(), Qt::MatchFixedString);
    if (typed >= 0) {
        combo->setCurrentIndex(typed);
    }
    combo->setEditText(combo->currentIndex() >= 0 ? combo->itemText(combo->currentIndex())
                                                  : QString());
}

int ConfigWindow::progress(ControlId id) const {
    const auto* bar = controlAs<QProgressBar>(id);
    return bar ? bar->value() : 0;
}

void ConfigWindow::setProgress(ControlId id, int position) {
    if (auto* bar = controlAs<QProgressBar>(id)) {
        // A QProgressBar ignores a value outside its range where the link
        // expects the bar to stop at its end; the engine reads the position
        // back to know when a transfer is done.
        bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
    }
}

void ConfigWindow::appendLine(ControlId list, const std::string& line) {
    if (auto* widget = controlAs<QListWidget>(list)) {
        widget->addItem(fromLatin1(line));
    }
}

int ConfigWindow::lineCount(ControlId list) const {
    const auto* widget = controlAs<QListWidget>(list);
    return widget ? widget->count() : 0;
}

std::string ConfigWindow::line(ControlId list, int index) const {
    const auto* widget = controlAs<QListWidget>(list);
    const QListWidgetItem* item = widget ? widget->item(index) : nullptr;
    return item ? toLatin1(item->text()) : std::string();
}

void ConfigWindow::setTopLine(ControlId list, int index) {
    auto* widget = controlAs<QListWidget>(list);
    if (QListWidgetItem* item = widget ? widget->item(index) : nullptr) {
        widget->scrollToItem(item, QAbstractItemView::PositionAtTop);
    }
}

void ConfigWindow::clearLines(ControlId list) {
    if (auto* widget = controlAs<QListWidget>(list)) {
        widget->clear();
    }
}

void ConfigWindow::writeFieldsToWindow() {
    const bool outer = m_exchangeRunning;
    m_exchangeRunning = true;
    m_ui->addressEdit->setText(QString::number(m_fields.address));
    m_ui->retrigEdit->setText(QString::number(m_fields.retrig));
    m_ui->runEdit->setText(QString::number(m_fields.run));
    m_ui->commPortEdit->setText(QString::number(m_fields.commPort));
    m_ui->backStopEdit->setText(QString::number(m_fields.backStop));
    m_exchangeRunning = outer;
}

void ConfigWindow::focusControl(ControlId id) {
    if (QWidget* widget = control(id)) {
        widget->setFocus(Qt::OtherFocusReason);
    }
}

void ConfigWindow::selectAllText(ControlId id) {
    if (auto* edit = controlAs<QLineEdit>(id)) {
        edit->selectAll();
    }
}

}  // namespace configui
