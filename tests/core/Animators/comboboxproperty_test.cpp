/*
 * Puts a combo box property into a scene, whose undo stack records the choice, and checks its
 * signal, its undo text, the name an empty list gives and the error for a bare XML element.
 */
#include "recordhelpers.h"
#include "testanimators.h"

#include "Animators/comboboxproperty.h"

#include <gtest/gtest.h>

namespace {

TEST(ComboBoxProperty, ChoiceAndUndo)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto combo =
        SelfRef::sCreate<ComboBoxProperty>("position", QStringList{"above", "below"});
    scene->ca_addChild(combo);
    EXPECT_EQ(combo->getCurrentValueName(), "above");
    QList<int> values;
    QObject::connect(combo.get(), &ComboBoxProperty::valueChanged, [&](int v) { values << v; });
    // Index 0 is already current, so nothing is emitted; the later 1 and its undo leave {1, 0}.
    combo->setCurrentValue(0);
    EXPECT_FALSE(scene->newUndoRedoSet());
    combo->setCurrentValue(1);
    scene->newUndoRedoSet();
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Set below");
    scene->undo();
    EXPECT_EQ(values, (QList<int>{1, 0}));
    ComboBoxProperty empty("e", {});
    EXPECT_EQ(empty.getCurrentValueName(), "null");

    records::XmlContext xml;
    auto ele = xml.fDoc.createElement("Combo");
    EXPECT_THROW(combo->prp_readPropertyXKL(ele, xml.importer()), std::runtime_error);
}

} // namespace
