/*
 * Builds the render tree for one frame of a text and gets it ready for drawing. Layout splits the
 * text into lines, lines into words at the spaces and words into single letters, each created from
 * its holder, whose transforms, resolution and bounds it copies. Geometry stays in box coordinates
 * at every level, so a transform applied to an element is passed on unchanged to everything below
 * it. Queueing then walks the finished tree from the bottom up, so letters go before their word,
 * words before their line and lines before the text.
 */
#include "textboxrenderdata.h"

#include "skia/skiahelpers.h"
#include "textbox.h"

namespace {

// A new element takes the box's set-up at the frame from the element holding it, so
// the box's transforms are computed once per tree. It starts opaque and source-over,
// without raster effects: the whole text carries the box's.
template <class T>
std::shared_ptr<T> newChild(ContainerBoxRenderData& parent, QList<std::shared_ptr<T>>& list,
                            TextBox* const box)
{
    const auto child = StdSelfRef::sCreate<T>(box);
    child->fBoxStateId = parent.fBoxStateId;
    child->fRelFrame = parent.fRelFrame;
    child->fRelTransform = parent.fRelTransform;
    child->fParentTransform = parent.fParentTransform;
    child->fTotalTransform = parent.fTotalTransform;
    child->fResolution = parent.fResolution;
    child->fResolutionScale = parent.fResolutionScale;
    child->fBaseMargin = parent.fBaseMargin;
    child->fMaxBoundsRect = parent.fMaxBoundsRect;
    child->fOpacity = 100;
    child->fBlendMode = kBlendMode::kSrcOver;
    // The same object goes into two lists: the typed one serves the transforms and the queueing
    // here, the base class's one holds it as a child of the container.
    list << child;
    parent.fChildrenRenderData << ChildRenderData(child);
    return child;
}

} // namespace

void TextElementPlace::setPlace(const QPointF& position, const QMatrix& boxTransform)
{
    fCurrentPosition = position;
    fLayoutPosition = position;
    mBoxTransform = boxTransform;
}

// A later effect pivots about the place earlier ones left: its matrix comes after
// theirs, and the box's own transform after all of them.
void TextElementPlace::transformPlace(BoxRenderData& data, const QMatrix& m)
{
    // Say a letter starts at (10, 0) and is moved by (5, 0): its current position becomes (15, 0),
    // and a later turn about that point leaves it there, while the layout position stays (10, 0).
    mEffectsTransform = mEffectsTransform * m;
    data.fRelTransform = mEffectsTransform * mBoxTransform;
    data.fTotalTransform = data.fRelTransform * data.fParentTransform;
    // Only m is mapped here, since the current position already includes the earlier transforms.
    fCurrentPosition = m.map(fCurrentPosition);
}

// letters

LetterRenderData::LetterRenderData(TextBox* const box) : PathBoxRenderData(box)
{
    fReportToBox = false;
}

void LetterRenderData::initialize(const qreal relFrame, const QPointF& position,
                                  const QString& letter, const kFont& font, TextBox* const box,
                                  Canvas* const scene)
{
    // fRelTransform still equals the box's own transform here, as newChild copied it and no effect
    // has run yet.
    setPlace(position, fRelTransform);
    box->setupPaintSettings(this, relFrame);
    box->setupStrokerSettings(this, relFrame);
    // The position is baked into the outline, so the letter's matrix carries no offset of its own.
    SkiaHelpers::textToPath(font, float(position.x()), float(position.y()), letter, editPath);
    path = editPath;
    fillPath = editPath;
    outlineBasePath = editPath;
    // Needs the stroker that setupStrokerSettings filled in above.
    outlinePath = gStrokePath(outlineBasePath, stroker);
    box->addPathEffects(relFrame, scene, fPathEffects, fFillEffects, fOutlineBaseEffects,
                        fOutlineEffects);
}

void LetterRenderData::applyTransform(const QMatrix& m)
{
    transformPlace(*this, m);
}

void LetterRenderData::afterQued()
{
    if (!fPathEffects.isEmpty() || !fFillEffects.isEmpty() || !fOutlineBaseEffects.isEmpty() ||
        !fOutlineEffects.isEmpty()) {
        // The lists are handed over as late as this so that effects added after initialize are
        // included; the moves give them away, so they serve one queueing.
        quePathEffectsTask(std::move(fPathEffects), std::move(fFillEffects),
                           std::move(fOutlineBaseEffects), std::move(fOutlineEffects));
    }
    PathBoxRenderData::afterQued();
}

// words

WordRenderData::WordRenderData(TextBox* const box) : ContainerBoxRenderData(box)
{
    fReportToBox = false;
}

void WordRenderData::initialize(const qreal relFrame, const QPointF& position, const QString& word,
                                const kFont& font, const qreal letterSpacing, TextBox* const box,
                                Canvas* const scene)
{
    setPlace(position, fRelTransform);
    // Spacing is a fraction of the font size: at size 20 and spacing 0.1 the step is 2, so letters
    // 10 wide start at 0, 12 and 24 from the word's start.
    const double letterStep = double(font.size()) * letterSpacing;
    double x = position.x();
    for (const QChar c : word) {
        const QString letter(c);
        newChild(*this, fLetters, box)
            ->initialize(relFrame, QPointF(x, position.y()), letter, font, box, scene);
        x += horizontalAdvance(font, letter) + letterStep;
    }
}

void WordRenderData::applyTransform(const QMatrix& m)
{
    transformPlace(*this, m);
    // Letters are not placed relative to the word, so each one has to take the same matrix itself.
    for (const auto& letter : fLetters)
        letter->applyTransform(m);
}

void WordRenderData::queAllLetters()
{
    for (const auto& letter : fLetters) {
        letter->queTask();
        letter->addDependent(this);
    }
}

// lines

LineRenderData::LineRenderData(TextBox* const box) : ContainerBoxRenderData(box)
{
    fReportToBox = false;
}

void LineRenderData::initialize(const qreal relFrame, const QPointF& position, const QString& line,
                                const kFont& font, const qreal letterSpacing,
                                const qreal wordSpacing, TextBox* const box, Canvas* const scene)
{
    setPlace(position, fRelTransform);
    fLine = line;
    // With a space 5 wide and a word spacing of 2, every space moves x by 10; letter spacing adds
    // nothing to it.
    const double spaceStep = horizontalAdvance(font, " ") * wordSpacing;
    scanTextWords(line, position.x(), spaceStep, [&](int, const QString& word, const double x) {
        newChild(*this, fWords, box)
            ->initialize(relFrame, QPointF(x, position.y()), word, font, letterSpacing, box, scene);
        // Counts the letter spacing after the last letter too, as the steps in
        // WordRenderData::initialize do, so the next word starts where those steps end.
        return horizontalAdvance(font, word, letterSpacing);
    });
}

void LineRenderData::applyTransform(const QMatrix& m)
{
    transformPlace(*this, m);
    for (const auto& word : fWords)
        word->applyTransform(m);
}

void LineRenderData::queAllWords()
{
    for (const auto& word : fWords) {
        word->queAllLetters();
        word->queTask();
        word->addDependent(this);
    }
}

// the whole text

TextBoxRenderData::TextBoxRenderData(TextBox* const box) : ContainerBoxRenderData(box) {}

void TextBoxRenderData::initialize(const QString& text, const kFont& font,
                                   const qreal letterSpacing, const qreal wordSpacing,
                                   const qreal lineSpacing, const Qt::Alignment hAlignment,
                                   const Qt::Alignment vAlignment, TextBox* const box,
                                   Canvas* const scene)
{
    // Children copy this object's transforms, resolution and bounds as they are created, so these
    // must be set before the call.
    const TextLines layout = layoutTextLines(text, font, letterSpacing, wordSpacing, lineSpacing,
                                             hAlignment, vAlignment);
    for (int i = 0; i < layout.fLines.count(); i++) {
        newChild(*this, fLines, box)
            ->initialize(fRelFrame, layout.fStarts.at(i), layout.fLines.at(i), font, letterSpacing,
                         wordSpacing, box, scene);
    }
}

void TextBoxRenderData::queAllLines()
{
    // The text itself is not queued here; that is left to the caller, as each word and line is to
    // the level above.
    for (const auto& line : fLines) {
        line->queAllWords();
        line->queTask();
        line->addDependent(this);
    }
}
