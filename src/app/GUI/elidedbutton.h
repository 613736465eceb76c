#ifndef ELIDEDBUTTON_H
#define ELIDEDBUTTON_H

#include <QPushButton>

// A push button whose text, when too long for its width, shows its end behind an ellipsis.
class ElidedButton : public QPushButton
{
    Q_OBJECT
public:
    // the text shows from the first resize on
    explicit ElidedButton(const QString& text, QWidget* parent = nullptr);

    const QString& fullText() const { return mFullText; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString mFullText;
};

#endif // ELIDEDBUTTON_H
