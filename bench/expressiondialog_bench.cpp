/*
 * Measures two delays a user of the expression dialog feels: from a key press to the repainted
 * bindings, and from the request for a dialog to its first paint. The real dialog and a bare Qt
 * counterpart go through the same helpers, runTyping and runOpen, so their figures differ only by
 * the widgets under test. Both helpers time by hand and report the first pass apart from the rest,
 * because it also pays for set-up that later passes reuse. The case for a first opening runs the
 * later case in a new process and takes its first figure.
 */
#include "benchsettings.h"
#include "ellipsescene.h"
#include "freshrun.h"
#include "paintwatch.h"

#include "Animators/basictransformanimator.h"
#include "Boxes/boundingbox.h"
#include "Boxes/containerbox.h"
#include "GUI/Dialogs/expressiondialog.h"
#include "GUI/Expressions/expressioneditor.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "document.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qsciscintilla.h>
#include <QtTest/QTest>

#include <benchmark/benchmark.h>

// Typing in the expression dialog's bindings and opening the dialog, against bare Qt
// editors doing the same.
namespace {

constexpr int kLines = 200;
constexpr int kTypedLine = 100;

// 200 bindings whose paths all resolve from a circle's rotation
QString bindingsText()
{
    const char* const paths[] = {"transform.translation.x", "transform.translation.y",
                                 "transform.scale.x", "transform.scale.y", "$frame"};
    QStringList lines;
    for (int i = 0; i < kLines; i++)
        lines << QString("v%1 = %2").arg(i).arg(paths[i % 5]);
    return lines.join('\n');
}

using benchutil::PaintWatcher;

// Types one character at the end of the typed line and waits for the repaint.
double typeOne(QTextEdit* const editor, const QChar c)
{
    // Blocks count from 0, so this is the line that starts with v100. Each call leaves its
    // character there, and the line grows by one per call.
    QTextCursor cursor(editor->document()->findBlockByNumber(kTypedLine));
    cursor.movePosition(QTextCursor::EndOfBlock);
    editor->setTextCursor(cursor);
    // Events left by the cursor move are handled before the timer starts, so that they do not
    // count as typing.
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(editor, c.toLatin1());
    // what the key scheduled, then the view painted at once
    QCoreApplication::processEvents();
    // repaint() paints before it returns, which puts the painting inside the measured time even if
    // the events above had not led to it.
    editor->viewport()->repaint();
    return timer.nsecsElapsed() / 1e6;
}

void runTyping(benchmark::State& state, QTextEdit* const editor, QWidget* const window)
{
    window->resize(800, 600);
    window->show();
    // An unexposed window gets no normal painting, so its times would say nothing about typing.
    if (!QTest::qWaitForWindowExposed(window))
        return state.SkipWithError("the editor was not shown");
    editor->setFocus();
    // The first key is timed outside the loop, which keeps its one-time costs out of the mean.
    const double firstMs = typeOne(editor, 'a');
    for (auto _ : state) {
        // The benchmark expects seconds and typeOne returns milliseconds.
        state.SetIterationTime(typeOne(editor, 'a') / 1e3);
    }
    state.counters["first_ms"] = firstMs;
}

void BM_BindingsTyping(benchmark::State& state)
{
    // Declared first and so destroyed last, after the document and the dialog.
    const benchutil::BenchSettings settings;
    TaskScheduler scheduler(1);
    Document document(scheduler);
    Canvas* const scene = document.createNewScene();
    ellipsescene::setupScene(*scene);
    // setupScene has just added the circles, so the list is not empty when first() is called.
    const auto circle = scene->getContainedBoxes().first();
    QrealAnimator* const target = circle->getTransformAnimator()->getRotAnimator();
    ExpressionDialog dialog(target);
    // The text is set before runTyping shows the window, so loading 200 lines is not part of a
    // typing time.
    dialog.bindingsEditor()->setPlainText(bindingsText());
    runTyping(state, dialog.bindingsEditor(), &dialog);
}
// A fixed count keeps the work alike between runs: with the key before the loop, the typed line
// always ends 51 characters longer.
BENCHMARK(BM_BindingsTyping)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

// Colours every line one colour.
class OneColourHighlighter : public QSyntaxHighlighter
{
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString& text) override { setFormat(0, text.length(), Qt::red); }
};

void BM_PlainTextTypingBaseline(benchmark::State& state)
{
    QTextEdit editor;
    // Declared after the editor whose document it works on, so it is destroyed first.
    OneColourHighlighter highlighter(editor.document());
    editor.setPlainText(bindingsText());
    runTyping(state, &editor, &editor);
}
BENCHMARK(BM_PlainTextTypingBaseline)
    ->UseManualTime()
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond);

// ms from the request to the dialog's first painted frame
double openAndPaint(const std::function<QDialog*()>& make)
{
    QElapsedTimer timer;
    timer.start();
    // Building the dialog counts as part of opening it. Its destruction does not, as it happens
    // after the return value has been worked out.
    const std::unique_ptr<QDialog> dialog(make());
    // The watcher has to exist before show(), or it could miss the first paint.
    PaintWatcher watcher(dialog.get());
    dialog->show();
    if (!watcher.wait())
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

void runOpen(benchmark::State& state, const char* name, const bool fresh,
             const std::function<QDialog*()>& make)
{
    if (fresh) {
        for (auto _ : state) {
            // The child runs the later case, and since its process is new, that case's first_ms is
            // a true first opening. The text after the name must match how the later case is
            // registered: changing its 10 iterations means changing this string too, or no case is
            // found.
            const auto run =
                benchutil::runFresh(QString(name) + "/later/iterations:10/manual_time");
            if (!run.error.isEmpty())
                return state.SkipWithError(qPrintable(run.error));
            state.SetIterationTime(run.counters.at("first_ms") / 1e3);
        }
        return;
    }
    // This opening takes the one-time costs, so the loop below measures only repeated ones.
    const double firstMs = openAndPaint(make);
    for (auto _ : state) {
        const double ms = openAndPaint(make);
        if (ms < 0)
            return state.SkipWithError("the dialog did not paint");
        state.SetIterationTime(ms / 1e3);
    }
    state.counters["first_ms"] = firstMs;
}

void BM_ExpressionDialogOpen(benchmark::State& state, const bool fresh)
{
    const benchutil::BenchSettings settings;
    TaskScheduler scheduler(1);
    Document document(scheduler);
    Canvas* const scene = document.createNewScene();
    ellipsescene::setupScene(*scene);
    QrealAnimator* const target =
        scene->getContainedBoxes().first()->getTransformAnimator()->getRotAnimator();
    runOpen(state, "BM_ExpressionDialogOpen", fresh,
            [target]() { return new ExpressionDialog(target); });
}
// One iteration is enough here, as it starts a whole process that opens the dialog 11 times.
BENCHMARK_CAPTURE(BM_ExpressionDialogOpen, first, true)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExpressionDialogOpen, later, false)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

void BM_ExpressionDialogOpenBaseline(benchmark::State& state)
{
    // With fresh false the name is not used, so no case called "later" is needed for it.
    runOpen(state, "BM_ExpressionDialogOpenBaseline", false, []() {
        const auto dialog = new QDialog;
        const auto layout = new QVBoxLayout(dialog);
        const auto script = new QsciScintilla(dialog);
        // The lexer belongs to the editor and the editors to the dialog, so deleting the dialog
        // frees them all.
        script->setLexer(new QsciLexerJavaScript(script));
        layout->addWidget(new QTextEdit(dialog));
        layout->addWidget(script);
        return dialog;
    });
}
BENCHMARK(BM_ExpressionDialogOpenBaseline)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

} // namespace
