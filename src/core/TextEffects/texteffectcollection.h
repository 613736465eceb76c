#ifndef TEXTEFFECTCOLLECTION_H
#define TEXTEFFECTCOLLECTION_H

#include "Animators/dynamiccomplexanimator.h"
#include "texteffect.h"

// The text effects of a text box, applied in list order.
class TextEffectCollection : public DynamicComplexAnimator<TextEffect>
{
    Q_OBJECT
public:
    TextEffectCollection();

    // appends the visible effects, in list order
    void addEffects(QList<TextEffect*>& list) const;

    void prp_setupTreeViewMenu(TypeMenu<Property>* menu) override;
};

#endif // TEXTEFFECTCOLLECTION_H
