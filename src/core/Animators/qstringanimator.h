#ifndef QSTRINGANIMATOR_H
#define QSTRINGANIMATOR_H

#include "steppedanimator.h"

// An animated text: each key's text holds until the next key.
class QStringAnimator : public SteppedAnimator<QString>
{
    Q_OBJECT
public:
    explicit QStringAnimator(const QString& name);

    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;

    static void saveTextXKL(const QString& name, const XklExporter& exp, const QString& text);
};

#endif // QSTRINGANIMATOR_H
