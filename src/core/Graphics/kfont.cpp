/*
 * Resolves a family and style to an installed font file through fontconfig, then reads glyphs,
 * advances and outlines from that file with QRawFont. The constructors call resolve(), which asks
 * the cached findFont; later size changes touch only the raw font. Text goes through glyphs()
 * first, and its ids then feed advances() and glyphPath(). Without a usable file the font yields
 * no glyphs, empty paths and zero widths.
 */
#include "kfont.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPainterPath>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>

namespace {

// What fontconfig found, which may differ from what was asked. An empty file means there was no
// match.
struct Match
{
    QString file;
    QString family;
    kFontStyle style;
};

// fontconfig's width for our 1 to 9 classes.
const int kFcWidths[9] = {FC_WIDTH_ULTRACONDENSED, FC_WIDTH_EXTRACONDENSED, FC_WIDTH_CONDENSED,
                          FC_WIDTH_SEMICONDENSED,  FC_WIDTH_NORMAL,         FC_WIDTH_SEMIEXPANDED,
                          FC_WIDTH_EXPANDED,       FC_WIDTH_EXTRAEXPANDED,  FC_WIDTH_ULTRAEXPANDED};

// Picks the class whose fontconfig width is nearest: 80 lies 5 from condensed (75) and 7 from
// semi-condensed (87), giving 3. On a tie the narrower class stays, as only a smaller distance
// replaces it.
int widthClass(int fcWidth)
{
    int best = 5, bestDist = 1 << 30;
    for (int i = 0; i < 9; i++) {
        const int d = std::abs(kFcWidths[i] - fcWidth);
        if (d < bestDist) {
            bestDist = d;
            best = i + 1;
        }
    }
    return best;
}

Match findFont(const QString& family, const kFontStyle& style)
{
    // Matching walks every installed font: remember the answers for the run.
    static QMutex sMutex;
    static QHash<QString, Match> sCache;
    // The size is left out because the file found does not depend on it.
    const QString key = family + '\n' + QString::number(style.weight) + ' ' +
                        QString::number(style.width) + ' ' + QString::number(style.slant);
    // Held through the whole search, so threads asking for the same font wait for the first answer
    // instead of searching again.
    QMutexLocker lock(&sMutex);
    const auto it = sCache.constFind(key);
    if (it != sCache.constEnd())
        return *it;

    Match result;
    FcPattern* pattern = FcPatternCreate();
    if (!family.isEmpty()) {
        const QByteArray name = family.toUtf8();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    }
    // Fontconfig has its own weight scale, where regular is 80 and not 400, so weights are
    // converted here and back again on the result.
    FcPatternAddInteger(pattern, FC_WEIGHT,
                        FcWeightFromOpenType(std::clamp(style.weight, 1, 1000)));
    FcPatternAddInteger(pattern, FC_WIDTH, kFcWidths[std::clamp(style.width, 1, 9) - 1]);
    const int slant = style.slant == kFontStyle::italic    ? FC_SLANT_ITALIC
                      : style.slant == kFontStyle::oblique ? FC_SLANT_OBLIQUE
                                                           : FC_SLANT_ROMAN;
    FcPatternAddInteger(pattern, FC_SLANT, slant);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Fontconfig requires both substitutions before FcFontMatch: they apply the user's rules and
    // fill in the properties left unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult res = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &res);
    if (match) {
        FcChar8* str = nullptr;
        // The string belongs to the match pattern, so it is copied into a QString before that
        // pattern is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &str) == FcResultMatch)
            result.file = QString::fromUtf8(reinterpret_cast<const char*>(str));
        if (FcPatternGetString(match, FC_FAMILY, 0, &str) == FcResultMatch)
            result.family = QString::fromUtf8(reinterpret_cast<const char*>(str));
        int value = 0;
        if (FcPatternGetInteger(match, FC_WEIGHT, 0, &value) == FcResultMatch)
            result.style.weight = FcWeightToOpenType(value);
        if (FcPatternGetInteger(match, FC_WIDTH, 0, &value) == FcResultMatch)
            result.style.width = widthClass(value);
        if (FcPatternGetInteger(match, FC_SLANT, 0, &value) == FcResultMatch) {
            result.style.slant = value == FC_SLANT_ITALIC    ? kFontStyle::italic
                                 : value == FC_SLANT_OBLIQUE ? kFontStyle::oblique
                                                             : kFontStyle::upright;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    // Failed searches are stored too, so a later call with the same key gets the same empty
    // answer.
    sCache.insert(key, result);
    return result;
}

} // namespace

kFont::kFont()
{
    resolve();
}

kFont::kFont(const QString& family, float size, const kFontStyle& style)
    : mFamily(family), mSize(size), mStyle(style)
{
    resolve();
}

void kFont::resolve()
{
    const Match m = findFont(mFamily, mStyle);
    mResolvedFamily = m.family;
    mResolvedStyle = m.style;
    mFile = m.file;
    // The floor keeps the pixel size above zero, while mSize keeps the value that was asked for.
    mRaw = m.file.isEmpty() ? QRawFont() : QRawFont(m.file, std::max(mSize, 0.01f));
}

void kFont::setSize(float size)
{
    mSize = size;
    // The file is the same at every size, so no new search is needed.
    if (mRaw.isValid())
        mRaw.setPixelSize(std::max(size, 0.01f));
}

kFont kFont::makeWithSize(float size) const
{
    // The copy reuses the match already made. Setting the pixel size detaches its QRawFont, so
    // this font keeps its own size.
    kFont result(*this);
    result.setSize(size);
    return result;
}

QVector<quint32> kFont::glyphs(const QString& text) const
{
    return mRaw.isValid() ? mRaw.glyphIndexesForString(text) : QVector<quint32>();
}

QVector<QPointF> kFont::advances(const QVector<quint32>& glyphs) const
{
    // One zero per glyph rather than an empty list, so callers can still index the result by
    // glyph.
    if (!mRaw.isValid())
        return QVector<QPointF>(glyphs.count());
    return mRaw.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
}

kPath kFont::glyphPath(quint32 glyph) const
{
    if (!mRaw.isValid())
        return kPath();
    return kPath::fromQPainterPath(mRaw.pathForGlyph(glyph));
}

kPath kFont::textToPath(const QString& text, float x, float y) const
{
    kPath result;
    const QVector<quint32> ids = glyphs(text);
    const QVector<QPointF> adv = advances(ids);
    // The pen starts on the baseline and moves by each glyph's advance: from x = 5, advances of 10
    // and 12 place glyphs at 5, 15 and 27.
    QPointF pen(x, y);
    for (int i = 0; i < ids.count(); i++) {
        result.addPath(glyphPath(ids.at(i)), pen.x(), pen.y());
        pen += adv.at(i);
    }
    return result;
}

// Sums the advances, so side bearings and trailing spaces count; this is not the width of the
// visible ink.
float kFont::measureText(const QString& text) const
{
    float width = 0;
    for (const QPointF& a : advances(glyphs(text)))
        width += a.x();
    return width;
}
