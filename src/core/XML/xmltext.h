#ifndef XMLTEXT_H
#define XMLTEXT_H

#include <QString>

class QDomDocument;
class QDomElement;
class QXmlStreamWriter;

// Strings in project XML, kept whole. XML cannot carry U+0000 and the other control
// characters but tab, line feed and carriage return, U+FFFE, U+FFFF or a surrogate without
// its pair, yet names and scripts may hold them. Such a value is written with each of those
// units as U+FFFD, which any reader takes, and beside it its exact UTF-16 units in hex: an
// attribute's under its name followed by ".utf16", an element's text under "_text.utf16".
// restore() puts the exact values back, so that both project formats keep every string.
namespace XmlText {

// whether XML carries the text as it stands
bool carries(const QString& text);
// the text with each unit XML cannot carry as U+FFFD
QString carried(const QString& text);

void writeAttribute(QXmlStreamWriter& xml, const QString& name, const QString& value);
// Before the element's children: the exact form of its text, when its children are text
// alone and XML cannot carry it.
void writeExactText(QXmlStreamWriter& xml, const QDomElement& element);
// A carriage return goes as a reference, which the reader does not turn into a line feed.
void writeCharacters(QXmlStreamWriter& xml, const QString& text);

// Puts the exact values back and removes them. One that is damaged, or does not match the
// value beside it (which was edited since), is dropped: the value beside it stands.
void restore(QDomDocument& doc);

} // namespace XmlText

#endif // XMLTEXT_H
