#ifndef PROPERTYBINDINGPARSER_H
#define PROPERTYBINDINGPARSER_H

#include "propertybindingbase.h"

#include <QSharedPointer>
#include <functional>
#include <map>

using PropertyBindingMap = std::map<QString, QSharedPointer<PropertyBindingBase>>;

// Scanning steps over a bindings text; each moves the position past what it took.
void skipSpaces(const QString& text, int& pos);
bool checkComment(const QString& text, int& pos);
bool parseBindingName(const QString& text, int& pos, QString& name);
bool parseBindingAssignment(const QString& text, int& pos);
bool parseFrame(const QString& text, int& pos);
bool parseValue(const QString& text, int& pos);
bool parse(const QString& text, int& pos, const QString& token);
QString parse(const QString& text, int& pos, int count);
void parseBinding(const QString& text, int& pos, QString& path);
int remaining(const QString& text, int pos);

// Turns the text of named inputs ("name = path", "$frame" or "$value", one entry per
// line or ";") into bindings by name; stops at the first entry it cannot use.
namespace PropertyBindingParser {
using Validator = std::function<bool(Property*)>;

PropertyBindingMap parseBindings(const QString& text, const Validator& validator,
                                 const Property* context);
// null for a comment
QSharedPointer<PropertyBindingBase> parseBinding(QString& name, const QString& entry,
                                                 const Validator& validator,
                                                 const Property* context);
} // namespace PropertyBindingParser

#endif // PROPERTYBINDINGPARSER_H
