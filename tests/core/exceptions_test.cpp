/*
 * Checks how nested exceptions are built by RuntimeThrow and turned into text for a message box, a
 * one-line summary and a full listing. The helpers throw chains of up to three levels, and
 * captured turns a throw into an exception_ptr that the reporting functions take. Reports land in
 * the list behind kelotest::shownMessages(), except in the one test that takes the recording hook
 * out to see the real box.
 */
#include "exceptions.h"
#include "support/kelotest.h"

#include <QApplication>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

void throwInner()
{
    RuntimeThrow("inner cause");
}

// Throws from inside the catch block, where the inner exception is still being handled and so
// becomes the nested cause. throwOuter adds a third level in the same way.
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

// Runs f and returns what it threw, of any type, or a null pointer if it threw nothing.
template <class F> std::exception_ptr captured(F f)
{
    try {
        f();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Needs a non-null pointer, since rethrowing a null one is undefined. Anything not derived from
// std::exception passes through to the caller.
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
    // The recorded messages are shared between tests, so they are emptied first; otherwise the
    // checks for exactly one message would count older ones.
    void SetUp() override { kelotest::clearShownMessages(); }
};

} // namespace

TEST_F(ExceptionsTest, FailureTextHasLineFileFunctionAndMessage)
{
    // The text holds the line of the throw, so this must stay directly above it. The function
    // reads operator()() because the throw sits in a lambda.
    const int line = __LINE__ + 1;
    const auto e = captured([] { RuntimeThrow("Could not read " + QString("ä")); });
    EXPECT_EQ(whatOf(e), std::to_string(line) +
                             "  :  exceptions_test.cpp  :  operator()()\n  Could not read ä");
}

TEST_F(ExceptionsTest, ABoxSaysTheInnermostMessageAndKeepsTheTrailInItsDetails)
{
    const auto e = captured(throwOuter);
    gPrintExceptionCritical(e);
    ASSERT_EQ(kelotest::shownMessages().size(), 1);
    const auto& shown = kelotest::shownMessages().first();
    EXPECT_FALSE(shown.fatal);
    EXPECT_EQ(shown.title, "Critical Error");
    EXPECT_EQ(shown.text, "inner cause");
    const QStringList lines = shown.details.split('\n');
    // "2) T2", " 1) T1" (each text spans two lines), " 0) T0", " "
    ASSERT_EQ(lines.size(), 7);
    // Numbers count inwards from the outermost level, and the box lists the innermost first: 2, 1,
    // 0. Three levels of two lines and the closing blank make the seven.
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
    EXPECT_EQ(kelotest::shownMessages().first().text, "plain");
    // A plain std::runtime_error has no line with file and function, so its level is the message
    // alone.
    EXPECT_EQ(kelotest::shownMessages().first().details, "0) plain\n ");
}

TEST_F(ExceptionsTest, SummaryIsTheInnermostMessageInOneLine)
{
    const struct
    {
        const char* name;
        std::function<void()> fail;
        QString summary;
    } cases[] = {
        {"a cause on its own line",
         [] {
             try {
                 // The first line ends without punctuation, so the second is joined with a colon.
                 // In the next case it ends with a full stop, so a space is enough and the
                 // indentation is dropped.
                 RuntimeThrow("Could not open /tmp/out/new.mov\nPermission denied");
             } catch (...) {
                 RuntimeThrow("Rendering failed");
             }
         },
         "Could not open /tmp/out/new.mov: Permission denied"},
        {"sentences", [] { RuntimeThrow("The file is damaged.\n  Its end is missing"); },
         "The file is damaged. Its end is missing"},
        {"a text meant for the user keeps its lines",
         [] { PlainThrow("Line 2: unexpected token\nin script"); },
         "Line 2: unexpected token\nin script"},
        {"an unknown cause under a known level",
         [] {
             try {
                 // An int has no message to show, so the summary falls back to the innermost level
                 // that has one.
                 throw 42;
             } catch (...) {
                 RuntimeThrow("outer of an int");
             }
         },
         "outer of an int"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gInnermostMessage(captured(c.fail)), c.summary);
    }
}

TEST_F(ExceptionsTest, TheDefaultBoxShowsTheTrailBehindItsDetails)
{
    // A null hook brings back the default box. The guard restores the recording one on every way
    // out of the test, as later tests rely on it.
    const auto recording = gSetMessageBoxHook(nullptr);
    const auto restore = qScopeGuard([&recording] { gSetMessageBoxHook(recording); });
    QString text;
    QString details;
    QTimer closer;
    // The report blocks while its modal box is open, so the box has to be read and closed from a
    // timer that runs in the box's own event loop. Ticks that come before the box is up find no
    // active modal widget and just wait for the next one.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        const auto box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        text = box->text();
        details = box->detailedText();
        box->done(0);
    });
    closer.start(10);
    gPrintExceptionCritical(captured(throwMiddle));
    EXPECT_EQ(text, "inner cause");
    EXPECT_TRUE(details.contains("  middle context")) << details.toStdString();
    EXPECT_TRUE(details.startsWith("1) ")) << details.toStdString();
}

TEST_F(ExceptionsTest, NestedFlagNeedsANestedException)
{
    const auto outside = captured([] { RuntimeThrow("alone"); });
    try {
        std::rethrow_exception(outside);
    } catch (const std::exception& e) {
        // Even a lone RuntimeThrow has the nested_exception type, but it holds no cause. The type
        // alone therefore proves nothing, and isExceptionNested must look for a cause.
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
        // The order is the reverse of the box's: level 0, the outermost, comes first. Two levels
        // of two lines give four, with no closing blank line.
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
    const QString details = kelotest::shownMessages().first().details;
    // The unknown cause still takes a level of its own, so the known one outside it keeps number
    // 0.
    EXPECT_TRUE(details.startsWith("1) Unknown error\n 0) "));
    EXPECT_TRUE(details.contains("outer of an int"));
}

TEST_F(ExceptionsTest, EmptyPointerReportsNothing)
{
    // A null exception_ptr means that nothing was thrown, so no box may appear, fatal or not.
    gPrintExceptionCritical(std::exception_ptr());
    gPrintExceptionFatal(std::exception_ptr());
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
}

TEST(ExceptionStrings, AppendsUtf8OfQString)
{
    // The four letters take seven bytes in UTF-8, so a conversion through Latin-1 would not match.
    EXPECT_EQ(std::string() + QString::fromUtf8("żółw"), "żółw");
    EXPECT_EQ(std::string("a") << QString("b"), "ab");
    EXPECT_EQ(QString("x") >> std::string("y"), "xy");
}
