#pragma once

// One band laid out: objects evaluated, text objects grown to their content,
// objects below a grown one shifted down, and display items built relative to
// the band's top-left corner.

#include "reports/engine/CompiledReport.h"
#include "reports/engine/PreparedDocument.h"
#include "reports/engine/TextLayout.h"

#include <QHash>
#include <QImage>

namespace vorlan::reports {

struct LaidOutBand {
    bool printed = false;
    double height = 0; // mm
    std::vector<PageItem> items;
};

class BandLayout {
public:
    class Evaluator {
    public:
        // Throws ReportException naming band and object.
        virtual QJSValue evaluate(int expr, const CompiledBand& band, const CompiledObject* object) = 0;
        virtual void loadAggregates(const std::vector<int>& ids) = 0;
        virtual void warn(const CompiledBand& band, const CompiledObject& object, const QString& message) = 0;

    protected:
        ~Evaluator() = default;
    };

    // With `emitting` false only the height is worked out (objects that cannot
    // change it are not evaluated).
    // A text object whose text grows past `maxText` characters is an error.
    BandLayout(Evaluator& evaluator, const QHash<QString, QImage>& pictures, bool emitting, qint64 maxText)
        : m_eval(evaluator), m_pictures(pictures), m_emit(emitting), m_maxText(maxText) {}

    LaidOutBand layout(const CompiledBand& band);

private:
    struct Plan {
        const CompiledObject* object = nullptr;
        bool printed = true;
        bool evaluated = false;
        QString text;
        TextBlock block;
        double htmlHeight = 0;
        double height = 0;
        double shift = 0;
        double growth = 0;
    };

    bool prepareObject(const CompiledBand& band, Plan& plan);
    void evaluateText(const CompiledBand& band, Plan& plan);
    double contentHeight(const Plan& plan) const;
    void computeShifts(std::vector<Plan>& plans) const;
    void emitObject(const CompiledBand& band, Plan& plan, std::vector<PageItem>& items);
    void emitText(const CompiledBand& band, Plan& plan, const QRectF& box, std::vector<PageItem>& items);
    void emitPicture(const CompiledBand& band, const Plan& plan, const QRectF& box,
                     std::vector<PageItem>& items);
    void emitBarcode(const CompiledBand& band, const Plan& plan, const QRectF& box,
                     std::vector<PageItem>& items);
    void emitQr(const CompiledBand& band, const Plan& plan, const QRectF& box, std::vector<PageItem>& items);
    static void emitFrame(const FrameSpec& frame, const QRectF& box, std::vector<PageItem>& items);
    QString valueText(const CompiledBand& band, const CompiledObject& object, int expr);

    Evaluator& m_eval;
    const QHash<QString, QImage>& m_pictures;
    const bool m_emit;
    const qint64 m_maxText;
};

} // namespace vorlan::reports
