#include "exceptions.h"
#include "support/kelotest.h"

#include <gtest/gtest.h>

namespace {

void throwInner()
{
    RuntimeThrow("inner cause");
}

void throwMiddle()
{
    try {
        throwInner();
    } catch (...) {
        RuntimeThrow("middle context");
    }
}

void throwOuter()
{
    try {
        throwMiddle();
    } catch (...) {
        RuntimeThrow("outer context");
    }
}

template <class F> std::exception_ptr captured(F f)
{
    try {
        f();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

std::string whatOf(const std::exception_ptr& e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    }
}

class ExceptionsTest : public ::testing::Test
{
protected:
    void SetUp() override { kelotest::clearShownMessages(); }
};

} // namespace

TEST_F(ExceptionsTest, FailureTextHasLineFileFunctionAndMessage)
{
    const int line = __LINE__ + 1;
    const auto e = captured([] { RuntimeThrow("Could not read " + QString("ä")); });
    EXPECT_EQ(whatOf(e), std::to_string(line) +
                             "  :  exceptions_test.cpp  :  operator()()\n  Could not read ä");
}

TEST_F(ExceptionsTest, ThreeLevelChainShowsInnermostFirst)
{
    const auto e = captured(throwOuter);
    gPrintExceptionCritical(e);
    ASSERT_EQ(kelotest::shownMessages().size(), 1);
    const auto& shown = kelotest::shownMessages().first();
    EXPECT_FALSE(shown.fatal);
    EXPECT_EQ(shown.title, "Critical Error");
    const QStringList lines = shown.text.split('\n');
    // "2) T2", " 1) T1" (each text spans two lines), " 0) T0", " "
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(lines[0].startsWith("2) ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith("throwInner()"));
    EXPECT_EQ(lines[1], "  inner cause");
    EXPECT_TRUE(lines[2].startsWith(" 1) "));
    EXPECT_EQ(lines[3], "  middle context");
    EXPECT_TRUE(lines[4].startsWith(" 0) "));
    EXPECT_EQ(lines[5], "  outer context");
    EXPECT_EQ(lines[6], " ");
}

TEST_F(ExceptionsTest, FatalReportReturnsWithFatalTitle)
{
    gPrintExceptionFatal(std::runtime_error("plain"));
    ASSERT_EQ(kelotest::shownMessages().size(), 1);
    EXPECT_TRUE(kelotest::shownMessages().first().fatal);
    EXPECT_EQ(kelotest::shownMessages().first().title, "Fatal Error");
    EXPECT_EQ(kelotest::shownMessages().first().text, "0) plain\n ");
}

TEST_F(ExceptionsTest, NestedFlagNeedsANestedException)
{
    const auto outside = captured([] { RuntimeThrow("alone"); });
    try {
        std::rethrow_exception(outside);
    } catch (const std::exception& e) {
        EXPECT_NE(dynamic_cast<const std::nested_exception*>(&e), nullptr);
        EXPECT_FALSE(isExceptionNested(e));
    }
    try {
        std::rethrow_exception(captured(throwMiddle));
    } catch (const std::exception& e) {
        EXPECT_TRUE(isExceptionNested(e));
    }
}

TEST_F(ExceptionsTest, AllTextListsLevelsOutermostFirst)
{
    try {
        std::rethrow_exception(captured(throwMiddle));
    } catch (const std::exception& e) {
        const QString text = gAllTextFromException(e, QString(), 0);
        const QStringList lines = text.split('\n');
        ASSERT_EQ(lines.size(), 4);
        EXPECT_TRUE(lines[0].startsWith("0) "));
        EXPECT_EQ(lines[1], "  middle context");
        EXPECT_TRUE(lines[2].startsWith("1) "));
        EXPECT_EQ(lines[3], "  inner cause");
    }
}

TEST_F(ExceptionsTest, NonStandardNestedCauseStillShowsKnownLevels)
{
    const auto e = captured([] {
        try {
            throw 42;
        } catch (...) {
            RuntimeThrow("outer of an int");
        }
    });
    gPrintExceptionCritical(e);
    ASSERT_EQ(kelotest::shownMessages().size(), 1);
    const QString text = kelotest::shownMessages().first().text;
    EXPECT_TRUE(text.startsWith("1) Unknown error\n 0) "));
    EXPECT_TRUE(text.contains("outer of an int"));
}

TEST_F(ExceptionsTest, EmptyPointerReportsNothing)
{
    gPrintExceptionCritical(std::exception_ptr());
    gPrintExceptionFatal(std::exception_ptr());
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
}

TEST(ExceptionStrings, AppendsUtf8OfQString)
{
    EXPECT_EQ(std::string() + QString::fromUtf8("żółw"), "żółw");
    EXPECT_EQ(std::string("a") << QString("b"), "ab");
    EXPECT_EQ(QString("x") >> std::string("y"), "xy");
}
