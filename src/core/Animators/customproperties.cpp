/*
 * Stores and rebuilds a user-made list of animators whose classes are known only at run time. A
 * type code goes ahead of each child's binary record, or onto its XML element as an attribute, and
 * on reading it selects the class that createCProperty makes. The menu actions add new properties
 * through addProperty, which settles the name before the base list inserts the child with an undo
 * step. The group's own shown state is saved along with the children in both formats.
 */
#include "customproperties.h"

#include "XML/xklpropertyhelpers.h"
#include "XML/xmlexporthelpers.h"
#include "qpointfanimator.h"
#include "qrealanimator.h"

// The tests are made on the run-time class, so an animator derived from one of these gets the same
// code as its base. Anything else throws before a code is written.
PropertyType cPropertyType(Animator* animator)
{
    if (qobject_cast<QrealAnimator*>(animator))
        return PropertyType::number;
    if (dynamic_cast<QPointFAnimator*>(animator))
        return PropertyType::point;
    RuntimeThrow("Unsupported Type");
}

qsptr<Animator> createCProperty(PropertyType type)
{
    switch (type) {
    case PropertyType::number:
        return SelfRef::sCreate<NamedProperty<QrealAnimator>>("");
    case PropertyType::point:
        return SelfRef::sCreate<NamedProperty<QPointFAnimator>>("");
    default:
        break;
    }
    // The readers cast whatever integer the file holds, so an unknown code ends up here. The
    // list's read loops catch exceptions child by child and go on with the next one.
    RuntimeThrow("Read invalid property type.");
}

void writeCPropertyType(Animator* obj, kWriteStream& dst)
{
    dst << int(cPropertyType(obj));
}

qsptr<Animator> readIdCreateCProperty(kReadStream& src)
{
    int type;
    src >> type;
    return createCProperty(PropertyType(type));
}

void writeCPropertyTypeXKL(Animator* obj, QDomElement& ele)
{
    ele.setAttribute("type", int(cPropertyType(obj)));
    // the element of the animator itself holds no name
    ele.setAttribute("name", obj->prp_getName());
}

qsptr<Animator> readIdCreateCPropertyXKL(const QDomElement& ele)
{
    const int type = XmlExportHelpers::stringToInt(ele.attribute("type"));
    const auto property = createCProperty(PropertyType(type));
    // files written before names were stored leave the name empty
    if (ele.hasAttribute("name"))
        property->prp_setName(ele.attribute("name"));
    return property;
}

CustomProperties::CustomProperties() : DynamicComplexAnimator(QStringLiteral("properties")) {}

void CustomProperties::prp_setupTreeViewMenu(TypeMenu<Property>* menu)
{
    // The menu keeps one set of actions per type, so a second group set up on the same menu adds
    // no duplicates.
    if (menu->hasActionsForType<CustomProperties>())
        return;
    menu->addedActionsForType<CustomProperties>();
    QWidget* const parentWidget = menu->getParentWidget();
    const auto addOfType = [menu, parentWidget,
                            this](const QString& text,
                                  const std::function<qsptr<Animator>(const QString&)>& create) {
        const auto action = menu->addAction(text);
        // The inner lambda holds its own copies of the widget and the factory, because it runs
        // when the action is triggered, after this method and its locals are gone.
        menu->connectAction<CustomProperties>(
            this, action, [parentWidget, create](CustomProperties* group) {
                // This is only the proposal shown in the dialog. The user may type a name already
                // taken, which addProperty then makes unique.
                QString name = group->makeNameUnique("property 0");
                if (!PropertyNameDialog::sGetPropertyName(name, parentWidget))
                    return;
                group->addProperty(create(name));
            });
    };
    addOfType("Add Single Value Property...", [](const QString& name) -> qsptr<Animator> {
        return SelfRef::sCreate<NamedProperty<QrealAnimator>>(name);
    });
    addOfType("Add Two Value Property...", [](const QString& name) -> qsptr<Animator> {
        return SelfRef::sCreate<NamedProperty<QPointFAnimator>>(name);
    });
    menu->addSeparator();
    DynamicComplexAnimator::prp_setupTreeViewMenu(menu);
}

void CustomProperties::prp_writeProperty_impl(kWriteStream& dst) const
{
    DynamicComplexAnimator::prp_writeProperty_impl(dst);
    dst << SWT_isVisible();
}

void CustomProperties::prp_readProperty_impl(kReadStream& src)
{
    // Returning without touching the stream leaves it in place for the next reader; consuming even
    // one value here would shift everything after it.
    if (src.klFileVersion() <= 10)
        return;
    DynamicComplexAnimator::prp_readProperty_impl(src);
    bool visible;
    // The flag follows the children, in the order prp_writeProperty_impl wrote them.
    src >> visible;
    SWT_setVisible(visible);
}

// The shown flag is an attribute older readers pass over; a hidden group, as every box's starts,
// writes none, so its element stays as it was. Bindings find the group either way.
QDomElement CustomProperties::prp_writePropertyXKL_impl(const XklExporter& exp) const
{
    return XklExportHelpers::writeShownFlag(DynamicComplexAnimator::prp_writePropertyXKL_impl(exp),
                                            *this, exp);
}

void CustomProperties::prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp)
{
    DynamicComplexAnimator::prp_readPropertyXKL_impl(ele, imp);
    SWT_setVisible(XklExportHelpers::readShownFlag(ele));
}

void CustomProperties::addProperty(const qsptr<Animator>& property)
{
    // The property itself is left out of the comparison, so it can keep its name if no sibling has
    // it. Naming comes before inserting because the undo step's label is built from the name at
    // that moment.
    property->prp_setName(makeNameUnique(property->prp_getName(), property.get()));
    insertChild(property, ca_getNumberOfChildren());
}

bool CustomProperties::acceptsDropped(Animator* obj) const
{
    // A property without a parent, or one held by another kind of list, is refused, since the cast
    // then gives null.
    return dynamic_cast<CustomProperties*>(obj->getParent());
}
