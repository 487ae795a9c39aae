#include "UploaderWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QTextCursor>
#include <QTimer>

#include "BrowseFolder.h"
#include "KeloFwVersion.h"
#include "PortCombo.h"
#include "PortList.h"
#include "Prompts.h"
#include "SendTest.h"
#include "UploadSequence.h"
#include "ui_UploaderWindow.h"

namespace kelofw {

namespace {

// Replies are raw bytes: show each as its Latin-1 character. CR LF breaks a line.
QString responseText(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()))
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Messages are our own texts, with the file's path and the system's words in UTF-8.
QString messageText(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

UploaderWindow::UploaderWindow(Prompts& prompts, platform::PortRegistry& registry, QWidget* parent)
    : QWidget(parent),
      m_ui(std::make_unique<Ui::UploaderWindow>()),
      m_prompts(prompts),
      m_port(registry),
      m_wait(m_port, m_ticks),
      m_tickTimer(new QTimer(this)) {
    m_ui->setupUi(this);
    setFixedSize(size());
    QIcon icon;
    icon.addFile(QStringLiteral(":/kelofw/kelofw-32.png"));
    icon.addFile(QStringLiteral(":/kelofw/kelofw-64.png"));
    setWindowIcon(icon);
    m_ui->responseText->setPlainText(responseText("Response...\r\n"));
    m_ui->portCombo->setAccessibleName(m_ui->portLabel->text());
    m_ui->fileNameEdit->setAccessibleName(m_ui->fileNameLabel->text());

    connect(m_ui->uploadButton, &QPushButton::clicked, this, &UploaderWindow::onUploadClicked);
    connect(m_ui->browseButton, &QPushButton::clicked, this, &UploaderWindow::onBrowseClicked);
    connect(m_ui->sendButton, &QPushButton::clicked, this, &UploaderWindow::onSendClicked);
    // Adapters are plugged in while the window is open: look again each time
    // the list drops down.
    connect(m_ui->portCombo, &PortCombo::aboutToShowPopup, this, &UploaderWindow::fillPortList);

    // The tick timer counts the wait's ticks, and runs for the window's whole life.
    m_tickTimer->setTimerType(Qt::PreciseTimer);  // a coarse timer stretches 100 ms ticks
    m_tickTimer->setInterval(kTickMs);
    connect(m_tickTimer, &QTimer::timeout, this, [this] { m_wait.tick(); });
    m_tickTimer->start();

    showVersion();
    fillPortList();
}

UploaderWindow::~UploaderWindow() {
    m_port.closePort();
}

void UploaderWindow::showVersion() {
    m_ui->versionLabel->setText(
        QStringLiteral("v%1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionPatch));
}

void UploaderWindow::fillPortList() {
    if (portInUse()) {
        return;  // the list is locked while an upload uses the port it names
    }
    const std::optional<int> chosen = pickedPort();
    m_ui->portCombo->clear();
    for (const PortEntry& entry : listPorts(m_port)) {
        m_ui->portCombo->addItem(QString::fromStdString(entry.text), entry.number);
        // A port this user cannot open is offered all the same, with the reason.
        const std::string tip =
            entry.trouble.empty()
                ? entry.description
                : (entry.description.empty() ? "" : entry.description + "\n") + entry.trouble;
        m_ui->portCombo->setItemData(
            m_ui->portCombo->count() - 1,
            QString::fromUtf8(tip.data(), static_cast<qsizetype>(tip.size())), Qt::ToolTipRole);
    }
    // The number chosen before stays chosen while its device is there.
    m_ui->portCombo->setCurrentIndex(chosen ? m_ui->portCombo->findData(*chosen) : -1);
}

std::optional<int> UploaderWindow::pickedPort() const {
    if (m_ui->portCombo->currentIndex() < 0) {
        return std::nullopt;
    }
    return m_ui->portCombo->currentData().toInt();
}

void UploaderWindow::lockUploadInputs(bool locked) {
    // What a running upload uses stays as it was when it started.
    m_ui->fileNameEdit->setReadOnly(locked);
    m_ui->browseButton->setEnabled(!locked);
    m_ui->portCombo->setEnabled(!locked);
}

void UploaderWindow::onUploadClicked() {
    if (portInUse()) {
        return;
    }
    m_activity = Activity::Uploading;
    UploadSequence sequence(m_image, m_port, m_wait, *this);
    m_upload = &sequence;
    sequence.run(m_ui->fileNameEdit->text().toUtf8().toStdString(), pickedPort());
    m_upload = nullptr;
    finishActivity();
}

void UploaderWindow::onBrowseClicked() {
    if (portInUse()) {
        return;
    }
    const QString folder =
        browseStartFolder(m_ui->fileNameEdit->text(), m_lastPickedFolder,
                          QCoreApplication::applicationDirPath(), QDir::homePath());
    const QString path = m_prompts.openFile(this, QStringLiteral("*.hex"),
                                            QStringLiteral("Select firmware file"), folder);
    if (!path.isEmpty()) {
        m_ui->fileNameEdit->setText(path);
        m_lastPickedFolder = QFileInfo(path).absolutePath();
    }
}

void UploaderWindow::onSendClicked() {
    if (portInUse()) {
        return;  // the upload holds the port
    }
    m_activity = Activity::Sending;
    runSendTest(m_port, m_wait, *this, pickedPort(),
                m_ui->commandEdit->text().toLatin1().toStdString());
    finishActivity();
}

void UploaderWindow::finishActivity() {
    m_activity = Activity::Idle;
    if (m_closeRequested) {
        close();
    }
}

void UploaderWindow::closeEvent(QCloseEvent* event) {
    if (portInUse()) {
        event->ignore();
        if (m_askingToStop || m_closeRequested) {
            return;  // the question is open already, or the stop under way
        }
        if (m_upload != nullptr && stoppingChangesTheBoard(m_upload->position())) {
            // The board is being changed: stopping now costs its firmware, so ask.
            // The upload waits in this question and goes on after a No.
            m_askingToStop = true;
            const bool stop =
                m_prompts.question(this, messageText(stopQuestion(m_upload->position())));
            m_askingToStop = false;
            if (!stop || !portInUse()) {
                return;
            }
        }
        // End the running wait; the window closes once the port is closed again.
        m_closeRequested = true;
        m_wait.interrupt();
        return;
    }
    m_port.closePort();
    m_tickTimer->stop();
    event->accept();
}

void UploaderWindow::replaceResponse(const std::string& text) {
    m_ui->responseText->setPlainText(responseText(text));
}

void UploaderWindow::appendResponse(const std::string& text) {
    QTextCursor cursor(m_ui->responseText->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(responseText(text));
}

void UploaderWindow::showProgress(double percent) {
    m_ui->progressBox->draw(percent);
}

void UploaderWindow::clearProgress() {
    m_ui->progressBox->clear();
}

void UploaderWindow::showWarning(const std::string& message) {
    m_prompts.warning(this, messageText(message));
}

void UploaderWindow::showInformation(const std::string& message) {
    m_prompts.information(this, messageText(message));
}

bool UploaderWindow::askYesNo(const std::string& question) {
    return m_prompts.question(this, messageText(question));
}

// Busy is exactly the time the upload holds the port: the checks before it and
// the final box after it leave the inputs free.
void UploaderWindow::setBusy(bool busy) {
    m_ui->uploadButton->setEnabled(!busy);
    lockUploadInputs(busy);
    if (busy) {
        setCursor(Qt::WaitCursor);
    } else {
        unsetCursor();
        // Disabling Upload pushed the focus on to the response box; give it back.
        m_ui->uploadButton->setFocus();
    }
}

}  // namespace kelofw
