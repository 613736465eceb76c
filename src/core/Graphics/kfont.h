#ifndef KFONT_H
#define KFONT_H

#include "kpath.h"

#include <QRawFont>
#include <QString>
#include <QVector>

// Weight 0 to 1000 (400 normal, 700 bold), width 1 to 9 (5 normal), slant 0 upright,
// 1 italic, 2 oblique. The numbers are stored in files: keep them.
struct kFontStyle
{
    enum Slant
    {
        upright = 0,
        italic = 1,
        oblique = 2
    };
    int weight = 400;
    int width = 5;
    int slant = upright;

    static kFontStyle normal() { return kFontStyle(); }
    static kFontStyle bold() { return kFontStyle{700, 5, upright}; }
    friend bool operator==(const kFontStyle& a, const kFontStyle& b)
    {
        return a.weight == b.weight && a.width == b.width && a.slant == b.slant;
    }
};

// A family, size in pixels and style, resolved to a font file through fontconfig (which
// always finds some font, so an unknown family falls back to the default one).
class kFont
{
public:
    kFont();
    kFont(const QString& family, float size, const kFontStyle& style = kFontStyle());

    // The family asked for, and that of the font actually used.
    const QString& family() const { return mFamily; }
    QString resolvedFamily() const { return mResolvedFamily; }
    // The resolved font's own style (what fontconfig found, not what was asked).
    kFontStyle resolvedStyle() const { return mResolvedStyle; }
    const kFontStyle& style() const { return mStyle; }
    float size() const { return mSize; }
    void setSize(float size);
    kFont makeWithSize(float size) const;
    const QRawFont& rawFont() const { return mRaw; }
    bool isValid() const { return mRaw.isValid(); }

    QVector<quint32> glyphs(const QString& text) const;
    // Advance of each glyph, kerning applied.
    QVector<QPointF> advances(const QVector<quint32>& glyphs) const;
    // The outline of one glyph with its origin on the baseline at (0, 0).
    kPath glyphPath(quint32 glyph) const;
    // The outline of a run laid out from (x, y) on the baseline.
    kPath textToPath(const QString& text, float x, float y) const;
    // The advance width of the run.
    float measureText(const QString& text) const;
    float ascent() const { return static_cast<float>(mRaw.ascent()); }
    float descent() const { return static_cast<float>(mRaw.descent()); }
    float leading() const { return static_cast<float>(mRaw.leading()); }
    // the distance between baselines the font recommends
    float lineSpacing() const { return ascent() + descent() + leading(); }

    // what was asked for: the same request always resolves to the same font
    friend bool operator==(const kFont& a, const kFont& b)
    {
        return a.mFamily == b.mFamily && a.mSize == b.mSize && a.mStyle == b.mStyle;
    }
    friend bool operator!=(const kFont& a, const kFont& b) { return !(a == b); }

private:
    void resolve();

    QString mFamily;
    float mSize = 12.f;
    kFontStyle mStyle;
    QString mResolvedFamily;
    kFontStyle mResolvedStyle;
    QString mFile;
    QRawFont mRaw;
};

#endif // KFONT_H
