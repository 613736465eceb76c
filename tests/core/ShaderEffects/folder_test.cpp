/*
 * Follows a folder of effect definitions on disc: scan() loads what is there, and watch() then
 * picks up files that appear, change or vanish. The fixture hands the folder two callbacks, one
 * that loads a definition and one that recompiles a shader, and records the reloads so that tests
 * can tell an attempt from a success. Changes are noticed with a delay, so tests write files and
 * then wait for a condition, or for a fixed time where nothing should happen.
 */
#include "ShaderEffects/shadereffectdefinition.h"
#include "ShaderEffects/shadereffectsfolder.h"

#include "shaderfixture.h"

#include <QDir>

#include <cstdio>

using namespace shadertest;

namespace {

// A folder of definitions loaded and followed on this test's context.
class ShaderFolderTest : public ShaderTest
{
protected:
    void SetUp() override
    {
        // Must come first, since the path and the callbacks below use mDir and mGl from the base
        // fixture.
        ShaderTest::SetUp();
        mSettle = ShaderEffectsFolder::sSettleMs();
        // Short enough for quick tests, and well below the 500 ms that settle() waits.
        ShaderEffectsFolder::sSetSettleMs(100);
        mFolderPath = mDir.path() + "/ShaderEffects";
        mFolder = std::make_unique<ShaderEffectsFolder>(
            mFolderPath,
            [this](const QString& grePath) {
                return ShaderEffectCreator::sLoadFromFile(mGl, grePath);
            },
            [this](ShaderEffectCreator* creator, const QString& fragPath) {
                // Noted before the attempt, while mReloaded is noted after it, so a reload that
                // throws appears only in the first list.
                mReloadsAsked << fragPath;
                creator->reloadProgram(mGl, fragPath);
                mReloaded << fragPath;
            });
    }

    void TearDown() override
    {
        // The folder goes before the base fixture is torn down, because its callbacks still refer
        // to mGl.
        mFolder.reset();
        ShaderEffectsFolder::sSetSettleMs(mSettle);
        ShaderTest::TearDown();
    }

    QString path(const QString& name) const { return mFolderPath + "/" + name; }

    // written aside and renamed over the old file, as editors save
    void saveByRename(const QString& name, const QString& text)
    {
        writeFile(path(name) + ".tmp", text);
        // After the rename the name belongs to a different file, so following only the old one
        // would miss later saves.
        ASSERT_EQ(std::rename(QFile::encodeName(path(name) + ".tmp").constData(),
                              QFile::encodeName(path(name)).constData()),
                  0);
    }

    bool loaded(const QString& grePath, int timeoutMs = 5000)
    {
        return kelotest::waitUntil([&] { return mFolder->loadedGrePaths().contains(grePath); },
                                   timeoutMs);
    }

    // long enough for a file that arrived to be taken
    void settle()
    {
        // The condition is never met, so this always waits the full time.
        kelotest::waitUntil([] { return false; }, 500);
    }

    QString mFolderPath;
    std::unique_ptr<ShaderEffectsFolder> mFolder;
    QStringList mReloadsAsked;
    QStringList mReloaded;

private:
    int mSettle = 0;
};

} // namespace

TEST_F(ShaderFolderTest, AMissingFolderIsMadeAndDefinitionsLoadWhicheverFileComesSecond)
{
    // Has to make the folder before watch() is called, so that there is something to follow.
    mFolder->scan();
    EXPECT_TRUE(QDir(mFolderPath).exists());
    EXPECT_TRUE(mFolder->loadedGrePaths().isEmpty());
    mFolder->watch();

    // A description without its shader is left waiting and is no error; the check for messages at
    // the end covers this too.
    writeFile(path("a.gre"), gre("", "a"));
    settle();
    EXPECT_TRUE(mFolder->loadedGrePaths().isEmpty());
    writeFile(path("a.frag"), passFrag());
    EXPECT_TRUE(loaded(path("a.gre")));

    writeFile(path("b.frag"), passFrag());
    settle();
    writeFile(path("b.gre"), gre("", "b"));
    EXPECT_TRUE(loaded(path("b.gre")));

    // in one batch: a sub-folder, a definition in capitals and one that loads
    QDir().mkpath(path("0sub"));
    // Its shader is written as well, so only the capitals in the suffix can keep it from loading.
    writeFile(path("c.GRE"), gre("", "c"));
    writeFile(path("c.frag"), passFrag());
    writeFile(path("d.gre"), gre("", "d"));
    writeFile(path("d.frag"), passFrag());
    EXPECT_TRUE(loaded(path("d.gre")));
    // Gives "c.GRE" time to load wrongly before the list is compared.
    settle();
    // a loaded one written again is not loaded twice
    writeFile(path("a.gre"), gre("", "a"));
    settle();
    EXPECT_EQ(mFolder->loadedGrePaths(),
              QStringList({path("a.gre"), path("b.gre"), path("d.gre")}));
    EXPECT_EQ(ShaderEffectCreator::sEffectCreators.count(), 3);
    // Incomplete pairs, sub-folders and files in capitals are passed over without a message.
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
}

TEST_F(ShaderFolderTest, AtStartTheFolderLoadsItsPairsAndReportsEachFailure)
{
    QDir().mkpath(mFolderPath);
    writeFile(path("good.gre"), gre("", "good"));
    writeFile(path("good.frag"), passFrag());
    writeFile(path("lonely.gre"), gre("", "lonely"));
    // A Margin without a value makes this definition fail, although its shader is fine.
    writeFile(path("bad.gre"), gre("<Margin/>", "bad"));
    writeFile(path("bad.frag"), passFrag());
    writeFile(path("CAPS.GRE"), gre("", "caps"));
    writeFile(path("CAPS.frag"), passFrag());
    mFolder->scan();
    EXPECT_EQ(mFolder->loadedGrePaths(), QStringList({path("good.gre")}));
    // Only the broken pair is reported; the lone description and the one in capitals are skipped
    // silently.
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_TRUE(kelotest::shownMessages().first().whole().contains(
        "Error while loading ShaderEffect from '" + path("bad.gre") + "'"));

    // a failed one is tried again once it changes
    mFolder->watch();
    // Only the description is rewritten; the shader from the first attempt is still in place.
    writeFile(path("bad.gre"), gre("<Margin value=\"1\"/>", "bad"));
    EXPECT_TRUE(loaded(path("bad.gre")));
}

TEST_F(ShaderFolderTest, AShaderSavedByRenameIsCompiledAfterEverySave)
{
    QDir().mkpath(mFolderPath);
    writeFile(path("e.gre"), gre("", "e"));
    writeFile(path("e.frag"), invertFrag());
    mFolder->scan();
    mFolder->watch();
    ASSERT_EQ(ShaderEffectCreator::sEffectCreators.count(), 1);
    // Held across all the saves below: a reload has to renew this same program in place, since
    // effects already in use refer to it.
    const auto program = ShaderEffectCreator::sEffectCreators.first()->fProgram.get();

    saveByRename("e.frag", passFrag());
    // Waits for the first reload before saving again, or the two saves could be taken as one.
    EXPECT_TRUE(kelotest::waitUntil([&] { return mReloaded.count() == 1; }));
    saveByRename("e.frag", invertFrag());
    EXPECT_TRUE(kelotest::waitUntil([&] { return mReloaded.count() == 2; }));
    // Two good saves take the version from 1 to 3.
    EXPECT_EQ(program->version(), 3);

    // a broken save: reported by its path, the last good shader stays
    saveByRename("e.frag", "#version 330 core\nvoid main() { nope }\n");
    // Waits on the attempts, because a shader that does not compile never reaches mReloaded.
    EXPECT_TRUE(kelotest::waitUntil([&] { return mReloadsAsked.count() == 3; }));
    EXPECT_EQ(program->version(), 3);
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_TRUE(kelotest::shownMessages().first().whole().contains(
        "Failed to load a new version of '" + path("e.frag") + "'"));

    // deleted: reported, and the effect stays offered
    QFile::remove(path("e.frag"));
    EXPECT_TRUE(kelotest::waitUntil([&] { return kelotest::shownMessages().count() == 2; }));
    EXPECT_TRUE(kelotest::shownMessages().last().whole().contains("Failed to open"));
    // Losing the file does not withdraw the effect, which goes on with the last good shader.
    EXPECT_EQ(ShaderEffectCreator::sEffectCreators.count(), 1);
    EXPECT_EQ(program->version(), 3);

    // and comes back when the file does
    writeFile(path("e.frag"), passFrag());
    // The version rises from 3 to 4 because neither the broken save nor the removal counted.
    EXPECT_TRUE(kelotest::waitUntil([&] { return program->version() == 4; }));
}
