#ifndef QUESTIONANSWER_H
#define QUESTIONANSWER_H

#include "modalhooks.h"

namespace kelotest {

// While it lives, every question asked through ModalHooks is answered with the button of
// the text, as a click on it would; a question without it gets -1.
class QuestionAnswer
{
public:
    explicit QuestionAnswer(const QString& button)
        : mOld(ModalHooks::sSetQuestionHook([button](QWidget*, const QString&, const QString&,
                                                     const QStringList& buttons,
                                                     int) { return int(buttons.indexOf(button)); }))
    {
    }
    ~QuestionAnswer() { ModalHooks::sSetQuestionHook(mOld); }
    QuestionAnswer(const QuestionAnswer&) = delete;
    QuestionAnswer& operator=(const QuestionAnswer&) = delete;

private:
    ModalHooks::QuestionHook mOld;
};

} // namespace kelotest

#endif // QUESTIONANSWER_H
