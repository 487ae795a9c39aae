/*
 * Connects the window's buttons to the upload sequence and the send test, and shows their output
 * by implementing UploadView. The timer feeds ticks to the reply wait, and the wait's tick source
 * runs the event loop, so clicks and a close arrive while an upload or send is still running
 * inside its click handler. m_activity marks that time: every button handler returns at once while
 * it is set, and a close then only interrupts the wait and is carried out by finishActivity once
 * the port is free.
 */
#include "Form1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QTextCursor>
#include <QTimer>

#include "KeloFwVersion.h"
#include "PortList.h"
#include "Prompts.h"
#include "SendTest.h"
#include "UploadSequence.h"
#include "ui_Form1.h"

namespace kelofw {

namespace {

// Replies are raw bytes: show each as its Latin-1 character. CR LF breaks a line.
QString responseText(const std::string& bytes) {
    // Each byte becomes one character, so no reply byte is lost or merged: "OK\r\n" shows as "OK"
    // and a line break.
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()))
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Messages are our own texts, with the file's path in the local encoding.
QString messageText(const std::string& text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()))
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

// m_port and m_ticks are declared before m_wait, so both exist when the wait takes them.
Form1::Form1(Prompts& prompts, platform::PortRegistry& registry, QWidget* parent)
    : QWidget(parent),
      m_ui(std::make_unique<Ui::Form1>()),
      m_prompts(prompts),
      m_port(registry),
      m_wait(m_port, m_ticks),
      m_timer1(new QTimer(this)) {
    m_ui->setupUi(this);
    setFixedSize(size());
    QIcon icon;
    icon.addFile(QStringLiteral(":/kelofw/kelofw-32.png"));
    icon.addFile(QStringLiteral(":/kelofw/kelofw-64.png"));
    setWindowIcon(icon);
    m_ui->Text3->setPlainText(responseText("Response...\r\n"));
    m_ui->Combo1->setAccessibleName(m_ui->Label1->text());
    m_ui->Text1->setAccessibleName(m_ui->Label2->text());

    connect(m_ui->Command1, &QPushButton::clicked, this, &Form1::onCommand1Clicked);
    connect(m_ui->Command2, &QPushButton::clicked, this, &Form1::onCommand2Clicked);
    connect(m_ui->Command3, &QPushButton::clicked, this, &Form1::onCommand3Clicked);

    // Timer1 counts the wait's ticks, and runs for the window's whole life.
    m_timer1->setInterval(kTickMs);
    connect(m_timer1, &QTimer::timeout, this, [this] { m_wait.tick(); });
    m_timer1->start();

    showVersion();
    fillPortList();
}

Form1::~Form1() {
    m_port.portclosehandle();
}

void Form1::showVersion() {
    m_ui->Label3->setText(
        QStringLiteral("v%1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionPatch));
}

void Form1::fillPortList() {
    for (const PortEntry& entry : FillPortList(m_port)) {
        m_ui->Combo1->addItem(QString::fromStdString(entry.text), entry.number);
        m_ui->Combo1->setItemData(m_ui->Combo1->count() - 1,
                                  QString::fromStdString(entry.description), Qt::ToolTipRole);
    }
    // No port is chosen at start, so pickedPort gives nothing until the user picks one.
    m_ui->Combo1->setCurrentIndex(-1);
}

std::optional<int> Form1::pickedPort() const {
    if (m_ui->Combo1->currentIndex() < 0) {
        return std::nullopt;
    }
    return m_ui->Combo1->currentData().toInt();
}

void Form1::lockUploadInputs(bool locked) {
    // What a running upload uses stays as it was when it started.
    m_ui->Text1->setReadOnly(locked);
    m_ui->Command2->setEnabled(!locked);
    m_ui->Combo1->setEnabled(!locked);
}

void Form1::onCommand1Clicked() {
    if (portInUse()) {
        return;
    }
    m_activity = Activity::Uploading;
    lockUploadInputs(true);
    // run does not return until the upload has ended, and the inputs stay locked until then.
    UploadSequence sequence(m_flashimage, m_port, m_wait, *this);
    sequence.run(QFile::encodeName(m_ui->Text1->text()).toStdString(), pickedPort());
    lockUploadInputs(false);
    finishActivity();
}

void Form1::onCommand2Clicked() {
    if (portInUse()) {
        return;
    }
    const QString path =
        m_prompts.openFile(this, QStringLiteral("*.hex"), QStringLiteral("Select firmware file"),
                           QCoreApplication::applicationDirPath());
    if (!path.isEmpty()) {
        m_ui->Text1->setText(path);
    }
}

void Form1::onCommand3Clicked() {
    if (portInUse()) {
        return;  // the upload holds the port
    }
    m_activity = Activity::Sending;
    // The command box's text goes out as Latin-1, one byte per character.
    runSendTest(m_port, m_wait, *this, pickedPort(), m_ui->Text2->text().toLatin1().toStdString());
    finishActivity();
}

// A close asked for during the activity is carried out here, now that closeEvent will accept it.
void Form1::finishActivity() {
    m_activity = Activity::Idle;
    if (m_closeRequested) {
        close();
    }
}

void Form1::closeEvent(QCloseEvent* event) {
    // The close is refused for now: interrupt ends the wait so the running handler returns, and
    // finishActivity then closes again.
    if (portInUse()) {
        // End the running wait; the window closes once the port is closed again.
        m_closeRequested = true;
        m_wait.interrupt();
        event->ignore();
        return;
    }
    m_port.portclosehandle();
    m_timer1->stop();
    event->accept();
}

void Form1::replaceResponse(const std::string& text) {
    m_ui->Text3->setPlainText(responseText(text));
}

void Form1::appendResponse(const std::string& text) {
    // Inserting at the end keeps the text on the current line instead of starting a new paragraph
    // for each piece.
    QTextCursor cursor(m_ui->Text3->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(responseText(text));
}

void Form1::showProgress(double percent) {
    m_ui->Picture1->draw(percent);
}

void Form1::clearProgress() {
    m_ui->Picture1->clear();
}

void Form1::showWarning(const std::string& message) {
    m_prompts.warning(this, messageText(message));
}

void Form1::showInformation(const std::string& message) {
    m_prompts.information(this, messageText(message));
}

bool Form1::askYesNo(const std::string& question) {
    return m_prompts.question(this, messageText(question));
}

// Only Upload is disabled here; the other inputs are locked by the upload handler itself.
void Form1::setBusy(bool busy) {
    m_ui->Command1->setEnabled(!busy);
    if (busy) {
        setCursor(Qt::WaitCursor);
    } else {
        unsetCursor();
    }
}

}  // namespace kelofw
