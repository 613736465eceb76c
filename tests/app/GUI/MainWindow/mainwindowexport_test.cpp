#include "app/GUI/commandsfixture.h"

#include "Boxes/rectanglebox.h"
#include "Boxes/smartvectorpath.h"
#include "GUI/Dialogs/exportsvgdialog.h"
#include "PathEffects/solidifypatheffect.h"
#include "RasterEffects/blureffect.h"
#include "RasterEffects/shadoweffect.h"
#include "canvas.h"
#include "document.h"
#include "modalhooks.h"
#include "support/kelotest.h"
#include "support/menuentry.h"

#include <QDomDocument>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What a case's scene holds besides its rectangle and its path.
enum Part
{
    kBlur = 1,
    kShadow = 2,
    kPathEffect = 4,
    kFillEffect = 8
};

// What a case switches off: an effect with its eye, or a kind of effects in the View menu.
enum Hidden
{
    kBlurEye,
    kShadowEye,
    kPathEffectEye,
    kFillEffectEye,
    kRasterEffectsView,
    kPathEffectsView
};

// The scene's boxes: a rectangle with the raster effects, a path with the path effects.
struct Built
{
    qsptr<BlurEffect> blur;
    qsptr<ShadowEffect> shadow;
    qsptr<SolidifyPathEffect> pathEffect;
    qsptr<SolidifyPathEffect> fillEffect;
};

Built build(Canvas* const scene, const int parts)
{
    Built built;
    const auto rectangle = SelfRef::sCreate<RectangleBox>();
    rectangle->setTopLeftPos({40, 30});
    rectangle->setBottomRightPos({140, 90});
    scene->addContained(rectangle);
    if (parts & kBlur)
        rectangle->addRasterEffect(built.blur = SelfRef::sCreate<BlurEffect>());
    if (parts & kShadow)
        rectangle->addRasterEffect(built.shadow = SelfRef::sCreate<ShadowEffect>());

    const auto path = SelfRef::sCreate<SmartVectorPath>();
    kPath outline;
    outline.addRect(kRect::fromXYWH(200, 50, 80, 60));
    path->loadSkPath(outline);
    scene->addContained(path);
    if (parts & kPathEffect)
        path->addPathEffect(built.pathEffect = SelfRef::sCreate<SolidifyPathEffect>());
    if (parts & kFillEffect)
        path->addFillPathEffect(built.fillEffect = SelfRef::sCreate<SolidifyPathEffect>());
    return built;
}

// Scenes exported with File > Export > "Export SVG...", the file question answered with the
// case's file; each scene is a new project, as after File > Close.
class SvgExportThroughTheWindow : public kelotest::CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        mOldFile = ModalHooks::sSetFileDialogHook([this](QFileDialog& dialog) {
            dialog.selectFile(mChosen);
            return int(QDialog::Accepted);
        });
    }
    void TearDown() override
    {
        ModalHooks::sSetFileDialogHook(mOldFile);
        CommandsTest::TearDown();
    }

    Canvas* newProject()
    {
        menuEntry({"File", "Close"})->trigger();
        settle();
        return newShownScene();
    }
    // the file's bytes, empty when the export did not end
    QByteArray exported(const QString& name)
    {
        mChosen = mDir.filePath(name);
        QFile::remove(mChosen);
        menuEntry({"File", "Export", "Export SVG..."})->trigger();
        // the dialog the entry opened, not one an earlier export closed
        ExportSvgDialog* dialog = nullptr;
        for (ExportSvgDialog* const shown : window().findChildren<ExportSvgDialog*>()) {
            if (shown->isVisible())
                dialog = shown;
        }
        if (!dialog)
            return QByteArray();
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        if (!kelotest::waitUntil([&] { return QFile::exists(mChosen); }, 20000))
            return QByteArray();
        settle();
        QFile file(mChosen);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir mDir;
    QString mChosen;
    ModalHooks::FileDialogHook mOldFile;
};

// the element and all inside it, in document order
QList<QDomElement> elements(const QDomElement& element)
{
    QList<QDomElement> all{element};
    for (auto child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement())
        all << elements(child);
    return all;
}

// Every id a valid XML name, and every reference to one of them.
void expectValidIds(const QDomDocument& doc)
{
    const QRegularExpression name("^[A-Za-z_][A-Za-z0-9_.-]*$");
    QSet<QString> ids;
    QStringList references;
    for (const QDomElement& element : elements(doc.documentElement())) {
        const QDomNamedNodeMap attributes = element.attributes();
        for (int a = 0; a < attributes.count(); a++) {
            const QDomAttr attribute = attributes.item(a).toAttr();
            const QString value = attribute.value();
            if (attribute.name() == "id")
                ids << value;
            else if (value.startsWith("url(#"))
                references << value.mid(5).chopped(1);
            else if (attribute.name().endsWith("href") && value.startsWith("#"))
                references << value.mid(1);
        }
    }
    for (const QString& id : ids)
        EXPECT_TRUE(name.match(id).hasMatch()) << id.toStdString();
    for (const QString& reference : references)
        EXPECT_TRUE(ids.contains(reference)) << reference.toStdString();
}

// What is switched off in the window is not drawn, and is left out of the export: the file is
// the file of the same scene without it, byte for byte, which also holds only when the ids do
// not come from where the objects lie in memory.
TEST_F(SvgExportThroughTheWindow, WhatIsSwitchedOffIsLeftOutOfTheFile)
{
    struct Case
    {
        const char* name;
        int parts;
        Hidden hidden;
        // the scene that gives the same file
        int without;
        QStringList kept;
        QStringList gone;
    };
    const Case cases[] = {
        {"shadow's eye", kBlur | kShadow, kShadowEye, kBlur, {"feGaussianBlur"}, {"feDropShadow"}},
        {"blur's eye", kBlur | kShadow, kBlurEye, kShadow, {"feDropShadow"}, {"feGaussianBlur"}},
        {"View > Raster Effects", kBlur | kShadow, kRasterEffectsView, 0, {}, {"filter"}},
        {"path effect's eye", kPathEffect | kShadow, kPathEffectEye, kShadow, {"filter"}, {}},
        // a path whose effects are all off is one element, as one without effects
        {"fill effect's eye", kFillEffect, kFillEffectEye, 0, {}, {}},
        {"View > Path Effects", kPathEffect | kFillEffect, kPathEffectsView, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Built built = build(newProject(), c.parts);
        switch (c.hidden) {
        case kBlurEye:
            built.blur->setVisible(false);
            break;
        case kShadowEye:
            built.shadow->setVisible(false);
            break;
        case kPathEffectEye:
            built.pathEffect->setVisible(false);
            break;
        case kFillEffectEye:
            built.fillEffect->setVisible(false);
            break;
        case kRasterEffectsView:
            menuEntry({"View", "Raster Effects"})->trigger();
            break;
        case kPathEffectsView:
            menuEntry({"View", "Path Effects"})->trigger();
            break;
        }
        const QByteArray bytes = exported("hidden.svg");
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(bytes));
        for (const QString& tag : c.kept)
            EXPECT_FALSE(doc.elementsByTagName(tag).isEmpty()) << tag.toStdString();
        for (const QString& tag : c.gone)
            EXPECT_TRUE(doc.elementsByTagName(tag).isEmpty()) << tag.toStdString();
        expectValidIds(doc);

        build(newProject(), c.without);
        EXPECT_EQ(exported("without.svg"), bytes);
    }
}

} // namespace
