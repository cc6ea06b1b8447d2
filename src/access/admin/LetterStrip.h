#pragma once
// The strip of letter cells over the user list ("PaintBox1"): one cell per character of
// access::letterStrip(), the chosen cell and, while deleted users are shown, the last cell drawn pressed.

#include <QWidget>

namespace vorlan::access {

class LetterStrip : public QWidget {
    Q_OBJECT
public:
    explicit LetterStrip(QWidget* parent = nullptr);

    void setState(int selectedCell, bool showDeleted);
    int letterWidth() const;
    QSize sizeHint() const override;

signals:
    void cellClicked(int cell);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_selected = 0;
    bool m_showDeleted = false;
};

} // namespace vorlan::access
