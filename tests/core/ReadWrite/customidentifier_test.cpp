/*
 * Pins the three forms of an identifier: bytes in a stream, attributes of an XML element and a
 * display text. One sample goes through the first two and must come back equal. The version is
 * three integers in the stream but a dotted text in XML, so a table of texts covers how that text
 * is parsed.
 */
#include "streamtestutil.h"

#include "ReadWrite/customidentifier.h"

#include <QDomDocument>

#include <gtest/gtest.h>

using namespace streamtest;

namespace {

// The name has a character outside ASCII, and the three version numbers differ, so a lossy
// encoding or swapped parts would show.
CustomIdentifier sample()
{
    return {
        QString::fromUtf8("kelo.wave effect"), QString::fromUtf8("Fal\xc3\xa9 wave"), {1, 2, 3}};
}

} // namespace

TEST(CustomIdentifier, BinaryForm)
{
    const QByteArray bytes = written([](kWriteStream& s) { sample().write(s); });
    // Two strings, then the version as three little-endian 32-bit integers, so 1 is stored as
    // 01000000.
    EXPECT_EQ(bytes, stored(sample().fIdentifier) + stored(sample().fName) +
                         hex("01000000 02000000 03000000"));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    kReadStream stream(&buffer);
    EXPECT_EQ(CustomIdentifier::sRead(stream), sample());
    // The reader must take exactly what the writer wrote, or whatever follows in a file would be
    // read out of step.
    EXPECT_EQ(stream.bytesLeft(), 0);
}

TEST(CustomIdentifier, XmlForm)
{
    QDomDocument doc;
    QDomElement element = doc.createElement("Effect");
    sample().writeXKL(element);
    EXPECT_EQ(element.attribute("id"), sample().fIdentifier);
    EXPECT_EQ(element.attribute("name"), sample().fName);
    EXPECT_EQ(element.attribute("version"), "1.2.3");
    // Through the text of the document, as a project file holds it.
    doc.appendChild(element);
    QDomDocument reread;
    ASSERT_TRUE(reread.setContent(doc.toString()));
    EXPECT_EQ(CustomIdentifier::sReadXKL(reread.documentElement()), sample());
}

TEST(CustomIdentifier, VersionTexts)
{
    struct Case
    {
        const char* text;
        bool valid;
        CustomIdentifier::Version version;
    };
    const Case cases[] = {
        {"1.2.3", true, {1, 2, 3}},
        {"1..3", true, {1, 0, 3}},
        {"1.x.3", true, {1, 0, 3}},
        {"..", true, {0, 0, 0}},
        {"1.2", false, {}},
        {"1.2.3.4", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        QDomDocument doc;
        QDomElement element = doc.createElement("Effect");
        element.setAttribute("version", c.text);
        if (c.valid) {
            const auto id = CustomIdentifier::sReadXKL(element);
            EXPECT_EQ(id.fVersion, c.version) << c.text;
            EXPECT_EQ(id.fIdentifier, "") << c.text;
        } else {
            const std::string failure = failureOf([&] { CustomIdentifier::sReadXKL(element); });
            // The message has to quote the refused text, so that a user can find it in the file.
            EXPECT_NE(failure.find(std::string("Invalid Version format ") + c.text),
                      std::string::npos)
                << failure;
            EXPECT_NE(failure.find("sFromString()"), std::string::npos) << failure;
        }
    }
}

TEST(CustomIdentifier, ToString)
{
    const CustomIdentifier id{"a", "b", {0, 1, 0}};
    EXPECT_EQ(id.toString(), "a b 0.1.0");
}
