#include "XML/xmltext.h"

#include <QDomDocument>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

QDomDocument parsed(const QString& xml)
{
    QDomDocument doc;
    QXmlStreamReader reader(xml);
    EXPECT_TRUE(doc.setContent(&reader, false)) << xml.toStdString();
    return doc;
}

} // namespace

// What a file says beside a value is taken only where it is the exact form of that value: a
// value edited by hand, or a damaged exact form, leaves the value as it stands. The exact
// forms go in every case, so that the next save does not find them twice.
TEST(XmlText, AnExactValueIsTakenOnlyWhereItAgreesWithTheValueBesideIt)
{
    const QString replaced(QChar::ReplacementCharacter);
    const struct
    {
        const char* what;
        QString xml;
        QString name;
        QString text;
    } cases[] = {
        {"agrees", "<A name='a" + replaced + "' name.utf16='00610000'/>", QString("a") + QChar(0),
         ""},
        {"the value was edited", "<A name='b' name.utf16='00610000'/>", "b", ""},
        {"digits missing", "<A name='" + replaced + "' name.utf16='000'/>", replaced, ""},
        {"not hex", "<A name='" + replaced + "' name.utf16='+001'/>", replaced, ""},
        {"capital hex", "<A name='" + replaced + "' name.utf16='D800'/>", replaced, ""},
        {"no value beside it", "<A other.utf16='0000'/>", "", ""},
        {"text that agrees", "<A _text.utf16='0000000d'>" + replaced + "&#13;</A>", "",
         QString(QChar(0)) + "\r"},
        {"text edited", "<A _text.utf16='0000'>x</A>", "", "x"},
        {"text beside an element", "<A _text.utf16='0000'>" + replaced + "<B/></A>", "", replaced},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDomDocument doc = parsed(c.xml);
        XmlText::restore(doc);
        const QDomElement a = doc.documentElement();
        EXPECT_EQ(a.attribute("name"), c.name);
        EXPECT_EQ(a.text(), c.text);
        const QDomNamedNodeMap attributes = a.attributes();
        for (int i = 0; i < attributes.count(); i++)
            EXPECT_FALSE(attributes.item(i).nodeName().endsWith(".utf16"));
    }
}
