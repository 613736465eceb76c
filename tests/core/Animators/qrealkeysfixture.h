#ifndef QREALKEYSFIXTURE_H
#define QREALKEYSFIXTURE_H

#include "testanimators.h"

#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"

#include <gtest/gtest.h>

// A number animator in a scene, and keys appended to it.
struct QrealKeysFixture : public ::testing::Test
{
    explicit QrealKeysFixture(const QString& name = "value")
        : anim(SelfRef::sCreate<QrealAnimator>(name))
    {
        scene->ca_addChild(anim);
    }

    std::shared_ptr<QrealKey> addKey(qreal value, int frame)
    {
        const auto key = StdSelfRef::sCreate<QrealKey>(value, frame, anim.get());
        anim->anim_appendKey(key);
        return key;
    }
    // undo entries recorded since the last undo set was closed
    int recorded() const { return scene->getUndoRedoStack()->recordedEntryCount(); }

    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<QrealAnimator> anim;
};

#endif // QREALKEYSFIXTURE_H
