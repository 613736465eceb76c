/*
 * Builds rich-text tooltips that do not wrap, and keeps widgets on the application font.
 */
#include "uihelpers.h"

#include "sizesetter.h"

#include <QApplication>
#include <QWidget>

QString gSingleLineTooltip(const QString& text)
{
    return "<p style='white-space:pre'>" + text + "</p>";
}

QString gSingleLineTooltip(const QString& text, const QString& shortcut)
{
    return "<p style='white-space:pre'>" + text + " <font color='grey'>" + shortcut + "</font></p>";
}

void connectAppFont(QWidget* widget)
{
    // With the widget as context, Qt drops the connection when it is destroyed, so the captured
    // pointer is not used afterwards.
    QObject::connect(&kSizesUI::font, &SizeSetter::sizeChanged, widget,
                     [widget]() { widget->setFont(QApplication::font()); });
}
