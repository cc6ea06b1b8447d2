#pragma once
// Selection boxes: read-only one-line boxes with a find button and a delete button drawn inside their
// right edge. The owning window (or a typed box) decides what the find button chooses.

#include "refdata/Spravochnik.h"

#include <QLineEdit>
#include <QVariant>

namespace vorlan::refdata {

class TSelectBox : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QVariant SelectedID READ SelectedID WRITE setSelectedID)
    Q_PROPERTY(QString DefaultText READ DefaultText WRITE setDefaultText)
    Q_PROPERTY(bool DeleteEnabled READ DeleteEnabled WRITE setDeleteEnabled)

public:
    // Width of each button; the find button is rightmost, the delete button left of it.
    static constexpr int kButtonWidth = 16;

    explicit TSelectBox(QWidget* parent = nullptr);

    QVariant SelectedID() const { return m_selectedId; }
    void setSelectedID(const QVariant& id) { m_selectedId = id; }
    QString DefaultText() const { return m_defaultText; }
    void setDefaultText(const QString& text);
    bool DeleteEnabled() const { return m_deleteEnabled; }
    void setDeleteEnabled(bool on);

    // Nothing selected: SelectedID null, the text DefaultText.
    virtual void clear_all();

    // The buttons in widget coordinates.
    QRect findButtonRect() const;
    QRect deleteButtonRect() const;

signals:
    void OnFindButtonClick();
    void OnSelectChange();
    void OnDeleteButtonClick();

protected:
    // The find button (or a double-click, or Space, F4, Alt+Down): raises OnFindButtonClick; typed boxes
    // choose instead.
    virtual void FindButtonClick();
    void DeleteButtonClick();

    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override; // Space, F4 and Alt+Down open the choice
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Part { None, Find, Delete };
    Part partAt(const QPoint& pos) const;
    void setHover(Part part);
    QRect clientRect() const;

    QVariant m_selectedId;
    QString m_defaultText;
    bool m_deleteEnabled = true;
    Part m_hover = Part::None;
    Part m_pressed = Part::None;
};

// A box over a reference list: one entry (Selected) or several (SelectedArray).
class TSpravochikSelectBox : public TSelectBox {
    Q_OBJECT
    Q_PROPERTY(bool ShowKod READ ShowKod WRITE setShowKod)

public:
    explicit TSpravochikSelectBox(QWidget* parent = nullptr);

    bool ShowKod() const { return m_showKod; }
    void setShowKod(bool on) { m_showKod = on; }

    // The selected id (-1 when nothing is selected) with its name.
    CachSpravochnik Selected() const;
    // An id below 0 selects nothing (empty text); otherwise the text is the name, or "id - name".
    void setSelected(const CachSpravochnik& entry);
    arraySpravochnik SelectedArray() const { return m_array; }
    // The text becomes the names, each followed by ","; one entry also sets SelectedID.
    void setSelectedArray(const arraySpravochnik& entries);
    // The ids of SelectedArray, each followed by ",".
    QString SelectedKod() const;
    // Selects the entry with that id, or nothing when there is none.
    void SelectFromID(int id, const arraySpravochnik& entries);

    void clear_all() override;

private:
    bool m_showKod = false;
    CachSpravochnik m_selected{-1, QString(), QString()};
    arraySpravochnik m_array;
};

} // namespace vorlan::refdata
