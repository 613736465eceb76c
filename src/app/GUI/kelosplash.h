#ifndef KELOSPLASH_H
#define KELOSPLASH_H

#include <QSplashScreen>

// The start-up splash: a picture with a welcome text, the current start-up message, a
// thank-you line, a credit line and the build's revision and date. Once start-up made it
// a child of the main window, the first click removes it.
class KeloSplash : public QSplashScreen
{
    Q_OBJECT
public:
    // the picture start-up renders into the icons folder
    KeloSplash();
    // A missing picture leaves the splash 0 x 0, showing nothing.
    explicit KeloSplash(const QString& imagePath);

    const QRect& textRect() const { return mTextRect; }
    const QRect& messageRect() const { return mMessageRect; }
    const QRect& thankYouRect() const { return mThankYouRect; }
    const QRect& bottomRect() const { return mBottomRect; }
    // the gap between the welcome text and its frame
    int textMargin() const { return width() / 80; }
    const QString& text() const { return mText; }
    // the welcome text's font: the application's, half as large again, in a fixed pitch
    QFont textFont() const;
    // the short revision, a blank and the build date
    static QString sBuildLine();

protected:
    void mousePressEvent(QMouseEvent*) override;
    void drawContents(QPainter* painter) override;

private:
    QString mText;
    QRect mTextRect;
    QRect mMessageRect;
    QRect mThankYouRect;
    QRect mBottomRect;
};

#endif // KELOSPLASH_H
