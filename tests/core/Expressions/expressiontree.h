#ifndef EXPRESSIONTREE_H
#define EXPRESSIONTREE_H

#include "../Animators/testanimators.h"

#include "Animators/boolproperty.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Expressions/expression.h"
#include "Private/Tasks/simpletask.h"
#include "support/kelotest.h"

#include <gtest/gtest.h>

// scene
//   far x = 100              (a more distant property named like a sibling)
//   box                      (frame shift set per test)
//     target                 (owns the expressions)
//     x = 2, y = 5
//     flag                   (not a number)
//     top left               (a group with an "x" inside, name with a space)
//       x = 7
//     pos = (3, 4)           (a point)
struct ExpressionTree : public ::testing::Test
{
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<ShiftedGroup> box = SelfRef::sCreate<ShiftedGroup>("box");
    qsptr<QrealAnimator> farX = SelfRef::sCreate<QrealAnimator>(100, -1000, 1000, 1, "x");
    qsptr<QrealAnimator> target = SelfRef::sCreate<QrealAnimator>(1, -1000, 1000, 1, "target");
    qsptr<QrealAnimator> x = SelfRef::sCreate<QrealAnimator>(2, -1000, 1000, 1, "x");
    qsptr<QrealAnimator> y = SelfRef::sCreate<QrealAnimator>(5, -1000, 1000, 1, "y");
    qsptr<BoolProperty> flag = SelfRef::sCreate<BoolProperty>("flag");
    qsptr<ShiftedGroup> topLeft = SelfRef::sCreate<ShiftedGroup>("top left");
    qsptr<QrealAnimator> topLeftX = SelfRef::sCreate<QrealAnimator>(7, -1000, 1000, 1, "x");
    qsptr<QPointFAnimator> pos = SelfRef::sCreate<QPointFAnimator>("pos");

    void SetUp() override
    {
        scene->ca_addChild(farX);
        scene->ca_addChild(box);
        box->ca_addChild(target);
        box->ca_addChild(x);
        box->ca_addChild(y);
        box->ca_addChild(flag);
        box->ca_addChild(topLeft);
        topLeft->ca_addChild(topLeftX);
        box->ca_addChild(pos);
        pos->setBaseValue(QPointF(3, 4));
        kelotest::clearShownMessages();
    }
    void TearDown() override { SimpleTask::sProcessAll(); }

    QSharedPointer<Expression> create(const QString& bindings, const QString& script,
                                      const QString& definitions = "")
    {
        return Expression::sCreate(bindings, definitions, script, target.get(),
                                   Expression::sQrealAnimatorTester);
    }
    // the text of the failure of running fn, empty when it did not fail
    static QString failure(const std::function<void()>& fn)
    {
        try {
            fn();
        } catch (const std::exception& e) {
            return e.what();
        }
        return QString();
    }
    std::shared_ptr<QrealKey> addKey(QrealAnimator* anim, qreal value, int frame)
    {
        const auto key = StdSelfRef::sCreate<QrealKey>(value, frame, anim);
        anim->anim_appendKey(key);
        return key;
    }
};

#endif // EXPRESSIONTREE_H
