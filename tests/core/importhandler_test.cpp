/*
 * Checks how ImportHandler picks an importer for a file and what it reports when none can deliver.
 * The test importers claim files by suffix and append that suffix to a list owned by the test, so
 * the list tells who was asked and in which order. Files are created empty in the test home
 * directory, since the importers look at the name and not at the content. Failures come back as
 * message text, with the nested cause fetched by a helper of its own.
 */
#include "exceptions.h"
#include "importhandler.h"

#include "core/Boxes/testbox.h"
#include "support/kelotest.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Says yes to one exact suffix and notes every question.
class SuffixImporter : public kImporter
{
public:
    // The list is held by reference, so it must outlive every call of supports().
    SuffixImporter(const QString& suffix, QStringList& asked) : mSuffix(suffix), mAsked(asked) {}

    bool supports(const QFileInfo& info) const override
    {
        // Noted before the answer, so refusals are recorded too. The method is const, but the
        // member is a reference and the list behind it can still grow.
        mAsked << mSuffix;
        // QFileInfo::suffix() keeps the case of the name: "drawing.SVG" gives "SVG", which is not
        // "svg".
        return info.suffix() == mSuffix;
    }
    qsptr<kBoxOrSound> import(const QFileInfo& info, Canvas*) const override
    {
        // The name tells both which importer ran and which file it got, as in "svg:drawing.svg".
        return SelfRef::sCreate<TestBox>(mSuffix + ":" + info.fileName());
    }

private:
    const QString mSuffix;
    QStringList& mAsked;
};

// Inherits supports(), so it is asked and noted like the others and fails once it has been chosen.
class ThrowingImporter : public SuffixImporter
{
public:
    using SuffixImporter::SuffixImporter;
    qsptr<kBoxOrSound> import(const QFileInfo&, Canvas*) const override
    {
        RuntimeThrow("broken archive");
    }
};

// Opening for writing creates the file or empties an old one, and the QFile closes it on return.
QString existingFile(const QString& name)
{
    const QString path = kelotest::homeDir() + "/" + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
}

// Unwraps one level of nesting. The result is empty when fn does not throw and also when its
// exception carries no nested one, as rethrow_if_nested then simply returns.
std::string nestedFailureOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        try {
            std::rethrow_if_nested(e);
        } catch (const std::exception& inner) {
            return inner.what();
        }
    }
    return std::string();
}

// The application's five importers, in their order of registration.
class RegisteredImporters : public ::testing::Test
{
protected:
    RegisteredImporters()
    {
        // Both members are constructed before this body runs, so the importers may refer to the
        // list although it is declared after the handler.
        for (const char* suffix : {"xkl", "kl", "svg", "ora", "kra"})
            handler.addImporter(std::make_shared<SuffixImporter>(suffix, asked));
    }

    ImportHandler handler;
    QStringList asked;
};

TEST_F(RegisteredImporters, FirstSupportingImporterTakesTheFile)
{
    EXPECT_EQ(ImportHandler::sInstance, &handler);
    const auto box = handler.import(existingFile("drawing.svg"), nullptr);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->prp_getName(), "svg:drawing.svg");
    // The search stops at the first yes, so "ora" and "kra" are missing here.
    EXPECT_EQ(asked, (QStringList{"xkl", "kl", "svg"}));
}

TEST_F(RegisteredImporters, FailuresNameTheirCause)
{
    const QString missing = kelotest::homeDir() + "/missing.svg";
    EXPECT_NE(kelotest::failureOf([&]() {
                  handler.import(missing, nullptr);
              }).find("File does not exist"),
              std::string::npos);
    // A missing file is turned down before an importer is asked.
    EXPECT_TRUE(asked.isEmpty());

    // the importers compare suffixes exactly
    const QString capital = existingFile("drawing.SVG");
    const std::string unsupported =
        kelotest::failureOf([&]() { handler.import(capital, nullptr); });
    EXPECT_NE(
        unsupported.find("import()\n  Unsupported file format:\n'" + capital.toStdString() + "'\n"),
        std::string::npos);
    // The missing file added nothing to the list, so all five questions belong to this file.
    EXPECT_EQ(asked.count(), 5);
}

TEST(ImportHandler, AFailingImporterEndsTheSearchWrappingItsFailure)
{
    QStringList asked;
    ImportHandler handler;
    handler.addImporter(std::make_shared<ThrowingImporter>("ora", asked));
    handler.addImporter(std::make_shared<SuffixImporter>("ora", asked));
    const QString path = existingFile("layers.ora");
    const auto import = [&]() { handler.import(path, nullptr); };
    const std::string failure = kelotest::failureOf(import);
    EXPECT_NE(failure.find("Importer (anonymous namespace)::ThrowingImporter failed."),
              std::string::npos);
    // the later importer that supports the file is never asked
    EXPECT_EQ(asked, QStringList{"ora"});
    // This runs the import a second time and so asks again, which is why the list is compared
    // before it.
    EXPECT_NE(nestedFailureOf(import).find("broken archive"), std::string::npos);
}

} // namespace
