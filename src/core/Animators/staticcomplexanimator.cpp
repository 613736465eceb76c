#include "staticcomplexanimator.h"

#include "XML/xklexporter.h"
#include "XML/xklimporter.h"
#include "XML/xklpropertyhelpers.h"

#include <QDomElement>
#include <QMap>

StaticComplexAnimator::StaticComplexAnimator(const QString& name) : ComplexAnimator(name) {}

void StaticComplexAnimator::prp_writeProperty_impl(kWriteStream& dst) const
{
    for (const auto& child : ca_getChildren())
        child->prp_writeProperty(dst);
}

void StaticComplexAnimator::prp_readProperty_impl(kReadStream& src)
{
    for (const auto& child : ca_getChildren())
        child->prp_readProperty(src);
}

QDomElement StaticComplexAnimator::prp_writePropertyXKL_impl(const XklExporter& exp) const
{
    auto ele = exp.createElement(prp_tagNameXKL());
    writeChildPropertiesXKL(ele, exp);
    return ele;
}

QString StaticComplexAnimator::sAssetsFolder(const QString& tag, int nth)
{
    // a tag holds no "-", so no child's own tag can name these
    return nth == 1 ? tag + "/" : tag + "-" + QString::number(nth) + "/";
}

void StaticComplexAnimator::prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp)
{
    // children whose names give the same tag were written one after another under
    // it: the n-th of them reads the n-th element of that tag
    QMap<QString, QDomElement> nextOfTag;
    QMap<QString, int> countOfTag;
    for (const auto& child : ca_getChildren()) {
        const QString tag = child->prp_tagNameXKL();
        const int nth = ++countOfTag[tag];
        const auto found = nextOfTag.find(tag);
        const QDomElement childEle =
            found == nextOfTag.end() ? ele.firstChildElement(tag) : found->nextSiblingElement(tag);
        nextOfTag[tag] = childEle;
        if (childEle.isNull())
            continue;
        // archives from before the own folders kept every such child in the first one
        const auto childImp =
            nth == 1 ? imp.withAssetsPath(sAssetsFolder(tag, 1))
                     : imp.withAssetsPath(sAssetsFolder(tag, nth), sAssetsFolder(tag, 1));
        child->prp_readPropertyXKL(childEle, childImp);
    }
}

void StaticComplexAnimator::writeChildPropertiesXKL(QDomElement& ele, const XklExporter& exp) const
{
    QMap<QString, int> countOfTag;
    for (const auto& child : ca_getChildren()) {
        const QString tag = child->prp_tagNameXKL();
        const int nth = ++countOfTag[tag];
        XklExportHelpers::writeProperty(ele, *exp.withAssetsPath(sAssetsFolder(tag, nth)), tag,
                                        child.get());
    }
}
