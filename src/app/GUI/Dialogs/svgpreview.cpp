/*
 * Builds the animation preview, or a label with the reason when the web engine cannot start. The
 * one-argument sCreate gathers the user id, environment and arguments, sBlocker judges them from
 * its parameters alone, and the other sCreate acts on the verdict.
 */
#include "svgpreview.h"

#include "modalhooks.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QProcessEnvironment>

#include <iostream>
#include <unistd.h>
#include <utility>

SvgPreview::SvgPreview(QWidget* const parent) : QWebEngineView(parent) {}

QString SvgPreview::sBlocker(const bool root, const QProcessEnvironment& environment,
                             const QStringList& arguments)
{
    if (!root)
        return QString();
    const QString disabled = environment.value("QTWEBENGINE_DISABLE_SANDBOX");
    // An empty value or 0 counts as not disabled, while any other text, such as 1, lifts the
    // block.
    if (!disabled.isEmpty() && disabled != "0")
        return QString();
    const QString flags = environment.value("QTWEBENGINE_CHROMIUM_FLAGS");
    // Splitting at spaces matches the flag only as a whole word, not as part of a longer one.
    if (arguments.contains("--no-sandbox") || flags.split(' ').contains("--no-sandbox"))
        return QString();
    return "The preview does not run as root with the web engine's sandbox on. Run kelo as "
           "another user, or set QTWEBENGINE_DISABLE_SANDBOX=1 to turn the sandbox off.";
}

QWidget* SvgPreview::sCreate(QWidget* const parent)
{
    const QStringList arguments =
        QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
    return sCreate(parent,
                   sBlocker(geteuid() == 0, QProcessEnvironment::systemEnvironment(), arguments));
}

QWidget* SvgPreview::sCreate(QWidget* const parent, const QString& blocker)
{
    if (blocker.isEmpty())
        return new SvgPreview(parent);
    static bool printed = false;
    // The exchange returns the old value while setting the flag, so only the first blocked preview
    // prints.
    if (!std::exchange(printed, true))
        std::cerr << blocker.toStdString() << std::endl;
    const auto note = new QLabel(blocker, parent);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignCenter);
    return note;
}

void SvgPreview::contextMenuEvent(QContextMenuEvent* const event)
{
    // the chosen entry acts, not a connection: a replaced menu runs no action itself
    QMenu menu(this);
    // The base handler is not called, so this menu replaces the web view's own.
    QAction* const restart = menu.addAction(QIcon::fromTheme("view-refresh"), "Restart");
    if (ModalHooks::sExecMenu(&menu, event->globalPos()) == restart)
        reload();
}
