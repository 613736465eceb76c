#include "namefixer.h"

#include "Animators/complexanimator.h"
#include "Animators/property.h"

#include <QRegularExpression>

QString NameFixer::stringScrapEndDigits(const QString& s)
{
    static const QRegularExpression sEndDigits("[0-9]+$");
    const QRegularExpressionMatch match = sEndDigits.match(s);
    if (!match.hasMatch())
        return s;
    return s.left(match.capturedStart());
}

QString NameFixer::makeNameUnique(const QString& name,
                                  const std::function<QStringList(const QString&)>& namesInUse)
{
    const QString fixed = Property::prp_sFixName(name);
    const QString base = Property::prp_sFixName(stringScrapEndDigits(fixed).trimmed());
    const QStringList names = namesInUse ? namesInUse(base) : QStringList();
    if (!names.contains(fixed, Qt::CaseSensitive))
        return fixed;
    for (int n = 0;; n++) {
        const QString candidate = base + ' ' + QString::number(n);
        if (!names.contains(candidate, Qt::CaseSensitive))
            return candidate;
    }
}
