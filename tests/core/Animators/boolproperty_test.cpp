/*
 * Runs one boolean property inside a canvas through changes, undo, writing and reading, and checks
 * its signals, its undo label and which texts turn it off.
 */
#include "recordhelpers.h"
#include "testanimators.h"

#include "Animators/boolproperty.h"

#include <gtest/gtest.h>

namespace {

TEST(BoolProperty, ValueUndoAndXml)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto flag = SelfRef::sCreate<BoolProperty>("clip");
    scene->ca_addChild(flag);
    QList<bool> values;
    QObject::connect(flag.get(), &BoolProperty::valueChanged, [&](bool v) { values << v; });
    flag->setValue(false);
    // A new property is already false, so this call records no step and adds nothing to values.
    EXPECT_FALSE(scene->newUndoRedoSet());
    flag->setValue(true);
    scene->newUndoRedoSet();
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Enable Property");
    scene->undo();
    EXPECT_EQ(values, (QList<bool>{true, false}));

    records::XmlContext xml;
    flag->setValue(true);
    const auto ele = flag->prp_writePropertyXKL(xml.exporter());
    EXPECT_EQ(ele.tagName(), "Combo");
    EXPECT_EQ(ele.attribute("value"), "true");
    // The flag is true when the first text is read, so that pass has to turn it off.
    for (const auto text : {"True", "1", ""}) {
        auto e = xml.fDoc.createElement("Combo");
        e.setAttribute("value", text);
        flag->prp_readPropertyXKL(e, xml.importer());
        EXPECT_FALSE(flag->getValue()) << text;
    }
}

} // namespace
