#ifndef SHADEREFFECTDEFINITION_H
#define SHADEREFFECTDEFINITION_H

#include "shadereffectjs.h"

#include <QColor>
#include <QDomElement>
#include <QList>
#include <QPointF>

#include <memory>

class ShaderPropertyCreator;
class ShaderValueHandler;
class UniformSpecifierCreator;

// The reading of a ".gre" definition. Every failure names what it read; functions that
// call others throw their own message around the cause.

// A real number must be finite: a range, a uniform or a step has no use for inf or nan.
double stringToDouble(const QString& text);
int stringToInt(const QString& text);
// "true" or "false" once blanks are simplified
bool stringToBool(const QString& text);

double attrToDouble(const QDomElement& element, const QString& propertyName,
                    const QString& attribute, const QString& defaultText);
int attrToInt(const QDomElement& element, const QString& propertyName, const QString& attribute,
              const QString& defaultText);
bool attrToBool(const QDomElement& element, const QString& propertyName, const QString& attribute,
                const QString& defaultText);
QPointF attrToQPointF(const QDomElement& element, const QString& propertyName,
                      const QString& attribute, const QString& defaultText, bool singleAllowed);
QColor attrToQColor(const QDomElement& element, const QString& propertyName,
                    const QString& attribute, const QString& defaultText);

QString getScript(const QString& name, const QDomElement& element);
bool extractOptionalFirstOnlyElement(const QDomElement& parent, const QString& tagName,
                                     QDomElement& found);

void getProperties(const QDomElement& propertiesElement,
                   QList<std::shared_ptr<ShaderPropertyCreator>>& properties,
                   QList<std::shared_ptr<UniformSpecifierCreator>>& uniforms);
void readPropertyCreators(const QDomElement& element,
                          std::shared_ptr<ShaderPropertyCreator>& property,
                          std::shared_ptr<UniformSpecifierCreator>& uniform);
void parsePropertyCreators(const QString& type, const QString& name, const QString& nameUI,
                           const QDomElement& element,
                           std::shared_ptr<ShaderPropertyCreator>& property,
                           std::shared_ptr<UniformSpecifierCreator>& uniform);
void getGlValues(const QDomElement& glValuesElement,
                 QList<std::shared_ptr<ShaderValueHandler>>& values);
std::shared_ptr<ShaderEffectJS::Blueprint>
getJSBlueprint(const QDomElement& root,
               const QList<std::shared_ptr<ShaderPropertyCreator>>& properties,
               const QList<std::shared_ptr<ShaderValueHandler>>& values);

// The ".frag" that pairs with a ".gre": same folder, same complete base name.
QString gShaderPathFor(const QString& grePath);

#endif // SHADEREFFECTDEFINITION_H
