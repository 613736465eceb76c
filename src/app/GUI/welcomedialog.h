#ifndef WELCOMEDIALOG_H
#define WELCOMEDIALOG_H

#include <QWidget>

#include <functional>

class TipsWidget;

// The page the main window shows while no scene is open: "New", "Open...", the recent
// projects and a panel of tips.
class WelcomeDialog : public QWidget
{
    Q_OBJECT
public:
    // the functions run on "New", "Open..." and a recent project's button
    WelcomeDialog(const QStringList& recentPaths, const std::function<void()>& newFunc,
                  const std::function<void()>& openFunc,
                  const std::function<void(QString)>& openRecentFunc, QWidget* parent = nullptr);

    // The text a recent path shows: a path that begins with the home folder shows "~"
    // and the rest. A plain prefix test: "/home/annex" under "/home/ann" shows "~ex".
    static QString sShownPath(const QString& path, const QString& home);
    // at most this many recent projects are listed
    static constexpr int sMaxRecent = 11;

    TipsWidget* tipsWidget() const { return mTips; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TipsWidget* mTips;
};

#endif // WELCOMEDIALOG_H
