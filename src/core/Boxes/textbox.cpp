/*
 * Lays out text in lines and turns it into a path, into render data for text effects, or into SVG
 * text. layoutTextLines sets each line's start, and the path code then places whole lines, words
 * or single letters from there with the same spacing rules used for measuring. A box without text
 * effects renders as an ordinary path box; with effects it builds a tree of text data that the
 * effects change before its lines are queued. Font and alignments are not animated, so they have
 * their own undo steps and file records, while text and spacing are animators.
 */
#include "textbox.h"

#include "Animators/fillsettingsanimator.h"
#include "Animators/outlinesettingsanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qstringanimator.h"
#include "Animators/staticcomplexanimator.h"
#include "Private/Tasks/domeletask.h"
#include "Private/ksettings.h"
#include "RasterEffects/rastereffectcollection.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "TextEffects/texteffect.h"
#include "TextEffects/texteffectcollection.h"
#include "XML/xklexporter.h"
#include "XML/xmlexporthelpers.h"
#include "modalhooks.h"
#include "simplemath.h"
#include "skia/skiahelpers.h"
#include "skia/skqtconversions.h"
#include "svgexporter.h"
#include "textboxrenderdata.h"
#include "typemenu.h"

#include <QInputDialog>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Only the plain space counts: a tab or a no-break space is treated as a letter. The width
// measuring counts the same character, which keeps measured and drawn widths in agreement.
bool isSpace(const QChar c)
{
    return c.unicode() == 32;
}

QStringList splitLines(const QString& text)
{
    // At a "\r\n" the first alternative fails on "\r" and the second takes both characters, so the
    // pair makes one break. Empty lines are kept, and an empty text still gives one line.
    static const QRegularExpression sLineBreak("\n|\r\n|\r");
    return text.split(sLineBreak);
}

// The style as the files allow it: weight 0 to 1000, width 1 to 9, slant 0 to 2.
kFontStyle clampedStyle(const int weight, const int width, const int slant)
{
    return kFontStyle{std::clamp(weight, 0, 1000), std::clamp(width, 1, 9),
                      std::clamp(slant, 0, 2)};
}

// weight in the low half, width and slant in the high bytes, as one 32-bit value
quint32 packStyle(const kFontStyle& style)
{
    // Weight 700, width 5 and slant 1 give 0x010502bc. The masks keep an out-of-range part from
    // spilling into its neighbour.
    return quint32(style.weight & 0xffff) | quint32(style.width & 0xff) << 16 |
           quint32(style.slant & 0xff) << 24;
}

// The clamp brings odd stored values back into range, so a width byte of 0 becomes 1. The slant
// needs no mask, since shifting an unsigned value right fills with zeros.
kFontStyle unpackStyle(const quint32 packed)
{
    return clampedStyle(int(packed & 0xffff), int((packed >> 16) & 0xff), int(packed >> 24));
}

// The text is changed only when the dialog is accepted.
bool defaultTextEditor(QString& text, const QString& title, QWidget* const parent)
{
    bool ok = false;
    const QString entered = QInputDialog::getMultiLineText(parent, title, "Text:", text, &ok);
    if (ok)
        text = entered;
    return ok;
}

} // namespace

double horizontalAdvance(const kFont& font, const QString& text)
{
    return font.measureText(text);
}

// Letter spacing is a share of the font size added for every character, spaces and the last one
// included: at size 20 and spacing 0.1, "abc" grows by 3 * 2 = 6.
double horizontalAdvance(const kFont& font, const QString& text, const double letterSpacing)
{
    const float width = font.measureText(text);
    const double extra = text.count() * (font.size() * letterSpacing);
    return width + static_cast<float>(extra);
}

// Word spacing is a factor on the width of a space, with 1 as the natural width, and letter
// spacing here leaves spaces out. At size 20, letter spacing 0.1 and word spacing 2, "ab cd" grows
// by one space width and 4 * 2 = 8. TextBox::getRelativePath steps by the same rules, so a change
// here has to be made there too, or aligned lines shift.
double horizontalAdvance(const kFont& font, const QString& text, const double letterSpacing,
                         const double wordSpacing)
{
    const int spaces = text.count(QChar(32));
    float width = font.measureText(text);
    if (spaces > 0)
        width += static_cast<float>(wordSpacing - 1) * (spaces * font.measureText(" "));
    const double letters = (text.count() - spaces) * double(font.size()) * letterSpacing;
    return width + static_cast<float>(letters);
}

// Offset of a line inside a block of the widest line's width: a line of 60 in a block of 100
// starts at 20 when centred and at 40 when right-aligned. The flags are compared as whole values,
// so centring has to be passed as Qt::AlignCenter.
double textLineX(const Qt::Alignment& alignment, const double lineWidth, const double maxWidth)
{
    if (alignment == Qt::AlignCenter)
        return (maxWidth - lineWidth) * 0.5;
    if (alignment == Qt::AlignLeft)
        return 0;
    return maxWidth - lineWidth;
}

// Places the block relative to the box's origin: left-aligned text starts at x 0, right-aligned
// text ends there and centred text spreads evenly to both sides. Each line gets a start, an empty
// one too, so fStarts and fLines share their indices.
TextLines layoutTextLines(const QString& text, const kFont& font, const double letterSpacing,
                          const double wordSpacing, const double lineSpacing,
                          const Qt::Alignment hAlignment, const Qt::Alignment vAlignment)
{
    TextLines result;
    result.fLines = splitLines(text);
    result.fLineStep = lineSpacing * font.lineSpacing();
    QList<double> widths;
    double maxWidth = 0;
    for (const auto& line : result.fLines) {
        widths << horizontalAdvance(font, line, letterSpacing, wordSpacing);
        maxWidth = qMax(maxWidth, widths.last());
    }
    double xShift;
    if (hAlignment == Qt::AlignLeft)
        xShift = 0;
    else if (hAlignment == Qt::AlignRight)
        xShift = -maxWidth;
    else
        xShift = -0.5 * maxWidth;
    double yShift = 0;
    if (vAlignment != Qt::AlignTop) {
        // the block's height from the first line's top to the last line's bottom
        const float glyphHeight = font.descent() - font.ascent();
        // There is one step fewer than there are lines: three lines with a step of 24 and a glyph
        // height of 20 make 68, so the shift is -68 for the bottom and -34 for the middle.
        const double height = (result.fLines.count() - 1) * result.fLineStep + glyphHeight;
        yShift = vAlignment == Qt::AlignBottom ? -height : -0.5 * height;
    }
    for (int i = 0; i < result.fLines.count(); i++) {
        // In a centred block 100 wide, a line of 60 starts at 20 - 50 = -30 and so ends at 30.
        const double x = textLineX(hAlignment, widths.at(i), maxWidth) + xShift;
        result.fStarts << QPointF(x, i * result.fLineStep + yShift);
    }
    return result;
}

// Calls word with each word's index in the line, its text and its x; the returned advance moves x
// on to the space after it. For "ab  c" the calls are (0, "ab") and (4, "c"), with two space steps
// between them. The advance returned for a word that ends the line is not used.
void scanTextWords(const QString& line, double x, const double spaceStep,
                   const std::function<double(int, const QString&, double)>& word)
{
    int start = 0;
    int run = 0;
    for (int i = 0; i < line.count(); i++) {
        if (!isSpace(line.at(i))) {
            run = 0;
            continue;
        }
        // Reports a word at the first space after it. Later spaces of the run have run above 0,
        // and a space at the very start has no word before it.
        if (run == 0 && i > 0)
            x += word(start, line.mid(start, i - start), x);
        x += spaceStep;
        start = i + 1;
        run++;
    }
    // False when the line ends in a space, so no empty word is reported.
    if (start < line.count())
        word(start, line.mid(start), x);
}

void saveTextAttributesSVG(QDomElement& element, const kFont& font)
{
    // The resolved family and style go out here, while the project records store those asked for.
    saveTextAttributesSVG(element, font.size(), font.resolvedFamily(), font.resolvedStyle());
}

// Writes what differs from SVG's initial values: an upright slant, a weight near 400 and a width
// of 5 leave their attributes out.
void saveTextAttributesSVG(QDomElement& element, const float size, const QString& family,
                           const kFontStyle& style)
{
    element.setAttribute("font-size", QString::number(size));
    if (style.slant == kFontStyle::italic)
        element.setAttribute("font-style", "italic");
    else if (style.slant == kFontStyle::oblique)
        element.setAttribute("font-style", "oblique");

    static const char* const sWeights[] = {"100", "200",  "300", nullptr, "500",
                                           "600", "bold", "800", "900"};
    // Rounds the weight to the nearest hundred as an index from 0 to 8: 449 gives 3, the normal
    // weight with no entry, 450 gives 4 for "500", and 700 gives 6 for "bold".
    const int weightClass = (std::clamp(style.weight, 100, 900) - 50) / 100;
    if (const char* const weight = sWeights[weightClass])
        element.setAttribute("font-weight", weight);

    static const char* const sStretches[] = {
        "ultra-condensed", "extra-condensed", "condensed",      "semi-condensed", nullptr,
        "semi-expanded",   "expanded",        "extra-expanded", "ultra-expanded"};
    if (const char* const stretch = sStretches[std::clamp(style.width, 1, 9) - 1])
        element.setAttribute("font-stretch", stretch);

    if (!family.isEmpty())
        element.setAttribute("font-family", family);
}

// the box

TextBox::TextBox()
    : PathBox(QStringLiteral("Text"), kBoxType::text), mQFont(toQFont(mFont, 72, 96)),
      mSpacing(SelfRef::sCreate<StaticComplexAnimator>("spacing")),
      mLetterSpacing(SelfRef::sCreate<QrealAnimator>(0, -100, 100, 0.1, "letters")),
      mWordSpacing(SelfRef::sCreate<QrealAnimator>(1, -100, 100, 0.1, "words")),
      mLineSpacing(SelfRef::sCreate<QrealAnimator>(1, -100, 100, 0.1, "lines")),
      mText(SelfRef::sCreate<QStringAnimator>("text")),
      mTextEffects(SelfRef::sCreate<TextEffectCollection>())
{
    // The starting values leave the text as the font has it: no extra space between letters, and
    // factors of 1 for words and lines.
    mSpacing->ca_addChild(mLetterSpacing);
    mSpacing->ca_addChild(mWordSpacing);
    mSpacing->ca_addChild(mLineSpacing);
    const auto rasterEffects = getRasterEffectCollection();
    ca_prependChild(rasterEffects, mText);
    ca_prependChild(rasterEffects, mSpacing);
    ca_prependChild(rasterEffects, mTextEffects);

    getFillSettings()->setPaintType(PaintType::flat);
    getFillSettings()->setCurrentColor(QColor(0, 0, 0, 255));
    getStrokeSettings()->setPaintType(PaintType::none);

    // These four decide the glyph outlines, so a change in any of them makes the box's path
    // outdated.
    for (const auto shaping : std::initializer_list<Property*>{
             mText.get(), mLetterSpacing.get(), mWordSpacing.get(), mLineSpacing.get()})
        connect(shaping, &Property::prp_currentFrameChanged, this, &PathBox::setPathsOutdated);
    // effects change the render data, not the box's own path
    connect(mTextEffects.get(), &Property::prp_currentFrameChanged, this, &BoundingBox::planUpdate);
}

TextBox::~TextBox() = default;

// Counts every effect in the collection, hidden ones included.
bool TextBox::hasTextEffects() const
{
    return mTextEffects->ca_hasChildren();
}

const QString& TextBox::getCurrentValue() const
{
    return mText->getCurrentValue();
}

void TextBox::setCurrentValue(const QString& text)
{
    mText->setCurrentValue(text);
}

// fonts and alignments

void TextBox::setFontValue(const kFont& font)
{
    // Sets the font without an undo step, for setFont and the file readers. The Qt font is derived
    // again with it, since textToPath may draw with either one.
    mFont = font;
    mQFont = toQFont(mFont, 72, 96);
    // The font has no keys, so a new one changes every frame of the box and not just the current
    // one.
    prp_afterWholeInfluenceRangeChanged();
    setPathsOutdated(UpdateReason::userChange);
}

void TextBox::setFont(const kFont& font)
{
    // An equal font leaves the box and the undo history untouched.
    if (font == mFont)
        return;
    // the font carries the family and style asked for, so undoing restores them too
    prp_addValueUndoRedo("Change Font", mFont, font, [this](const kFont& f) { setFont(f); });
    setFontValue(font);
}

void TextBox::setFontSize(const qreal size)
{
    // Family and style stay as they are, so only the size differs in the undo step.
    setFont(mFont.makeWithSize(static_cast<float>(size)));
}

void TextBox::setFontFamilyAndStyle(const QString& family, const kFontStyle& style)
{
    setFont(kFont(family, mFont.size(), style));
}

void TextBox::setTextHAlignment(const Qt::Alignment alignment)
{
    if (alignment == mHAlignment)
        return;
    // Recorded while the member still holds the old alignment, which the step needs.
    prp_addValueUndoRedo("Change Text Alignment", mHAlignment, alignment,
                         [this](Qt::Alignment a) { setTextHAlignment(a); });
    mHAlignment = alignment;
    setPathsOutdated(UpdateReason::userChange);
}

void TextBox::setTextVAlignment(const Qt::Alignment alignment)
{
    if (alignment == mVAlignment)
        return;
    prp_addValueUndoRedo("Change Text Alignment", mVAlignment, alignment,
                         [this](Qt::Alignment a) { setTextVAlignment(a); });
    mVAlignment = alignment;
    setPathsOutdated(UpdateReason::userChange);
}

// layout

void TextBox::textToPath(const double x, const double y, const QString& text, kPath& path) const
{
    const auto settings = kSettings::sInstance;
    // With the setting on, Qt lays the text out, which handles right-to-left scripts; otherwise
    // the glyph outlines are taken directly. Without a settings object the second way is used.
    if (settings && settings->rtlTextSupport) {
        QPainterPath qPath;
        qPath.addText(QPointF(x, y), mQFont, text);
        path = toSkPath(qPath);
        return;
    }
    SkiaHelpers::textToPath(mFont, static_cast<float>(x), static_cast<float>(y), text, path);
}

// Chooses the largest run that can be drawn at once: whole lines at natural spacing, words when
// only the word spacing differs, and single letters as soon as there is letter spacing. Larger
// runs leave the placing inside them to the font code.
kPath TextBox::getRelativePath(const qreal relFrame) const
{
    const QString text = mText->getValueAtRelFrame(relFrame);
    const double letters = mLetterSpacing->getEffectiveValue(relFrame);
    const double words = mWordSpacing->getEffectiveValue(relFrame);
    const double lines = mLineSpacing->getEffectiveValue(relFrame);
    const TextLines layout =
        layoutTextLines(text, mFont, letters, words, lines, mHAlignment, mVAlignment);

    kPath result;
    kPath piece;
    // The same piece serves every run, so textToPath has to replace its content; appending would
    // add earlier runs again.
    const auto add = [&](const double x, const double y, const QString& run) {
        textToPath(x, y, run, piece);
        result.addPath(piece);
    };
    const bool wholeLines = isZero4Dec(letters) && isOne4Dec(words);
    const bool byWords = isZero4Dec(letters);
    // The step of one space is its natural width times the factor, as in horizontalAdvance.
    const double spaceStep = horizontalAdvance(mFont, " ") * words;
    const double letterStep = double(mFont.size()) * letters;
    for (int i = 0; i < layout.fLines.count(); i++) {
        const QString& line = layout.fLines.at(i);
        // Nothing to draw, though the line has already taken its vertical step in the layout.
        if (line.isEmpty())
            continue;
        const QPointF start = layout.fStarts.at(i);
        if (wholeLines) {
            add(start.x(), start.y(), line);
        } else if (byWords) {
            scanTextWords(line, start.x(), spaceStep,
                          [&](int, const QString& word, const double x) {
                              add(x, start.y(), word);
                              return horizontalAdvance(mFont, word);
                          });
        } else {
            double x = start.x();
            for (const QChar c : line) {
                // A space takes no letter step, matching how the line was measured.
                if (isSpace(c)) {
                    x += spaceStep;
                    continue;
                }
                // letters always go through the glyph outlines, whatever the setting
                SkiaHelpers::textToPath(mFont, float(x), float(start.y()), QString(c), piece);
                result.addPath(piece);
                x += horizontalAdvance(mFont, QString(c)) + letterStep;
            }
        }
    }
    return result;
}

// Text and spacing are the animated inputs of the path; font and alignment are the same at every
// frame.
bool TextBox::differenceInEditPathBetweenFrames(const int frame1, const int frame2) const
{
    return mText->prp_differencesBetweenRelFrames(frame1, frame2) ||
           mSpacing->prp_differencesBetweenRelFrames(frame1, frame2);
}

void TextBox::getMotionBlurProperties(QList<Property*>& list) const
{
    PathBox::getMotionBlurProperties(list);
    list << mSpacing.get() << mText.get() << mTextEffects.get();
}

// render data

std::shared_ptr<BoxRenderData> TextBox::createRenderData()
{
    // The kind is chosen when the data is made, and setupRenderData later goes by the data's kind
    // rather than asking again.
    if (hasTextEffects())
        return StdSelfRef::sCreate<TextBoxRenderData>(this);
    return PathBox::createRenderData();
}

void TextBox::setupRenderData(const qreal relFrame, const QMatrix& parentTransform,
                              BoxRenderData* const data, Canvas* const scene)
{
    // a render data made before the last effect came or went keeps its own kind
    if (const auto textData = dynamic_cast<TextBoxRenderData*>(data))
        return setupTextEffectsRenderData(relFrame, parentTransform, textData, scene);
    PathBox::setupRenderData(relFrame, parentTransform, data, scene);
}

void TextBox::setupTextEffectsRenderData(const qreal relFrame, const QMatrix& parentTransform,
                                         BoxRenderData* const data, Canvas* const scene)
{
    // Without a scene the data is left as it came.
    if (!scene)
        return;
    // The cast is unchecked, so a caller has to pass a TextBoxRenderData, as setupRenderData does
    // after its dynamic_cast.
    const auto textData = static_cast<TextBoxRenderData*>(data);
    setupTextRenderTree(relFrame, parentTransform, textData, scene);
    // Queued after the tree is complete, because the effects must have made their changes before
    // the lines render.
    textData->queAllLines();
    // The edit path shown belongs to the current frame, so it is made for that frame even when the
    // render is for another.
    if (pathsOutdated())
        refreshShownEditPath(getRelativePath(anim_getCurrentRelFrame()));
}

void TextBox::setupTextRenderTree(const qreal relFrame, const QMatrix& parentTransform,
                                  TextBoxRenderData* const textData, Canvas* const scene)
{
    // Calls BoundingBox directly, passing over PathBox, because the text tree takes the place of
    // the single path.
    BoundingBox::setupRenderData(relFrame, parentTransform, textData, scene);
    const QString text = mText->getValueAtRelFrame(relFrame);
    textData->initialize(text, mFont, mLetterSpacing->getEffectiveValue(relFrame),
                         mWordSpacing->getEffectiveValue(relFrame),
                         mLineSpacing->getEffectiveValue(relFrame), mHAlignment, mVAlignment, this,
                         scene);
    QList<TextEffect*> effects;
    mTextEffects->addEffects(effects);
    // Effects run in the order the collection lists them, each working on what the earlier ones
    // left.
    for (const auto effect : effects)
        effect->apply(textData);
}

// menus and the editor

void TextBox::setupCanvasMenu(TypeMenu<Property>* const menu)
{
    if (menu->hasActionsForType<TextBox>())
        return;
    menu->addedActionsForType<TextBox>();
    PathBox::setupCanvasMenu(menu);
    menu->addSeparator();
    const auto addEffect = menu->addAction("Add Text Effect");
    menu->connectAction<TextBox>(this, addEffect, [](TextBox* box) {
        box->mTextEffects->addChild(SelfRef::sCreate<TextEffect>());
    });
    const auto setText = menu->addAction("Set Text...");
    QWidget* const parent = menu->getParentWidget();
    // The parent widget is captured here because the action's handler receives just the box.
    menu->connectAction<TextBox>(this, setText,
                                 [parent](TextBox* box) { box->openTextEditor(parent); });
}

void TextBox::openTextEditor(QWidget* const parent)
{
    QString text = getCurrentValue();
    const QString title = prp_getName() + " text";
    // An installed hook replaces the built-in dialog and follows the same contract: it edits the
    // text in place and returns false on cancel.
    const auto& hook = ModalHooks::sTextEditorHook();
    const bool ok = hook ? hook(text, title, parent) : defaultTextEditor(text, title, parent);
    if (!ok)
        return;
    // Start and finish enclose the change, so it is handled as one completed edit; a cancelled
    // dialog has returned before either.
    mText->prp_startTransform();
    setCurrentValue(text);
    mText->prp_finishTransform();
}

// records

void TextBox::writeBoundingBox(kWriteStream& dst) const
{
    PathBox::writeBoundingBox(dst);
    writeTextRecord(dst);
}

void TextBox::readBoundingBox(kReadStream& src)
{
    PathBox::readBoundingBox(src);
    readTextRecord(src);
}

// The order and sizes are the file format: two 32-bit alignments, the size as a double, the family
// and the packed style. readTextRecord takes them in the same order, so a change to either needs
// the other and a version check.
void TextBox::writeTextRecord(kWriteStream& dst) const
{
    const qint32 hAlignment = qint32(mHAlignment);
    const qint32 vAlignment = qint32(mVAlignment);
    dst.write(&hAlignment, sizeof(hAlignment));
    dst.write(&vAlignment, sizeof(vAlignment));
    dst << double(mFont.size());
    dst << mFont.family();
    const quint32 style = packStyle(mFont.style());
    dst.write(&style, sizeof(style));
}

void TextBox::readTextRecord(kReadStream& src)
{
    qint32 hAlignment;
    qint32 vAlignment;
    src.read(&hAlignment, sizeof(hAlignment));
    src.read(&vAlignment, sizeof(vAlignment));
    double size;
    src >> size;
    QString family;
    src >> family;
    kFontStyle style;
    // Files up to version 16 hold a style name where the packed value is now. It has to be read
    // even though it goes unused, or what follows would be read from the wrong place.
    if (src.klFileVersion() <= 16) {
        // the style name of old files is replaced by the normal style
        QString styleName;
        src >> styleName;
    } else {
        quint32 packed;
        src.read(&packed, sizeof(packed));
        style = unpackStyle(packed);
    }
    // Set straight into the members without undo steps. setFontValue comes last, so the refresh it
    // starts already sees the new alignments.
    mHAlignment = Qt::Alignment(hAlignment);
    mVAlignment = Qt::Alignment(vAlignment);
    setFontValue(kFont(family, static_cast<float>(size), style));
}

QDomElement TextBox::prp_writePropertyXKL_impl(const XklExporter& exp) const
{
    auto ele = PathBox::prp_writePropertyXKL_impl(exp);
    ele.setAttribute("hAlign", int(mHAlignment));
    ele.setAttribute("vAlign", int(mVAlignment));
    // The size asked for is stored along with the requested family and style, so a project opened
    // where the font is missing keeps the choice.
    ele.setAttribute("fontSize", QString::number(mFont.size()));
    ele.setAttribute("fontFamily", mFont.family());
    const kFontStyle style = mFont.style();
    ele.setAttribute("fontWeight", style.weight);
    ele.setAttribute("fontWidth", style.width);
    ele.setAttribute("fontSlant", style.slant);
    return ele;
}

void TextBox::prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp)
{
    PathBox::prp_readPropertyXKL_impl(ele, imp);
    using XmlExportHelpers::stringToDouble;
    using XmlExportHelpers::stringToInt;
    const int hAlignment = stringToInt(ele.attribute("hAlign"));
    const int vAlignment = stringToInt(ele.attribute("vAlign"));
    const double size = stringToDouble(ele.attribute("fontSize"));
    // Clamped as in the binary record, because the attributes are plain numbers that may lie
    // outside the ranges.
    const kFontStyle style = clampedStyle(stringToInt(ele.attribute("fontWeight")),
                                          stringToInt(ele.attribute("fontWidth")),
                                          stringToInt(ele.attribute("fontSlant")));
    mHAlignment = Qt::Alignment(hAlignment);
    mVAlignment = Qt::Alignment(vAlignment);
    setFontValue(kFont(ele.attribute("fontFamily"), static_cast<float>(size), style));
}

void TextBox::saveSVG(SvgExporter& exp, DomEleTask* const task) const
{
    // Font, paint and anchor go on the group, from which the text elements inside inherit them.
    auto& ele = task->initialize("g");
    saveTextAttributesSVG(ele, mFont);
    const auto& range = task->range();
    savePathBoxSVG(exp, ele, range);
    // The anchor tells the viewer which point of a line its x stands for, so alignment holds even
    // when the viewer's font has other widths.
    QString anchor;
    if (mHAlignment == Qt::AlignLeft)
        anchor = "start";
    else if (mHAlignment == Qt::AlignRight)
        anchor = "end";
    else if (mHAlignment == Qt::AlignCenter)
        anchor = "middle";
    ele.setAttribute("text-anchor", anchor);
    const auto letters = mLetterSpacing.get();
    const auto words = mWordSpacing.get();
    mText->saveSVG(exp, ele, [&](QDomElement& textEle) {
        // Letter spacing is already a share of the font size, which is what the em unit means, so
        // the value needs no conversion.
        letters->saveQrealSVG(exp, textEle, range, "letter-spacing", 1, false, QString(), "%1em");
        // SVG's word spacing is added to the normal space, while the animator holds a factor. The
        // excess over 1 is therefore converted with a space taken as a quarter em: a factor of 1.5
        // gives 0.125em, and 1 gives 0em.
        words->saveSVG(exp, textEle, range, "word-spacing", [words](const int relFrame) {
            return QString("%1em").arg((words->getEffectiveValue(relFrame) - 1) * 0.25);
        });
    });
}
