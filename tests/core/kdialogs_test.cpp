/*
 * Checks the file dialogs of kDialogs and the icons they show, without a user. A hook takes the
 * place of running the dialog: it copies the dialog's settings into the fixture, selects the paths
 * in choose and answers with accept. A test therefore sets the reply first, calls a dialog
 * function, and then reads the notes, which the next dialog overwrites. The icon test stands apart
 * and works on an icon directory of its own.
 */
#include "Private/ksettings.h"
#include "kdialogs.h"
#include "modalhooks.h"

#include "support/kelotest.h"

#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Replies to the file dialogs in place of the user and notes how each was set up.
class DialogReplies : public ::testing::Test
{
protected:
    DialogReplies()
    {
        // The hook captures the fixture, so it must not stay installed after the fixture is gone.
        mOld = ModalHooks::sSetFileDialogHook([this](QFileDialog& dialog) {
            fileMode = dialog.fileMode();
            acceptMode = dialog.acceptMode();
            dirsOnly = dialog.testOption(QFileDialog::ShowDirsOnly);
            filters = dialog.nameFilters();
            title = dialog.windowTitle();
            // The cast gives null for any other provider, which reads as false.
            hasAppIcons = dynamic_cast<const klIconProvider*>(dialog.iconProvider());
            for (const QString& path : choose)
                dialog.selectFile(path);
            return accept ? QDialog::Accepted : QDialog::Rejected;
        });
    }
    // Puts back the hook that was there before, so tests that run later do not call into a
    // destroyed fixture.
    ~DialogReplies() override { ModalHooks::sSetFileDialogHook(mOld); }

    // Dialogs are cancelled unless a test says otherwise.
    bool accept = false;
    QStringList choose;
    QFileDialog::FileMode fileMode{};
    QFileDialog::AcceptMode acceptMode{};
    bool dirsOnly = false;
    QStringList filters;
    QString title;
    bool hasAppIcons = false;

private:
    ModalHooks::FileDialogHook mOld;
};

TEST_F(DialogReplies, CancelledDialogsAnswerNothing)
{
    const QString home = kelotest::homeDir();
    // An empty string stands for a cancelled choice of one path, an empty list for a cancelled
    // choice of several.
    EXPECT_EQ(kDialogs::openFile("Open", home, "Files (*.kl)"), QString());
    EXPECT_EQ(kDialogs::openFiles("Import", home, "Files (*.png)"), QStringList());
    EXPECT_EQ(kDialogs::openDir("Folder", home), QString());
    EXPECT_EQ(kDialogs::saveFile("Save", home, "Files (*.kl)"), QString());
}

TEST_F(DialogReplies, EachDialogIsSetUpForItsKindAndAnswersTheChoice)
{
    const QString home = kelotest::homeDir();
    accept = true;
    // This choice stays in place for all the dialogs below, and the file is not created here.
    choose = QStringList{home + "/a.kl"};
    EXPECT_EQ(kDialogs::saveFile("Save As", home, "Files (*.kl)"), home + "/a.kl");
    EXPECT_EQ(title, "Save As");
    EXPECT_EQ(acceptMode, QFileDialog::AcceptSave);
    EXPECT_EQ(fileMode, QFileDialog::AnyFile);
    EXPECT_EQ(filters, QStringList{"Files (*.kl)"});
    EXPECT_TRUE(hasAppIcons);

    EXPECT_EQ(kDialogs::openFile("Open", home, "Files (*.kl)"), home + "/a.kl");
    EXPECT_EQ(acceptMode, QFileDialog::AcceptOpen);
    // AnyFile also lets the dialog take a name that does not exist yet.
    EXPECT_EQ(fileMode, QFileDialog::AnyFile);

    EXPECT_EQ(kDialogs::openDir("Folder", home), home + "/a.kl");
    EXPECT_EQ(fileMode, QFileDialog::Directory);
    EXPECT_TRUE(dirsOnly);

    kDialogs::openFiles("Import", home, "Images (*.png)");
    EXPECT_EQ(fileMode, QFileDialog::ExistingFiles);
    EXPECT_EQ(filters, QStringList{"Images (*.png)"});
    EXPECT_TRUE(hasAppIcons);
}

TEST(klIconProvider, ProjectFilesShowTheAppIconWithExactSuffixes)
{
    // The settings object comes before the provider, and its icon directory is redirected so that
    // the test supplies the picture itself.
    kSettings settings(2, intKB(1 << 20), GpuVendor::unrecognized);
    settings.iconsDir = kelotest::homeDir() + "/icons-test";
    ASSERT_TRUE(QDir().mkpath(settings.iconsDir));
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(settings.iconsDir + "/kelo.png"));

    const klIconProvider provider;
    // Copies of one QIcon share their cache key, so equal keys mean the same icon without
    // comparing pixels.
    const qint64 appIcon = provider.icon(QFileInfo("/x/scene.kl")).cacheKey();
    // A null icon has the key 0, so two missing icons would pass as equal without this check.
    EXPECT_FALSE(provider.icon(QFileInfo("/x/scene.kl")).isNull());
    EXPECT_EQ(provider.icon(QFileInfo("/x/scene.xkl")).cacheKey(), appIcon);
    // Other letter case, a longer suffix and a foreign suffix must all miss. The paths need not
    // exist, as the suffix decides.
    for (const char* other : {"/x/scene.KL", "/x/scene.Xkl", "/x/scene.kla", "/x/scene.png"}) {
        SCOPED_TRACE(other);
        EXPECT_NE(provider.icon(QFileInfo(other)).cacheKey(), appIcon);
    }
    QDir(settings.iconsDir).removeRecursively();
}

} // namespace
