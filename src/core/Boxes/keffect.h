#ifndef KEFFECT_H
#define KEFFECT_H

#include "Animators/staticcomplexanimator.h"
#include "typemenu.h"

class QDomElement;

// The base of every effect a box can carry: a fixed group of properties with an
// undoable on/off switch, and the kind written ahead of its record so that a
// reader can create the right effect before reading it.
class kEffect : public StaticComplexAnimator
{
    Q_OBJECT
protected:
    explicit kEffect(const QString& name);

public:
    virtual void writeIdentifier(kWriteStream& dst) const = 0;
    virtual void writeIdentifierXKL(QDomElement& ele) const = 0;
    // whether the effect may be left out where its influence is zero
    virtual bool skipZeroInfluence(qreal relFrame) const;

    void prp_writeProperty_impl(kWriteStream& dst) const override;
    void prp_readProperty_impl(kReadStream& src) override;
    // a hidden effect carries visible="false"; without it an effect reads as shown
    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;

    bool isVisible() const { return mVisible; }
    // undoable; a switched-off effect takes no part in rendering
    void setVisible(bool visible);
    void switchVisible() { setVisible(!mVisible); }
signals:
    void effectVisibilityChanged(bool);

public:
    // kinds stored as 32-bit codes: raw little-endian bytes, or the attribute "type"
    static void sWriteCode(kWriteStream& dst, qint32 code);
    static void sWriteCodeXKL(QDomElement& ele, qint32 code);
    static qint32 sReadCode(kReadStream& src);
    static qint32 sReadCodeXKL(const QDomElement& ele);

protected:
    // "Delete" for the selected effects of class E, each from the list L holding it,
    // once per menu, followed by the animator entries
    template <class E, class L> void setupDeleteMenu(TypeMenu<Property>* menu)
    {
        if (menu->hasActionsForType<E>())
            return;
        menu->addedActionsForType<E>();
        const auto remove = menu->addAction("Delete");
        menu->connectAction<E>(this, remove, [](E* effect) {
            if (const auto list = dynamic_cast<L*>(effect->getParent()))
                list->removeChild(effect->template ref<E>());
        });
        menu->addSeparator();
        kEffect::prp_setupTreeViewMenu(menu);
    }

private:
    bool mVisible = true;
};

#endif // KEFFECT_H
