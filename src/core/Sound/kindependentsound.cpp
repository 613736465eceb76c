/*
 * Turns an audio file path into a sound in the scene tree. The path goes to mFileHandler, whose
 * callbacks pass the file's data to the base class, and that calls back into
 * updateDurationRectLength for a length in frames. A changed path or a reload of the handler takes
 * the same route again. Saving and loading must keep one order: base part, stretch, path.
 */
#include "kindependentsound.h"

#include "FileCacheHandlers/filehandlerwithdata.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "Timeline/fixedlenanimationrect.h"
#include "XML/xklexporthelpers.h"
#include "mediafactories.h"
#include "sounddatahandler.h"
#include "swt_rulescollection.h"
#include "typemenu.h"

#include <QDomElement>
#include <QFileInfo>

#include <cmath>

namespace {
// The comma expression makes the call part of a constant's initialization, so the factory is
// registered during static initialization and the constant ends up true.
const bool gSoundMakerInstalled =
    (MediaFactories::install(MediaFactories::Kind::sound, &createIndependentSoundForPath), true);

qsptr<FixedLenAnimationRect> createIndependentSoundDur(kIndependentSound* const sound)
{
    const auto rect = SelfRef::sCreate<FixedLenAnimationRect>(*sound, true);
    // One frame is the length until updateDurationRectLength has both data and a scene to work
    // from.
    rect->setAnimationFrameDuration(1);
    return rect;
}
} // namespace

kIndependentSound::kIndependentSound()
    : kSoundObjectBase(createIndependentSoundDur(this)),
      mFileHandler(
          this, &soundFileHandlerGetter,
          [this](SoundFileHandler* handler) { fileHandlerAfterAssigned(handler); },
          [this](ConnContext& conns, SoundFileHandler* handler) {
              fileHandlerConnector(conns, handler);
          })
{
}

kIndependentSound::~kIndependentSound() = default;

void kIndependentSound::fileHandlerConnector(ConnContext& conns, SoundFileHandler* const handler)
{
    const auto rebuild = [this, handler]() {
        fileHandlerAfterAssigned(handler);
        prp_afterWholeInfluenceRangeChanged();
    };
    conns << connect(handler, &FileCacheHandler::pathChanged, this, rebuild);
    conns << connect(handler, &FileCacheHandler::reloaded, this, rebuild);
}

void kIndependentSound::fileHandlerAfterAssigned(SoundFileHandler* const handler)
{
    // A null handler and a handler without data both end in silence; only the second has an error
    // to report.
    SoundDataHandler* const data = handler ? handler->getDataHandler() : nullptr;
    if (!data) {
        // a file that cannot be played leaves the sound silent with its path
        if (handler)
            handler->reportLoadErrorOnce();
        setSoundDataHandler(nullptr);
        return;
    }
    try {
        setSoundDataHandler(data);
    } catch (const std::exception& e) {
        // the file changed since its handler read it
        gPrintExceptionCritical(e);
        // A failed setSoundDataHandler leaves the previous data in place, so it is dropped here;
        // otherwise the sound would go on playing the old source under the new path.
        setSoundDataHandler(nullptr);
    }
}

void kIndependentSound::setFilePathNoRename(const QString& path)
{
    mFileHandler.assignPath(path);
}

void kIndependentSound::setFilePath(const QString& path)
{
    setFilePathNoRename(path);
    // Only the last suffix goes: "take.01.wav" names the sound "take.01".
    rename(QFileInfo(path).completeBaseName());
}

void kIndependentSound::updateDurationRectLength()
{
    // Without a scene getCanvasFPS falls back to 1 and the result would count seconds, not frames.
    // The base class calls again when an ancestor change brings a scene.
    if (!getSoundHandler() || !getParentScene())
        return;
    // A negative stretch only reverses playback, hence the absolute value, and a started frame
    // counts whole: 1.01 s at 24 fps with stretch -2 gives 48.48, so 49 frames.
    const double frames = std::ceil(std::abs(getCanvasFPS() * durationSeconds() * getStretch()));
    // a sound that lasts keeps a frame at any stretch, as a frame sequence does
    const double least = durationSeconds() > 0 ? 1 : 0;
    // The bound is applied while the value is still a double, as a huge stretch could exceed what
    // an int holds.
    durationRect()->setAnimationFrameDuration(
        int(qBound(least, frames, double(iValueRange::EMAX))));
}

bool kIndependentSound::SWT_shouldBeVisible(const SWT_RulesCollection& rules,
                                            const bool parentSatisfies,
                                            const bool parentMainTarget) const
{
    Q_UNUSED(parentMainTarget)
    if (rules.fRule == SWT_BoxRule::visible && !isVisible())
        return false;
    if (rules.fRule == SWT_BoxRule::selected && !isSelected())
        return false;
    // The visible and selected rules have already had their say. Type sound then accepts without
    // regard to the parent, graphics refuses, and all leaves the answer to parentSatisfies.
    switch (rules.fType) {
    case SWT_Type::sound:
        return true;
    case SWT_Type::graphics:
        return false;
    case SWT_Type::all:
        break;
    }
    return parentSatisfies;
}

int kIndependentSound::klVersionNeeded() const
{
    return qMax(kSoundObjectBase::klVersionNeeded(), sStretchVersionNeeded(getStretch()));
}

void kIndependentSound::prp_writeProperty_impl(kWriteStream& dst) const
{
    kSoundObjectBase::prp_writeProperty_impl(dst);
    sWriteStretch(dst, getStretch());
    dst.writeFilePath(getFilePath());
}

void kIndependentSound::prp_readProperty_impl(kReadStream& src)
{
    kSoundObjectBase::prp_readProperty_impl(src);
    // Must be read before the path, matching the write order. On a sound without data yet, the
    // length is worked out later, when the path brings the data in.
    setStretch(sReadStretch(src));
    const QString path = src.readFilePath();
    if (!path.isEmpty())
        setFilePathNoRename(path);
}

QDomElement kIndependentSound::prp_writePropertyXKL_impl(const XklExporter& exp) const
{
    QDomElement ele = kSoundObjectBase::prp_writePropertyXKL_impl(exp);
    XklExportHelpers::setAbsAndRelFileSrc(getFilePath(), ele, exp);
    sWriteStretchXKL(ele, getStretch());
    return ele;
}

void kIndependentSound::prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp)
{
    kSoundObjectBase::prp_readPropertyXKL_impl(ele, imp);
    setStretch(sReadStretchXKL(ele));
    const QString path = XklExportHelpers::getAbsAndRelFileSrc(ele, imp);
    if (!path.isEmpty())
        setFilePathNoRename(path);
}

void kIndependentSound::prp_setupTreeViewMenu(TypeMenu<Property>* const menu)
{
    // The type is marked before the base adds its entries under its own type, so a second sound
    // offering its actions to the same menu adds nothing twice.
    if (menu->hasActionsForType<kIndependentSound>())
        return;
    menu->addedActionsForType<kIndependentSound>();
    kSoundObjectBase::prp_setupTreeViewMenu(menu);
    QWidget* const parent = menu->getParentWidget();
    menu->connectListAction<kIndependentSound>(
        this, menu->addAction("Stretch..."),
        [this, parent](const QList<kIndependentSound*>& sounds) {
            qreal stretch;
            // The dialog starts from this sound's stretch, but the answer is applied to every
            // sound in the list. Nothing is read from stretch when the dialog returns false.
            if (!askStretch(parent, getStretch(), sounds.count(), stretch))
                return;
            for (kIndependentSound* const sound : sounds)
                sound->setStretchAction(stretch);
        });
    menu->connectAction(this, menu->addAction("Delete"), [this]() { removeFromParent_k(); });
}

qsptr<kBoxOrSound> createIndependentSoundForPath(const QString& path)
{
    // The result is not used: this call is here to fail before a sound exists. setFilePath alone
    // would only report the error and leave a silent sound.
    gFileHandlerWithData<SoundFileHandler>(path, "sound");
    const auto sound = SelfRef::sCreate<kIndependentSound>();
    sound->setFilePath(path);
    return sound;
}
