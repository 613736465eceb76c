/*
 * Sends each file kind, told by the text after its last dot compared with case, to the code that
 * reads it. SVG and OpenRaster files go to their parsers with a function that makes gradients in
 * the target scene. A Krita file takes a detour: it is converted to OpenRaster in a temporary
 * folder and then read as one. Project files go to the loader passed at construction and give no
 * box.
 */
#include "importers.h"

#include "Animators/sceneboundgradient.h"
#include "Boxes/containerbox.h"
#include "Ora/oraimporter.h"
#include "Private/ksettings.h"
#include "canvas.h"
#include "exceptions.h"
#include "svgimporter.h"

#include <QDir>
#include <QProcess>

namespace {

// a fresh folder's name pattern in the settings folder, which is made when missing
QString exportFolderPattern()
{
    // The folder named by the pattern is made inside this one, so this one has to exist first.
    QDir().mkpath(kSettings::sSettingsDir());
    return kSettings::sSettingsDir() + "/k_kra_to_ora-XXXXXX";
}

// New gradients made in the scene, which a file of the kind is imported into.
ImportSVG::GradientCreator sceneGradients(Canvas* const scene, const QString& kind)
{
    // Tested here and not in the lambda, which would meet the null scene only in the middle of an
    // import.
    if (!scene)
        RuntimeThrow(kind + " is imported into a scene");
    // The function keeps the bare scene pointer, so it may be called only while the scene lives.
    return [scene]() -> Gradient* { return scene->createNewGradient(); };
}

} // namespace

bool kSvgImporter::supports(const QFileInfo& fileInfo) const
{
    return fileInfo.suffix() == "svg";
}

qsptr<kBoxOrSound> kSvgImporter::import(const QFileInfo& fileInfo, Canvas* const scene) const
{
    return ImportSVG::importSVGFile(fileInfo.absoluteFilePath(),
                                    sceneGradients(scene, "An SVG file"));
}

bool kOraImporter::supports(const QFileInfo& fileInfo) const
{
    return fileInfo.suffix() == "ora";
}

qsptr<kBoxOrSound> kOraImporter::import(const QFileInfo& fileInfo, Canvas* const scene) const
{
    return ImportORA::loadORAFile(fileInfo.absoluteFilePath(),
                                  sceneGradients(scene, "An OpenRaster file"));
}

bool kKraImporter::supports(const QFileInfo& fileInfo) const
{
    return fileInfo.suffix() == "kra";
}

qsptr<kBoxOrSound> kKraImporter::import(const QFileInfo& fileInfo, Canvas* const scene) const
{
    const auto gradients = sceneGradients(scene, "A Krita file");
    // A named local on purpose: its destructor removes the folder, so it has to last until
    // loadORAFile has returned.
    const KritaExport exported(fileInfo.absoluteFilePath());
    // the conversion's failure was shown
    if (exported.oraPath().isEmpty())
        return nullptr;
    return ImportORA::loadORAFile(exported.oraPath(), gradients);
}

bool kXklImporter::supports(const QFileInfo& fileInfo) const
{
    return fileInfo.suffix() == "xkl";
}

qsptr<kBoxOrSound> kXklImporter::import(const QFileInfo& fileInfo, Canvas*) const
{
    mLoad(fileInfo.absoluteFilePath());
    // Null follows a load that worked too, so it is no sign of failure.
    return nullptr;
}

bool klImporter::supports(const QFileInfo& fileInfo) const
{
    return fileInfo.suffix() == "kl";
}

qsptr<kBoxOrSound> klImporter::import(const QFileInfo& fileInfo, Canvas*) const
{
    mLoad(fileInfo.absoluteFilePath());
    return nullptr;
}

int KritaExport::sTimeoutMs = 10000;

KritaExport::KritaExport(const QString& kraPath) : mDir(exportFolderPattern())
{
    const QString program = kSettings::sInstance->krita;
    // mDir was made before the body runs, and a throw from here still destroys it together with
    // its folder.
    if (program.isEmpty())
        RuntimeThrow("Invalid path to Krita executable.");
    if (!mDir.isValid())
        RuntimeThrow("Could not make a temporary folder for the Krita export: " +
                     mDir.errorString());
    const QString target = mDir.filePath("k_kra_to_ora.ora");
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    // an argument list: blanks and quotes in the paths reach Krita unchanged
    process.start(program, {kraPath, "--export", "--export-filename", target});
    const bool finished = process.waitForFinished(sTimeoutMs);
    // A timeout or a failed start gives false from the wait, a crash shows in the exit status, and
    // an error Krita reports itself shows in the exit code.
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // After a timeout Krita is still running; it has to be gone before the process object and
        // the folder are destroyed.
        process.kill();
        process.waitForFinished();
        gPrintException(false, "Could not use Krita to convert the kra file to ora.\n"
                               "Please make sure you defined a proper path to Krita executable.");
        return;
    }
    mOraPath = target;
}
