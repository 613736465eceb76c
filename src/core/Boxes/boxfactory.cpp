/*
 * Turns the type code stored with a box into a new box object. The reading entry point takes the
 * code from the stream and tries the built-in table first, where the code itself is the index and
 * the entry holds a creator function. A null answer from the table sends it on to the plug-in
 * path, which reads an identifier from the same stream and asks the registered plug-in creators.
 * Codes that lead nowhere end in an exception that names the code or the identifier.
 */
#include "boxfactory.h"

#include "ReadWrite/kreadstream.h"
#include "circle.h"
#include "containerbox.h"
#include "imagebox.h"
#include "imagesequencebox.h"
#include "internallinkbox.h"
#include "internallinkcanvas.h"
#include "kcustombox.h"
#include "nullobject.h"
#include "paintbox.h"
#include "rectanglebox.h"
#include "smartvectorpath.h"
#include "svglinkbox.h"
#include "textbox.h"
#include "videobox.h"

namespace {

using BoxCreator = qsptr<BoundingBox> (*)();

struct BoxKind
{
    // null for codes that stand for no stored box
    const char* fName;
    // null while this build has no such box
    BoxCreator fCreate;
};

template <class T> qsptr<BoundingBox> create()
{
    return SelfRef::sCreate<T>();
}

// a file's link starts without target, as an outer link; the target comes once
// the whole project is read
template <class T> qsptr<BoundingBox> createLink()
{
    return SelfRef::sCreate<T>(nullptr, false);
}

// The type is a template argument because a BoxCreator takes no parameters: layer and group share
// one class, yet each needs a function of its own in the table.
template <kBoxType type> qsptr<BoundingBox> createContainer()
{
    return SelfRef::sCreate<ContainerBox>(type);
}

// Indexed by the stored code; each kind of box fills in its creator once it exists.
const BoxKind gBoxKinds[] = {
    {"vector path", &create<SmartVectorPath>},
    {"ellipse", &create<Circle>},
    {"image", &create<ImageBox>},
    {"rectangle", &create<RectangleBox>},
    {"text", &create<TextBox>},
    {"layer", &createContainer<kBoxType::layer>},
    {nullptr, nullptr},
    {"link", &createLink<InternalLinkBox>},
    {"group link", &createLink<InternalLinkGroupBox>},
    {"scene link", &createLink<InternalLinkCanvas>},
    {"linked SVG", &create<SvgLinkBox>},
    {"video", &create<VideoBox>},
    {"image sequence", &create<ImageSequenceBox>},
    {"paint", &create<PaintBox>},
    {"group", &createContainer<kBoxType::group>},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {"null object", &create<NullObject>},
};

} // namespace

qsptr<BoundingBox> createBoxOfNonCustomType(const kBoxType type)
{
    const int code = static_cast<int>(type);
    // The table has 18 entries, so codes 0 to 17 pass, while -1 or 18 gives null. The check has to
    // precede the indexing because the code may come straight from a stream.
    if (code < 0 || code >= int(sizeof(gBoxKinds) / sizeof(BoxKind)))
        return nullptr;
    const BoxKind& kind = gBoxKinds[code];
    if (!kind.fName)
        return nullptr;
    if (!kind.fCreate) {
        RuntimeThrow("Box type " + std::to_string(code) + " (" + kind.fName +
                     ") is not supported yet");
    }
    return kind.fCreate();
}

qsptr<BoundingBox> createCustomBox(const CustomIdentifier& identifier)
{
    const qsptr<BoundingBox> box = CustomBoxCreators::sCreateForIdentifier(identifier);
    if (!box)
        RuntimeThrow("No plug-in supports the box '" + identifier.toString() + "'");
    return box;
}

qsptr<BoundingBox> readIdCreateBox(kReadStream& src)
{
    qint32 code;
    src.read(&code, sizeof(code));
    // A known kind without a creator throws out of this call, so null here means that the code
    // names no built-in kind.
    if (const auto box = createBoxOfNonCustomType(kBoxType(code)))
        return box;
    if (kBoxType(code) != kBoxType::custom)
        RuntimeThrow("Invalid box type '" + std::to_string(code) + "'");
    return createCustomBox(CustomIdentifier::sRead(src));
}
