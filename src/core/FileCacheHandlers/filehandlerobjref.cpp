/*
 * Reduces the owner's new parent to a bool for the rule: a null parent gives false.
 */
#include "filehandlerobjref.h"

#include "Boxes/containerbox.h"

void FileHandlerObjRefBase::followParent(kBoxOrSound* const owner,
                                         const std::function<void(bool)>& rule)
{
    connect(owner, &kBoxOrSound::parentChanged, this,
            [rule](ContainerBox* const parent) { rule(parent); });
}
