#ifndef TEXTBOX_H
#define TEXTBOX_H

#include "Graphics/kfont.h"
#include "pathbox.h"

#include <QFont>

#include <functional>

class QStringAnimator;
class QrealAnimator;
class StaticComplexAnimator;
class TextBoxRenderData;
class TextEffectCollection;

// Widths of text runs in UTF-16 units. letterSpacing adds that many font sizes after
// every character that is not a space; wordSpacing scales every space (code 32 only).
double horizontalAdvance(const kFont& font, const QString& text);
double horizontalAdvance(const kFont& font, const QString& text, double letterSpacing);
double horizontalAdvance(const kFont& font, const QString& text, double letterSpacing,
                         double wordSpacing);
// Where a line of lineWidth starts within the widest line of a block.
double textLineX(const Qt::Alignment& alignment, double lineWidth, double maxWidth);

// The lines of a text and the baseline start of each, as the box lays them out.
struct TextLines
{
    QStringList fLines;
    QList<QPointF> fStarts;
    double fLineStep = 0;
};
TextLines layoutTextLines(const QString& text, const kFont& font, double letterSpacing,
                          double wordSpacing, double lineSpacing, Qt::Alignment hAlignment,
                          Qt::Alignment vAlignment);

// Walks the words of a line from x: a run of spaces moves x by spaceStep each, and
// every word is handed to word(start index, text, x), which returns its advance.
void scanTextWords(const QString& line, double x, double spaceStep,
                   const std::function<double(int, const QString&, double)>& word);

// The SVG font attributes of the font actually used.
void saveTextAttributesSVG(QDomElement& element, const kFont& font);
void saveTextAttributesSVG(QDomElement& element, float size, const QString& family,
                           const kFontStyle& style);

// Animated text in a font, with spacings of letters, words and lines. Without text
// effects a frame is one path; with them it renders as a tree of lines, words and
// letters that the effects move and fade one by one.
class TextBox : public PathBox
{
    Q_OBJECT
public:
    TextBox();
    ~TextBox() override;

    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;
    std::shared_ptr<BoxRenderData> createRenderData() override;
    using BoundingBox::createRenderData;
    void getMotionBlurProperties(QList<Property*>& list) const override;
    void setFontSize(qreal size) override;
    void setFontFamilyAndStyle(const QString& family, const kFontStyle& style) override;
    void setTextVAlignment(Qt::Alignment alignment) override;
    void setTextHAlignment(Qt::Alignment alignment) override;
    void setupCanvasMenu(TypeMenu<Property>* menu) override;
    void setupRenderData(qreal relFrame, const QMatrix& parentTransform, BoxRenderData* data,
                         Canvas* scene) override;
    void writeBoundingBox(kWriteStream& dst) const override;
    void readBoundingBox(kReadStream& src) override;
    // the alignments and the font, which follow the box record
    void writeTextRecord(kWriteStream& dst) const;
    void readTextRecord(kReadStream& src);
    void saveSVG(SvgExporter& exp, DomEleTask* task) const override;
    bool differenceInEditPathBetweenFrames(int frame1, int frame2) const override;
    using PathBox::getRelativePath;
    kPath getRelativePath(qreal relFrame) const override;

    const QString& getCurrentValue() const;
    // no undo step: the editor wraps it in a transform
    void setCurrentValue(const QString& text);

    // one undoable step, unless the font is the current one
    void setFont(const kFont& font);
    const kFont& getFont() const { return mFont; }
    const QFont& getQFont() const { return mQFont; }
    // the family and style asked for, which the files store
    const QString& getFontFamily() const { return mFont.family(); }
    kFontStyle getFontStyle() const { return mFont.style(); }
    float getFontSize() const { return mFont.size(); }
    Qt::Alignment getTextHAlignment() const { return mHAlignment; }
    Qt::Alignment getTextVAlignment() const { return mVAlignment; }

    // the outline of a run with its baseline starting at (x, y)
    void textToPath(double x, double y, const QString& text, kPath& path) const;
    void openTextEditor(QWidget* parent);

    QStringAnimator* getTextAnimator() const { return mText.get(); }
    QrealAnimator* getLettersSpacingAnimator() const { return mLetterSpacing.get(); }
    QrealAnimator* getWordsSpacingAnimator() const { return mWordSpacing.get(); }
    QrealAnimator* getLinesSpacingAnimator() const { return mLineSpacing.get(); }
    TextEffectCollection* getTextEffects() const { return mTextEffects.get(); }
    bool hasTextEffects() const;
    // the render tree of a frame with its effects applied, not yet queued
    void setupTextRenderTree(qreal relFrame, const QMatrix& parentTransform,
                             TextBoxRenderData* data, Canvas* scene);

private:
    void setupTextEffectsRenderData(qreal relFrame, const QMatrix& parentTransform,
                                    BoxRenderData* data, Canvas* scene);
    void setFontValue(const kFont& font);

    Qt::Alignment mHAlignment = Qt::AlignLeft;
    Qt::Alignment mVAlignment = Qt::AlignTop;
    kFont mFont;
    // the same font for Qt's text layout
    QFont mQFont;

    qsptr<StaticComplexAnimator> mSpacing;
    qsptr<QrealAnimator> mLetterSpacing;
    qsptr<QrealAnimator> mWordSpacing;
    qsptr<QrealAnimator> mLineSpacing;
    qsptr<QStringAnimator> mText;
    qsptr<TextEffectCollection> mTextEffects;
};

#endif // TEXTBOX_H
