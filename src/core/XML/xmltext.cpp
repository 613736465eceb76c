/*
 * Lets strings with characters XML cannot hold survive a save. The readable value is written with
 * replacement characters, and the exact UTF-16 units go beside it as hex in an attribute with its
 * own suffix. After loading, restore() walks the document, removes those attributes and puts the
 * exact strings back where they still match the readable ones.
 */
#include "xmltext.h"

#include <QDomDocument>
#include <QDomElement>
#include <QStringList>
#include <QXmlStreamWriter>

namespace {

const QString sSuffix = QStringLiteral(".utf16");
const QString sTextName = QStringLiteral("_text.utf16");
constexpr int kHexDigits = 4;

bool carriedUnit(const ushort unit)
{
    // Below 0x20 only tab, line feed and carriage return are allowed; 0xfffe and 0xffff are
    // refused. Surrogates pass here, so the caller has to judge them first.
    return unit >= 0x20 ? unit < 0xfffe : unit == '\t' || unit == '\n' || unit == '\r';
}

// Calls the function with each unit XML cannot carry, by its index.
template <typename F> void forEachUncarried(const QString& text, const F& uncarried)
{
    const int count = text.size();
    for (int i = 0; i < count; i++) {
        const QChar c = text.at(i);
        // A proper surrogate pair is one valid character and is skipped whole; a surrogate on its
        // own is reported.
        if (c.isHighSurrogate() && i + 1 < count && text.at(i + 1).isLowSurrogate())
            i++;
        else if (c.isSurrogate() || !carriedUnit(c.unicode()))
            uncarried(i);
    }
}

QString hexOf(const QString& text)
{
    QString hex;
    hex.reserve(text.size() * kHexDigits);
    // Fixed-width digits need no separators: "A" followed by unit 1 becomes "00410001".
    for (const QChar c : text)
        hex += QString::number(c.unicode(), 16).rightJustified(kHexDigits, '0');
    return hex;
}

int hexDigit(const QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    // Only lowercase letters are accepted, matching what hexOf() writes.
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

bool fromHex(const QString& hex, QString& text)
{
    if (hex.size() % kHexDigits != 0)
        return false;
    text.clear();
    text.reserve(hex.size() / kHexDigits);
    for (int i = 0; i < hex.size(); i += kHexDigits) {
        int unit = 0;
        for (int j = i; j < i + kHexDigits; j++) {
            const int digit = hexDigit(hex.at(j));
            if (digit < 0)
                return false;
            // Each digit shifts the earlier ones up by four bits, so "0041" runs through 0, 0, 4
            // and ends at 65.
            unit = unit << 4 | digit;
        }
        text += QChar(ushort(unit));
    }
    return true;
}

// the text of an element whose children are all text; null for any other
QString textAlone(const QDomElement& element)
{
    // Starts empty but not null, so an element without children is distinguishable from one
    // holding other nodes.
    QString text("");
    for (auto child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!child.isText())
            return QString();
        text += child.toText().data();
    }
    return text;
}

// an exact value that agrees with the value written beside it
bool exactOf(const QString& hex, const QString& beside, QString& exact)
{
    // If the readable value was edited after saving, its hex no longer agrees and the edit wins.
    return fromHex(hex, exact) && XmlText::carried(exact) == beside;
}

void restoreElement(QDomElement& element)
{
    const QDomNamedNodeMap attributes = element.attributes();
    // The names are gathered before anything is removed, because the attribute map is live and
    // removals would disturb the indexing.
    QStringList exactNames;
    for (int i = 0; i < attributes.count(); i++) {
        const QString name = attributes.item(i).nodeName();
        if (name.endsWith(sSuffix))
            exactNames << name;
    }
    for (const QString& name : exactNames) {
        const QString hex = element.attribute(name);
        element.removeAttribute(name);
        QString exact;
        // The text name carries the suffix too, so it must be handled before the general case,
        // which would look for an attribute called "_text".
        if (name == sTextName) {
            const QString text = textAlone(element);
            if (text.isNull() || !exactOf(hex, text, exact))
                continue;
            while (!element.firstChild().isNull())
                element.removeChild(element.firstChild());
            element.appendChild(element.ownerDocument().createTextNode(exact));
            continue;
        }
        const QString base = name.chopped(sSuffix.size());
        if (!base.isEmpty() && element.hasAttribute(base) &&
            exactOf(hex, element.attribute(base), exact))
            element.setAttribute(base, exact);
    }
}

} // namespace

bool XmlText::carries(const QString& text)
{
    bool carried = true;
    forEachUncarried(text, [&carried](int) { carried = false; });
    return carried;
}

QString XmlText::carried(const QString& text)
{
    QString result = text;
    forEachUncarried(text, [&result](const int i) { result[i] = QChar::ReplacementCharacter; });
    return result;
}

void XmlText::writeAttribute(QXmlStreamWriter& xml, const QString& name, const QString& value)
{
    if (carries(value)) {
        xml.writeAttribute(name, value);
        return;
    }
    // For "a" followed by unit 1, the plain attribute holds "a" and a replacement character, and
    // the suffixed one holds "00610001".
    xml.writeAttribute(name, carried(value));
    xml.writeAttribute(name + sSuffix, hexOf(value));
}

void XmlText::writeExactText(QXmlStreamWriter& xml, const QDomElement& element)
{
    const QString text = textAlone(element);
    // This adds an attribute, so it must be called while the start tag is still open, before any
    // content is written.
    if (!text.isNull() && !carries(text))
        xml.writeAttribute(sTextName, hexOf(text));
}

void XmlText::writeCharacters(QXmlStreamWriter& xml, const QString& text)
{
    // A parser turns a literal carriage return into a line feed, so each one is written as a
    // character reference: "a\rb" becomes "a", reference 13, "b".
    const QStringList lines = carried(text).split('\r');
    for (int i = 0; i < lines.count(); i++) {
        if (i > 0)
            xml.writeEntityReference("#13");
        if (!lines.at(i).isEmpty())
            xml.writeCharacters(lines.at(i));
    }
}

void XmlText::restore(QDomDocument& doc)
{
    // through the tree without recursion, however deep a file nests
    QDomElement element = doc.documentElement();
    while (!element.isNull()) {
        restoreElement(element);
        // Goes down first, then to the next sibling, then up until an ancestor has one. Above the
        // root the parent is the document, which converts to a null element and ends both loops.
        QDomElement next = element.firstChildElement();
        while (next.isNull() && !element.isNull()) {
            next = element.nextSiblingElement();
            if (next.isNull())
                element = element.parentNode().toElement();
        }
        element = next;
    }
}
