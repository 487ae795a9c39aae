/*
 * Emits a signal before the list opens, so a connected slot can refill the items first.
 */
#include "PortCombo.h"

namespace kelofw {

PortCombo::PortCombo(QWidget* parent) : QComboBox(parent) {}

void PortCombo::showPopup() {
    emit aboutToShowPopup();
    QComboBox::showPopup();
}

}  // namespace kelofw
