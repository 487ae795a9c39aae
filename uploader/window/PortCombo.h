// portCombo: the port list, which says when it is about to open so that the
// window can fill it with the ports present at that moment.
#pragma once

#include <QComboBox>

namespace kelofw {

class PortCombo : public QComboBox {
    Q_OBJECT
public:
    explicit PortCombo(QWidget* parent = nullptr);

    void showPopup() override;

signals:
    // Before the list drops down, by mouse or keyboard.
    void aboutToShowPopup();
};

}  // namespace kelofw
