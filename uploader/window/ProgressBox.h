// progressBox: a box in which a blue bar grows from the left edge.
#pragma once

#include <QFrame>

namespace kelofw {

class ProgressBox : public QFrame {
    Q_OBJECT
public:
    explicit ProgressBox(QWidget* parent = nullptr);

    // Draws the bar over `percent` of the width. Like paint on a picture, a
    // shorter bar does not erase a longer one; only clear() does.
    void draw(double percent);
    void clear();
    double percent() const { return m_percent; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_percent = 0;
};

}  // namespace kelofw
