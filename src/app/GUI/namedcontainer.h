#ifndef NAMEDCONTAINER_H
#define NAMEDCONTAINER_H

#include <QWidget>

class QLabel;

// A content widget under (or beside) a caption styled as a dock label.
class NamedContainer : public QWidget
{
    Q_OBJECT
public:
    NamedContainer(const QString& name, QWidget* content, bool vertical, QWidget* parent = nullptr);

    QLabel* label() const { return mLabel; }

private:
    QLabel* mLabel;
};

#endif // NAMEDCONTAINER_H
