/*
 * Declares a group of user-made properties, each a number or a point, and the functions through
 * which the list template saves and recreates them by type code. The four functions are passed as
 * template arguments, so the base does the reading, writing and copying without knowing the
 * classes. The menu of a single property is defined here as well, since its delete action needs
 * the complete group class to reach removeChild.
 */
#ifndef CUSTOMPROPERTIES_H
#define CUSTOMPROPERTIES_H

#include "dynamiccomplexanimator.h"
#include "namedproperty.h"

enum class PropertyType
{
    // The enumerators are written to files as integers, number as 0 and point as 1, so their order
    // must stay and a new one belongs at the end.
    number,
    point
};

PropertyType cPropertyType(Animator* animator);
qsptr<Animator> createCProperty(PropertyType type);

void writeCPropertyType(Animator* obj, kWriteStream& dst);
qsptr<Animator> readIdCreateCProperty(kReadStream& src);
void writeCPropertyTypeXKL(Animator* obj, QDomElement& ele);
qsptr<Animator> readIdCreateCPropertyXKL(const QDomElement& ele);

// The numbers and points the user adds to a box, shown in the tree views only
// when the user asks for them.
class CustomProperties
    : public DynamicComplexAnimator<Animator, writeCPropertyType, readIdCreateCProperty,
                                    writeCPropertyTypeXKL, readIdCreateCPropertyXKL>
{
    Q_OBJECT
public:
    CustomProperties();

    void prp_setupTreeViewMenu(TypeMenu<Property>* menu) override;
    void prp_writeProperty_impl(kWriteStream& dst) const override;
    void prp_readProperty_impl(kReadStream& src) override;
    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;

    // gives the property a name no other child bears and appends it
    void addProperty(const qsptr<Animator>& property);

    // The returned pointer does not own the property; the group's child list does. Its name can
    // differ from the one passed in if a sibling already had that name.
    template <class T> T* addPropertyOfType(const QString& name)
    {
        const auto property = SelfRef::sCreate<NamedProperty<T>>(name);
        addProperty(property);
        return property.get();
    }

protected:
    // only custom properties move between groups
    bool acceptsDropped(Animator* obj) const override;
};

template <class T> void NamedProperty<T>::prp_setupTreeViewMenu(TypeMenu<Property>* menu)
{
    if (menu->template hasActionsForType<NamedProperty<T>>())
        return;
    menu->template addedActionsForType<NamedProperty<T>>();
    QWidget* const parentWidget = menu->getParentWidget();
    const auto rename = menu->addAction("Rename");
    menu->connectAction(this, rename, [this, parentWidget]() {
        PropertyNameDialog::sRenameProperty(this, parentWidget);
    });
    menu->addSeparator();
    const auto remove = menu->addAction("Delete Property");
    menu->template connectAction<NamedProperty<T>>(this, remove, [](NamedProperty<T>* prop) {
        const auto group = dynamic_cast<CustomProperties*>(prop->getParent());
        if (!group)
            return;
        // removeChild takes a shared pointer and its undo step keeps a copy, so the property
        // outlives its removal and can be put back at its old index.
        group->removeChild(prop->template ref<Animator>());
    });
    menu->addSeparator();
    T::prp_setupTreeViewMenu(menu);
}

#endif // CUSTOMPROPERTIES_H
