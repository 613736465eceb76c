#ifndef SHADEREFFECTCREATOR_H
#define SHADEREFFECTCREATOR_H

#include "shaderpropertycreators.h"
#include "smartPointers/selfref.h"
#include "smartPointers/stdselfref.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QDomElement;
class QOpenGLFunctions_3_3_Core;
class ShaderEffect;
class ShaderEffectProgram;
class kReadStream;
class kWriteStream;

ShaderPropertyType creatorPropertyType(ShaderPropertyCreator* creator);

// One loaded shader effect definition: makes its effects, owns the program they share, and
// names the definition in project files. Loaded definitions are never removed while the
// program runs; GUI thread only.
class ShaderEffectCreator : public StdSelfRef
{
public:
    // How a project file names the definition of a stored effect.
    struct Identifier
    {
        QString grePath;
        QString name;
        QList<ShaderPropertyType> types;
    };

    ShaderEffectCreator(const QString& name, const QString& grePath,
                        const QList<std::shared_ptr<ShaderPropertyCreator>>& propertyCreators,
                        const QString& menuPath, std::unique_ptr<ShaderEffectProgram>&& program);
    ~ShaderEffectCreator() override;

    qsptr<ShaderEffect> create() const;
    bool compatible(const QList<ShaderPropertyType>& types) const;
    void writeIdentifier(kWriteStream& dst) const;
    void writeIdentifierXKL(QDomElement& ele) const;
    // Compiles the changed fragment shader; a version that fails leaves the old one in use.
    void reloadProgram(QOpenGLFunctions_3_3_Core* gl, const QString& fragPath);

    const QString fName;
    const QString fGrePath;
    const QList<std::shared_ptr<ShaderPropertyCreator>> fPropertyCreators;
    const QString fMenuPath;
    const std::unique_ptr<ShaderEffectProgram> fProgram;

    // Loads the ".gre" definition with its ".frag" beside it and registers it; the context
    // of gl must be current. Throws, registering nothing.
    static std::shared_ptr<ShaderEffectCreator> sLoadFromFile(QOpenGLFunctions_3_3_Core* gl,
                                                              const QString& grePath);

    static Identifier sReadIdentifier(kReadStream& src);
    static Identifier sReadIdentifierXKL(const QDomElement& ele);
    static std::shared_ptr<ShaderEffectCreator> sWithGrePath(const QString& path);
    static std::shared_ptr<ShaderEffectCreator>
    sWithGrePathAndCompatible(const QString& path, const QList<ShaderPropertyType>& types);
    static QList<std::shared_ptr<ShaderEffectCreator>> sWithName(const QString& name);
    static QList<std::shared_ptr<ShaderEffectCreator>>
    sWithCompatibleProps(const QList<ShaderPropertyType>& types);
    static QList<std::shared_ptr<ShaderEffectCreator>>
    sWithNameAndCompatible(const QString& name, const QList<ShaderPropertyType>& types);
    // The creator at the stored path when compatible; else those of the same name, then
    // the other compatible ones, in load order.
    static QList<std::shared_ptr<ShaderEffectCreator>>
    sGetBestCompatibleEffects(const Identifier& id);

    using EffectVisitor = std::function<void(const QString& name, const QString& menuPath,
                                             const std::function<qsptr<ShaderEffect>()>& create)>;
    static void sForEveryEffect(const EffectVisitor& visitor);

    // At the end of the application, with a context current: empties every program's
    // engine pool for good, lets go of the GL programs and offers the definitions no more.
    // The creators themselves live on until exit, for the effects that point at them.
    static void sCloseAll();

    // Every loaded definition, in load order.
    static QList<std::shared_ptr<ShaderEffectCreator>> sEffectCreators;
};

#endif // SHADEREFFECTCREATOR_H
