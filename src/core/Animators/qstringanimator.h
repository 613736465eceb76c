#ifndef QSTRINGANIMATOR_H
#define QSTRINGANIMATOR_H

#include "steppedanimator.h"

#include <functional>

class SvgExporter;

// An animated text: each key's text holds until the next key.
class QStringAnimator : public SteppedAnimator<QString>
{
    Q_OBJECT
public:
    explicit QStringAnimator(const QString& name);

    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;

    // one "text" element per stretch of equal text, each shown over its stretch only;
    // decorate adds what the text box gives it (fonts and the like)
    void saveSVG(SvgExporter& exp, QDomElement& parent,
                 const std::function<void(QDomElement&)>& decorate) const;
    // an SVG "text" element with one "tspan" per line, empty lines included
    static QDomElement createTextElement(SvgExporter& exp, const QString& text);
    static void saveTextXKL(const QString& name, const XklExporter& exp, const QString& text);
};

#endif // QSTRINGANIMATOR_H
