#ifndef KELOLICENSE_H
#define KELOLICENSE_H

#include <QWidget>

// A tool window with the program's licence text and a close button; at most one
// exists, reached through sInstance.
class KeloLicense : public QWidget
{
    Q_OBJECT
public:
    explicit KeloLicense(QWidget* parent = nullptr);
    ~KeloLicense() override;

    static KeloLicense* sInstance;

    // the licence menu command: closes the open window, or opens a new one
    static void sToggle(QWidget* parent);
};

#endif // KELOLICENSE_H
