#ifndef KELOTEST_KEYSTEXT_H
#define KELOTEST_KEYSTEXT_H

#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"

#include <QStringList>

#include <string>

namespace kelotest {

// Every key of the number animator as frame:value in frame order, a frame twice for two keys
// on it, e.g. "10:50 20:80"; a standard string, which failures print as text.
inline std::string keysText(const QrealAnimator& animator)
{
    QStringList text;
    for (const auto& group : animator.anim_getKeys().groups()) {
        for (int i = 0; i < group.keyCount(); i++) {
            const auto key = static_cast<const QrealKey*>(group.keyAt(i).get());
            text << QString("%1:%2").arg(key->getRelFrame()).arg(key->getValue());
        }
    }
    return text.join(' ').toStdString();
}

} // namespace kelotest

#endif // KELOTEST_KEYSTEXT_H
