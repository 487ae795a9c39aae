// The uploader's window: file name, port list, progress bar and response box
// around the shared upload sequence. It holds the port, the wait state and the
// firmware image for as long as it lives; the rules live in kelofw_core.
#pragma once

#include <QWidget>

#include <memory>
#include <optional>

#include "HexImage.h"
#include "QtTickSource.h"
#include "ReplyWait.h"
#include "UploadView.h"
#include "UploaderPort.h"

class QTimer;

namespace Ui {
class UploaderWindow;
}

namespace platform {
class PortRegistry;
}

namespace kelofw {

class Prompts;
class UploadSequence;

class UploaderWindow : public QWidget, private UploadView {
    Q_OBJECT
public:
    // `prompts` and `registry` must outlive the window.
    UploaderWindow(Prompts& prompts, platform::PortRegistry& registry, QWidget* parent = nullptr);
    ~UploaderWindow() override;

    // True while an upload or a Send holds the port.
    bool portInUse() const { return m_activity != Activity::Idle; }
    const QTimer& tickTimer() const { return *m_tickTimer; }

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void fillPortList();
    void onUploadClicked();  // Upload
    void onBrowseClicked();  // Browse...
    void onSendClicked();    // Send

private:
    enum class Activity { Idle, Uploading, Sending };

    void showVersion();
    std::optional<int> pickedPort() const;
    void lockUploadInputs(bool locked);
    void finishActivity();

    // UploadView
    void replaceResponse(const std::string& text) override;
    void appendResponse(const std::string& text) override;
    void showProgress(double percent) override;
    void clearProgress() override;
    void showWarning(const std::string& message) override;
    void showInformation(const std::string& message) override;
    bool askYesNo(const std::string& question) override;
    void setBusy(bool busy) override;

    std::unique_ptr<Ui::UploaderWindow> m_ui;
    Prompts& m_prompts;
    UploaderPort m_port;
    QtTickSource m_ticks;
    ReplyWait m_wait;
    FlashImage m_image{};
    QTimer* m_tickTimer;
    Activity m_activity = Activity::Idle;
    bool m_closeRequested = false;
    bool m_askingToStop = false;               // the close question is open
    const UploadSequence* m_upload = nullptr;  // the upload running now
    QString m_lastPickedFolder;                // where Browse... last found a file
};

}  // namespace kelofw
