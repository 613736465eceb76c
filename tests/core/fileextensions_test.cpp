/*
 * Checks how file names are sorted into kinds by their suffix. One group of functions takes a bare
 * suffix, a second takes a whole path and finds the suffix itself, and a third gives the name
 * patterns of a kind as one string. The tests share no state and touch no files, so the paths in
 * them need not exist.
 */
#include "fileextensions.h"

#include <gtest/gtest.h>

namespace {

TEST(FileExtensions, SuffixTestsIgnoreCaseAndGifIsAVideo)
{
    // A row sets at most one flag, so a suffix claimed by two kinds fails its row. "xkl" must
    // match nothing: the suffix is compared as a whole, not by its ending.
    const struct
    {
        const char* suffix;
        bool image, sound, video, layers, vector, kl;
    } cases[] = {
        {"png", true, false, false, false, false, false},
        {"PNG", true, false, false, false, false, false},
        {"Jpeg", true, false, false, false, false, false},
        {"MKV", false, false, true, false, false, false},
        {"gif", false, false, true, false, false, false},
        {"oga", false, true, false, false, false, false},
        {"Kra", false, false, false, true, false, false},
        {"SVG", false, false, false, false, true, false},
        {"kL", false, false, false, false, false, true},
        {"xkl", false, false, false, false, false, false},
        {"", false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        EXPECT_EQ(isImageExt(c.suffix), c.image);
        EXPECT_EQ(isSoundExt(c.suffix), c.sound);
        EXPECT_EQ(isVideoExt(c.suffix), c.video);
        EXPECT_EQ(isLayersExt(c.suffix), c.layers);
        EXPECT_EQ(isVectorExt(c.suffix), c.vector);
        EXPECT_EQ(isKlExt(c.suffix), c.kl);
    }
}

TEST(FileExtensions, PathTestsLookAfterTheLastDot)
{
    // A path with no dot is tested whole, which is why plain "png" counts as an image. In
    // "photo..jpeg" only the part after the second dot is looked at.
    const struct
    {
        const char* path;
        bool image;
    } cases[] = {
        {"/home/a/photo.JPG", true},
        {"/home/a/photo..jpeg", true},
        // the only dot is in a folder name: the rest of the path is tested
        {"/home/a.png/photo", false},
        {"png", true},
        {"/home/a/photo.png.txt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(hasImageExt(c.path), c.image);
    }
    EXPECT_TRUE(hasSoundExt("/a/b.WAV"));
    EXPECT_TRUE(hasVideoExt("/a/b.gif"));
    EXPECT_TRUE(hasVectorExt("/a/b.svg"));
    EXPECT_TRUE(hasKlExt("/a/b.kl"));
    EXPECT_FALSE(hasKlExt("/a/b.xkl"));
}

TEST(FileExtensions, FiltersEndEachPatternWithABlank)
{
    // Since each pattern brings its own blank, an empty list gives an empty string.
    EXPECT_EQ(FileExtensions::layersFilters(), "*.ora *.kra ");
    EXPECT_EQ(FileExtensions::filters({}), "");
    EXPECT_TRUE(FileExtensions::imageFilters().startsWith("*.png *.jpg *.tiff "));
    EXPECT_TRUE(FileExtensions::videoFilters().endsWith("*.mpv "));
    EXPECT_EQ(FileExtensions::soundFilters(), "*.mp3 *.wav *.aiff *.flac *.m4a *.oga ");
}

} // namespace
