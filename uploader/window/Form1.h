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
class Form1;
}

namespace platform {
class PortRegistry;
}

namespace kelofw {

class Prompts;

class Form1 : public QWidget, private UploadView {
    Q_OBJECT
public:
    // `prompts` and `registry` must outlive the window.
    Form1(Prompts& prompts, platform::PortRegistry& registry, QWidget* parent = nullptr);
    ~Form1() override;

    // True while an upload or a Send holds the port.
    bool portInUse() const { return m_activity != Activity::Idle; }
    const QTimer& timer1() const { return *m_timer1; }

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void onCommand1Clicked();  // Upload
    void onCommand2Clicked();  // Browse...
    void onCommand3Clicked();  // Send

private:
    enum class Activity { Idle, Uploading, Sending };

    void showVersion();
    void fillPortList();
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

    std::unique_ptr<Ui::Form1> m_ui;
    Prompts& m_prompts;
    UploaderPort m_port;
    QtTickSource m_ticks;
    ReplyWait m_wait;
    FlashImage m_flashimage{};
    QTimer* m_timer1;
    Activity m_activity = Activity::Idle;
    bool m_closeRequested = false;
};

}  // namespace kelofw
