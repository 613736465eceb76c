/*
 * Scans a bindings text into a map of named inputs. parseBindings cuts the text into entries, and
 * parseBinding walks one position through the name, the "=" and the source of each, using token
 * steps that leave the position alone when they do not match. Errors are thrown, so a caller gets
 * either the complete map or none.
 */
#include "propertybindingparser.h"

#include "exceptions.h"
#include "framebinding.h"
#include "propertybinding.h"
#include "valuebinding.h"

#include <QRegularExpression>

void skipSpaces(const QString& text, int& pos)
{
    while (pos < text.size() && text.at(pos) == ' ')
        pos++;
}

bool checkComment(const QString& text, int& pos)
{
    return parse(text, pos, QStringLiteral("//"));
}

static bool isNameChar(const QChar c)
{
    return c.isLetter() || c.isDigit() || c == '_';
}

bool parseBindingName(const QString& text, int& pos, QString& name)
{
    name.clear();
    int end = pos;
    while (end < text.size() && isNameChar(text.at(end)))
        end++;
    if (end == pos)
        return false;
    name = text.mid(pos, end - pos);
    pos = end;
    return true;
}

bool parseBindingAssignment(const QString& text, int& pos)
{
    return parse(text, pos, QStringLiteral("="));
}

bool parseFrame(const QString& text, int& pos)
{
    return parse(text, pos, QStringLiteral("$frame"));
}

bool parseValue(const QString& text, int& pos)
{
    return parse(text, pos, QStringLiteral("$value"));
}

bool parse(const QString& text, int& pos, const QString& token)
{
    // Near the end midRef gives a shorter piece, which cannot equal the token, so no length check
    // is needed.
    if (text.midRef(pos, token.size()) != token)
        return false;
    pos += token.size();
    return true;
}

QString parse(const QString& text, int& pos, int count)
{
    const QString result = text.mid(pos, count);
    pos += result.size();
    return result;
}

void parseBinding(const QString& text, int& pos, QString& path)
{
    while (pos < text.size()) {
        // The character that ends the path is stepped over as well. Spaces are kept, and the
        // caller trims those at the ends.
        const QChar c = text.at(pos++);
        if (!c.isLetter() && !c.isDigit() && c != ' ' && c != '.' && c != '_')
            return;
        path.append(c);
    }
}

int remaining(const QString& text, int pos)
{
    return text.size() - pos;
}

namespace PropertyBindingParser {

QSharedPointer<PropertyBindingBase> parseBinding(QString& name, const QString& entry,
                                                 const Validator& validator,
                                                 const Property* context)
{
    // For "x = Box.opacity" the position is 1 after the name, 3 after the "=" and 4 at the start
    // of the path.
    int pos = 0;
    skipSpaces(entry, pos);
    if (checkComment(entry, pos))
        return nullptr;
    if (!parseBindingName(entry, pos, name))
        PlainThrow("Invalid binding definition:\n'" + entry + "'");
    skipSpaces(entry, pos);
    if (!parseBindingAssignment(entry, pos))
        PlainThrow("Invalid binding definition:\n'" + entry + "'");
    skipSpaces(entry, pos);
    // Tried before the path, since "$" is not a path character and would leave the path empty.
    if (parseFrame(entry, pos))
        return FrameBinding::sCreate(context);
    if (parseValue(entry, pos))
        return ValueBinding::sCreate(context);
    QString path;
    ::parseBinding(entry, pos, path);
    const auto binding = PropertyBinding::sCreate(path.trimmed(), validator, context);
    if (!binding)
        PlainThrow("Binding could not be resolved:\n'" + path + "'");
    return binding;
}

PropertyBindingMap parseBindings(const QString& text, const Validator& validator,
                                 const Property* context)
{
    // A ";" ends a comment too: in "// a; b = $frame" the second part still defines b.
    static const QRegularExpression separators("\n|\r\n|\r|;");
    const auto entries = text.split(separators, Qt::SkipEmptyParts);
    PropertyBindingMap result;
    for (const auto& entry : entries) {
        QString name;
        const auto binding = parseBinding(name, entry, validator, context);
        if (!binding)
            continue;
        // A repeated name throws rather than replacing the earlier binding.
        if (result.find(name) != result.end())
            PlainThrow(name + " is already defined");
        result[name] = binding;
    }
    return result;
}

} // namespace PropertyBindingParser
