#include "streamtestutil.h"

#include "Animators/qrealanimator.h"
#include "ReadWrite/defaultrecord.h"
#include "ReadWrite/filefooter.h"

#include <gtest/gtest.h>

using namespace streamtest;

namespace {

qsptr<Property> newValue()
{
    return SelfRef::sCreate<QrealAnimator>(1, 0, 10, 1, "value");
}

// A part never made is not made to read its first values back, from files of every version
// whose properties are laid out as this one's; an older file's bytes are read into a made
// part, whatever they look like.
TEST(DefaultRecord, APartHoldingItsFirstValuesIsMadeOnlyForAnOlderLayout)
{
    const DefaultRecord record(&newValue);
    const QByteArray bytes = written([&](kWriteStream& dst) { record.write(dst, nullptr); });
    const struct
    {
        int version;
        bool made;
    } cases[] = {
        {FileFooter::sCurrentVersion, false},
        {FileFooter::sBaseVersion, false},
        {FileFooter::sBaseVersion - 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        qsptr<Property> made;
        kelotest::readFrom(bytes, c.version, [&](kReadStream& src) {
            record.read(src, nullptr, [&made]() {
                made = newValue();
                return made.get();
            });
            EXPECT_TRUE(src.device()->atEnd());
        });
        EXPECT_EQ(bool(made), c.made);
    }
}

} // namespace
