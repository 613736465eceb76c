#ifndef BUTTONSLIST_H
#define BUTTONSLIST_H

#include <QWidget>

#include <functional>
#include <utility>

// A column of text buttons made by a generator; the buttons' joined corners come from
// their object names.
class ButtonsList : public QWidget
{
    Q_OBJECT
public:
    // the text of button i, and what its release runs
    using Generator = std::function<std::pair<QString, std::function<void()>>(int i)>;

    ButtonsList(const Generator& generator, int count, QWidget* parent = nullptr);
};

#endif // BUTTONSLIST_H
