#include "refdata/GosNomer.h"

#include <QRegularExpression>

namespace vorlan::refdata {

namespace {

// Tried in this order; the first that matches decides.
const QRegularExpression& platePattern(int index) {
    static const QRegularExpression patterns[] = {
        QRegularExpression(
            QStringLiteral("^[А,В,Е,К,М,Н,О,Р,С,Т,У,Х]{1}\\d{3}[А,В,Е,К,М,Н,О,Р,С,Т,У,Х]{2}\\d{2,3}$")),
        QRegularExpression(QStringLiteral("^\\d{2}[А,В,Е,К,М,Н,О,Р,С,Т,У,Х]{2}\\d{4}$")),
        QRegularExpression(
            QStringLiteral("^\\d{2}[Q,W,E,R,T,Y,U,I,O,P,A,S,D,F,G,H,J,K,L,Z,X,C,V,B,N,M]{2}\\d{3}$")),
    };
    return patterns[index];
}

// "$" also matches before a final line feed; the plate must match as a whole.
bool matchesWhole(const QRegularExpression& pattern, const QString& text) {
    const QRegularExpressionMatch m = pattern.match(text);
    return m.hasMatch() && m.capturedStart(0) == 0 && m.capturedLength(0) == text.size();
}

} // namespace

bool VerifiGOSNomer(const QString& nomer) {
    for (int i = 0; i < 3; ++i)
        if (matchesWhole(platePattern(i), nomer)) return true;
    return false;
}

} // namespace vorlan::refdata
