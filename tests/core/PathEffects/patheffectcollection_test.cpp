/*
 * Checks which effects a list hands out as callers at a given influence, and what the binary and
 * element readers say about a type they cannot create. The two failure helpers run a reader and
 * return the text of the exception it throws, or an empty string when nothing is thrown. The
 * reader tests then look for an expected fragment inside that text.
 */
#include "PathEffects/patheffectcollection.h"

#include "ReadWrite/customidentifier.h"
#include "recordingpatheffect.h"
#include "support/streams.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QMap>

namespace {

std::string readFailure(const QByteArray& bytes)
{
    std::string failure;
    // The exception is caught inside the callback, so it does not unwind through readFrom; the
    // text leaves through the captured string.
    kelotest::readFrom(bytes, FileFooter::sCurrentVersion, [&](kReadStream& src) {
        try {
            readIdCreatePathEffect(src);
        } catch (const std::exception& e) {
            failure = e.what();
        }
    });
    return failure;
}

std::string readFailureXKL(const QMap<QString, QString>& attributes)
{
    QDomDocument doc;
    auto ele = doc.createElement("Effect");
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        ele.setAttribute(it.key(), it.value());
    try {
        readIdCreatePathEffectXKL(ele);
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::string();
}

CustomIdentifier unknownIdentifier()
{
    CustomIdentifier id;
    id.fIdentifier = "kelo.nowhere";
    id.fName = "Nowhere";
    id.fVersion = {2, 1, 0};
    return id;
}

TEST(PathEffectCollection, CollectsVisibleEffectsUnlessZeroInfluenceLeavesThemOut)
{
    PathEffectCollection list;
    list.addChild(SelfRef::sCreate<RecordingPathEffect>("skips", true));
    list.addChild(SelfRef::sCreate<RecordingPathEffect>("keeps", false));
    const auto hidden = SelfRef::sCreate<RecordingPathEffect>("hidden", false);
    list.addChild(hidden);
    // Hidden only after it was added, so the list has to look at visibility when it collects
    // callers; the tag must be missing even at influence 1.
    hidden->setVisible(false);

    struct Case
    {
        qreal influence;
        QStringList tags;
    };
    // Influences of 0.00005 on either side of zero count as zero and drop "skips", while 0.001
    // already counts as some influence and keeps it. The order of the tags is the order of the
    // list.
    const Case cases[] = {
        {0, {"keeps"}},          {0.00005, {"keeps"}},
        {-0.00005, {"keeps"}},   {0.001, {"skips", "keeps"}},
        {1, {"skips", "keeps"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.influence);
        PathEffectCallerList callers;
        list.addEffects(4, callers, c.influence);
        QStringList tags;
        for (const auto& entry : tagsAndFrames(callers))
            tags << entry.first;
        EXPECT_EQ(tags, c.tags);
    }
}

TEST(PathEffectCollection, ReadersRefuseCodesTheyCannotCreate)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        std::string error;
    };
    // Code 10, low byte first, is itself accepted; the read fails later, at the identifier that
    // follows it, because no such plug-in is loaded.
    const QByteArray custom =
        QByteArray::fromHex("0a00") +
        kelotest::written([](kWriteStream& dst) { unknownIdentifier().write(dst); });
    // The code is a signed 16-bit number: ff ff reads as -1 and 0b 00 as 11.
    const Case cases[] = {
        {"minus one", QByteArray::fromHex("ffff"), "Invalid path effect type '-1'"},
        {"eleven", QByteArray::fromHex("0b00"), "Invalid path effect type '11'"},
        {"unknown plug-in", custom,
         "Unrecognized CustomPathEffect identifier kelo.nowhere Nowhere 2.1.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto failure = readFailure(c.bytes);
        EXPECT_NE(failure.find(c.error), std::string::npos) << failure;
        EXPECT_NE(failure.find("readIdCreatePathEffect"), std::string::npos) << failure;
    }
}

TEST(PathEffectCollection, ElementReaderRefusesWhatItCannotCreate)
{
    struct Case
    {
        const char* name;
        QMap<QString, QString> attributes;
        std::string error;
    };
    // A missing type leaves nothing after "Invalid value ", and the newline in the expected text
    // proves that the value is empty. 65535 has all of its low 16 bits set, so it narrows to -1.
    const Case cases[] = {
        {"no type", {}, "Invalid value \n"},
        {"not a number", {{"type", "dash"}}, "Invalid value dash"},
        {"eleven", {{"type", "11"}}, "Invalid path effect type '11'"},
        {"minus one in 16 bits", {{"type", "65535"}}, "Invalid path effect type '-1'"},
        {"unknown plug-in",
         {{"type", "10"}, {"id", "kelo.nowhere"}, {"name", "Nowhere"}, {"version", "2.1.0"}},
         "Unrecognized CustomPathEffect identifier kelo.nowhere Nowhere 2.1.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto failure = readFailureXKL(c.attributes);
        // The added newline lets the "no type" case match even when the message ends right after
        // the empty value.
        EXPECT_NE((failure + "\n").find(c.error), std::string::npos) << failure;
    }
}

} // namespace
