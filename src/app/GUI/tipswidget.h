#ifndef TIPSWIDGET_H
#define TIPSWIDGET_H

#include <QList>
#include <QMovie>
#include <QWidget>

class QLabel;

// Short illustrated hints about the editor, paged through cyclically; a random one shows
// whenever the panel is shown.
class TipsWidget : public QWidget
{
    Q_OBJECT
public:
    struct Tip
    {
        QString fTitle;
        // rich text, its lines joined by "<br/>"
        QString fText;
        // a GIF, or empty
        QString fAnimation;
    };

    explicit TipsWidget(QWidget* parent = nullptr);

    // The tips of a folder, one per base name ordered by name: "txt" gives the title
    // (first line) and text, "gif" the animation. A missing folder changes nothing.
    void loadTips(const QString& folder = ":/tips");
    const QList<Tip>& tips() const { return mTips; }

    // nothing for an index outside the tips
    void setCurrentTip(int index);
    void previousTip();
    void nextTip();
    void randomTip();
    int currentTip() const { return mCurrentTip; }

    QLabel* counterLabel() const { return mCounter; }
    QLabel* titleLabel() const { return mTitle; }
    QLabel* animationLabel() const { return mAnimationLabel; }
    QLabel* textLabel() const { return mTextLabel; }
    const QMovie& movie() const { return mMovie; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    int mCurrentTip = -1;
    QList<Tip> mTips;
    QLabel* mCounter;
    QLabel* mTitle;
    QLabel* mAnimationLabel;
    QLabel* mTextLabel;
    QMovie mMovie;
};

#endif // TIPSWIDGET_H
