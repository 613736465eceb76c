/*
 * Lays out the start page: buttons and recent projects in a column, tips beside it, all centred on
 * black. The page opens nothing itself; every button runs a function the caller supplied.
 */
#include "welcomedialog.h"

#include "GUI/buttonslist.h"
#include "GUI/tipswidget.h"
#include "sizesetter.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

WelcomeDialog::WelcomeDialog(const QStringList& recentPaths, const std::function<void()>& newFunc,
                             const std::function<void()>& openFunc,
                             const std::function<void(QString)>& openRecentFunc,
                             QWidget* const parent)
    : QWidget(parent)
{
    const auto pageLayout = new QVBoxLayout(this);
    const auto inner = new QWidget(this);
    pageLayout->addWidget(inner, 0, Qt::AlignCenter);
    kSizesUI::widget.add(inner, [inner](const int size) { inner->setMinimumWidth(24 * size); });

    const auto innerLayout = new QHBoxLayout(inner);
    const auto column = new QVBoxLayout;
    const auto buttons = new QHBoxLayout;
    const auto newButton = new QPushButton("New", this);
    // connect keeps its own copy of the function and drops it with the page.
    connect(newButton, &QPushButton::released, this, newFunc);
    const auto openButton = new QPushButton("Open...", this);
    connect(openButton, &QPushButton::released, this, openFunc);
    buttons->addWidget(newButton);
    buttons->addWidget(openButton);
    column->addLayout(buttons);

    const QString home = QDir::homePath();
    // Fifteen recent paths give 11 buttons, three give 3.
    const int count = qMin(recentPaths.count(), sMaxRecent);
    const auto recent = new ButtonsList(
        [&recentPaths, home, openRecentFunc](const int i) {
            const QString path = recentPaths.at(i);
            // The button's function holds its own copies of the path and the callback, and passes
            // on the full path, not the shortened text.
            const std::function<void()> open = [openRecentFunc, path]() { openRecentFunc(path); };
            return std::make_pair(sShownPath(path, home), open);
        },
        count, this);
    kSizesUI::widget.addSpacing(column);
    column->addWidget(recent);

    mTips = new TipsWidget(this);
    // Only loads them; the panel picks a tip when it is shown.
    mTips->loadTips();

    innerLayout->addLayout(column);
    kSizesUI::widget.addSpacing(innerLayout);
    innerLayout->addWidget(mTips);
}

QString WelcomeDialog::sShownPath(const QString& path, const QString& home)
{
    // With home "/home/ann", "/home/ann/a/b" becomes "~/a/b".
    if (path.startsWith(home))
        return "~" + path.mid(home.length());
    return path;
}

void WelcomeDialog::paintEvent(QPaintEvent*)
{
    // The temporary painter ends with this statement, before the child widgets paint over the
    // black.
    QPainter(this).fillRect(rect(), Qt::black);
}
