#ifndef MENUFIXTURE_H
#define MENUFIXTURE_H

#include "canvas.h"
#include "document.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

// A document, a scene and a menu whose entries are looked up by their text.
struct MenuFixture : public ::testing::Test
{
    Document document;
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    QMenu qmenu;

    QAction* action(const QString& text)
    {
        for (const auto a : qmenu.actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
};

#endif // MENUFIXTURE_H
