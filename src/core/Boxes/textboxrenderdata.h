#ifndef TEXTBOXRENDERDATA_H
#define TEXTBOXRENDERDATA_H

#include "Graphics/kfont.h"
#include "containerboxrenderdata.h"
#include "pathboxrenderdata.h"

#include <QPointF>

class Canvas;
class TextBox;

// Where a line, word or letter is. Effects place an element on their guides by its
// layout position and turn it about its current one; their transforms follow each
// other in box coordinates, before the box's own transform.
class TextElementPlace
{
public:
    // the baseline start the layout gave, and where the transforms so far moved it
    QPointF fCurrentPosition;
    QPointF fLayoutPosition;

protected:
    void setPlace(const QPointF& position, const QMatrix& boxTransform);
    // m acts after the transforms applied so far
    void transformPlace(BoxRenderData& data, const QMatrix& m);

private:
    QMatrix mEffectsTransform;
    QMatrix mBoxTransform;
};

// A letter of a text with effects: one glyph outline in box coordinates, drawn as a
// path box draws, with the path effects the box and the text effects give it.
class LetterRenderData : public PathBoxRenderData, public TextElementPlace
{
public:
    explicit LetterRenderData(TextBox* box);

    void initialize(qreal relFrame, const QPointF& position, const QString& letter,
                    const kFont& font, TextBox* box, Canvas* scene);
    void applyTransform(const QMatrix& m);

    PathEffectCallerList fPathEffects;
    PathEffectCallerList fFillEffects;
    PathEffectCallerList fOutlineBaseEffects;
    PathEffectCallerList fOutlineEffects;

protected:
    void afterQued() override;
};

// A word: its letters composited like a layer.
class WordRenderData : public ContainerBoxRenderData, public TextElementPlace
{
public:
    explicit WordRenderData(TextBox* box);

    void initialize(qreal relFrame, const QPointF& position, const QString& word, const kFont& font,
                    qreal letterSpacing, TextBox* box, Canvas* scene);
    void applyTransform(const QMatrix& m);
    void queAllLetters();

    QList<std::shared_ptr<LetterRenderData>> fLetters;
};

// A line: its words composited like a layer; an empty line or one of spaces has none.
class LineRenderData : public ContainerBoxRenderData, public TextElementPlace
{
public:
    explicit LineRenderData(TextBox* box);

    void initialize(qreal relFrame, const QPointF& position, const QString& line, const kFont& font,
                    qreal letterSpacing, qreal wordSpacing, TextBox* box, Canvas* scene);
    void applyTransform(const QMatrix& m);
    void queAllWords();

    QString fLine;
    QList<std::shared_ptr<WordRenderData>> fWords;
};

// One frame of a text box with effects: a tree of lines, words and letters, each
// drawn on a worker before the element holding it.
class TextBoxRenderData : public ContainerBoxRenderData
{
public:
    explicit TextBoxRenderData(TextBox* box);

    // builds the tree at the layout's positions; the relative frame is set already
    void initialize(const QString& text, const kFont& font, qreal letterSpacing, qreal wordSpacing,
                    qreal lineSpacing, Qt::Alignment hAlignment, Qt::Alignment vAlignment,
                    TextBox* box, Canvas* scene);
    // queues every element, children first, each one waited for by its parent
    void queAllLines();

    QList<std::shared_ptr<LineRenderData>> fLines;
};

#endif // TEXTBOXRENDERDATA_H
