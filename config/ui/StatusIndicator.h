// A status lamp drawn as a radio button: the device sets it, a click does not.
#pragma once

#include <QRadioButton>

namespace configui {

class StatusIndicator : public QRadioButton {
    Q_OBJECT
public:
    explicit StatusIndicator(QWidget* parent = nullptr) : QRadioButton(parent) {}

protected:
    // A click or the space bar leaves the lamp as the device last set it.
    void nextCheckState() override {}
};

}  // namespace configui

using configui::StatusIndicator;  // the window template names the class without namespace
