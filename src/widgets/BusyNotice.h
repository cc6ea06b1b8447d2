#pragma once
// A notice drawn over a widget while a long run keeps the program busy ("Идет обработка пожалуйста
// подождите", "Поиск совпадений...", "Идет выгрузка, ожидайте..."). The program is single-threaded:
// showing the notice paints it at once, so it is on screen before the run starts.

#include <QPointer>
#include <QWidget>

namespace vorlan::widgets {

inline constexpr char kDefaultBusyText[] = "Идет обработка пожалуйста подождите";

class BusyNotice : public QWidget {
    Q_OBJECT
public:
    // The notice is a child of `over` and covers it.
    explicit BusyNotice(QWidget* over);

    void showText(const QString& text = QString::fromUtf8(kDefaultBusyText));
    void hideNotice();
    const QString& text() const { return m_text; }
    bool isShown() const { return !isHidden(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_text;
};

// Shows a notice for the lifetime of the object.
class BusyScope {
public:
    BusyScope(BusyNotice& notice, const QString& text = QString::fromUtf8(kDefaultBusyText));
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    QPointer<BusyNotice> m_notice;
};

} // namespace vorlan::widgets
