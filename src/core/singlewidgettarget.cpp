/*
 * Keeps the tree nodes that represent one target in different widgets, keyed by widget id, and
 * passes changes of children, content and visibility on to them. A node is made when a widget
 * first asks for it and stays registered until it is removed. Which nodes are expanded is saved in
 * a binary and an XML form as write ids, translated from the runtime widget ids. Loading
 * translates them back and either expands an existing node or remembers the widget id until the
 * node is created.
 */
#include "singlewidgettarget.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "XML/xklexporter.h"
#include "XML/xklimporter.h"
#include "XML/xmlexporthelpers.h"

#include <QDomElement>

SingleWidgetTarget::SingleWidgetTarget() = default;

SingleWidgetTarget::~SingleWidgetTarget() = default;

void SingleWidgetTarget::SWT_setupAbstraction(SWT_Abstraction*, const UpdateFuncs&, int) {}

// Without an override the rules play no part: a target whose parent satisfies them is still hidden
// when that parent is the main target.
bool SingleWidgetTarget::SWT_shouldBeVisible(const SWT_RulesCollection&, bool parentSatisfies,
                                             bool parentMainTarget) const
{
    return parentSatisfies && !parentMainTarget;
}

SWT_Abstraction* SingleWidgetTarget::SWT_getAbstractionForWidget(int widgetId) const
{
    const auto it = mAbstractions.find(widgetId);
    if (it == mAbstractions.end())
        return nullptr;
    return it->second.get();
}

SWT_Abstraction* SingleWidgetTarget::SWT_abstractionForWidget(const UpdateFuncs& updateFuncs,
                                                              int widgetId)
{
    const auto abs = SWT_getAbstractionForWidget(widgetId);
    if (abs)
        return abs;
    return SWT_createAbstraction(updateFuncs, widgetId);
}

SWT_Abstraction* SingleWidgetTarget::SWT_createAbstraction(const UpdateFuncs& updateFuncs,
                                                           int widgetId)
{
    const auto existing = SWT_getAbstractionForWidget(widgetId);
    if (existing)
        return existing;
    const auto abs = (new SWT_Abstraction(this, updateFuncs, widgetId))->iniRef<SWT_Abstraction>();
    // Setup runs before the node enters the map, so a lookup for this widget id during setup still
    // returns null.
    SWT_setupAbstraction(abs.get(), updateFuncs, widgetId);
    mAbstractions[widgetId] = abs;
    // Applies an expansion that was loaded before this node existed. removeAll also uses the entry
    // up, so a node created later for the same widget does not inherit it.
    if (mPendingExpanded.removeAll(widgetId) > 0)
        abs->setContentVisible(true);
    return abs.get();
}

void SingleWidgetTarget::SWT_removeAbstractionForWidget(int widgetId)
{
    const auto it = mAbstractions.find(widgetId);
    if (it == mAbstractions.end())
        return;
    // keep the node alive until the map no longer refers to it
    const auto abs = it->second;
    mAbstractions.erase(it);
}

void SingleWidgetTarget::SWT_addChild(SingleWidgetTarget* child)
{
    // With no nodes this has no effect; a node created later gets its children from
    // SWT_setupAbstraction instead. The called node must not erase its own entry from
    // mAbstractions, which would invalidate the loop's iterator.
    for (const auto& abs : mAbstractions)
        abs.second->addChild(child);
}

void SingleWidgetTarget::SWT_addChildAt(SingleWidgetTarget* child, int index)
{
    for (const auto& abs : mAbstractions)
        abs.second->addChildAt(child, index);
}

void SingleWidgetTarget::SWT_removeChild(SingleWidgetTarget* child)
{
    for (const auto& abs : mAbstractions)
        abs.second->removeChild(child);
}

void SingleWidgetTarget::SWT_moveChildTo(SingleWidgetTarget* child, int index)
{
    for (const auto& abs : mAbstractions)
        abs.second->moveChildTo(child, index);
}

void SingleWidgetTarget::SWT_scheduleContentUpdate(SWT_BoxRule rule)
{
    for (const auto& abs : mAbstractions)
        abs.second->scheduleContentUpdate(rule);
}

void SingleWidgetTarget::SWT_scheduleSearchContentUpdate()
{
    for (const auto& abs : mAbstractions)
        abs.second->scheduleSearchContentUpdate();
}

void SingleWidgetTarget::SWT_setVisible(bool visible)
{
    if (mVisible == visible)
        return;
    // Stored before the nodes are told, so a node that asks SWT_isVisible during the call gets the
    // new value.
    mVisible = visible;
    for (const auto& abs : mAbstractions)
        abs.second->afterContentVisibilityChanged();
}

void SingleWidgetTarget::SWT_setDisabled(bool disabled)
{
    if (mDisabled == disabled)
        return;
    mDisabled = disabled;
    // Children receive the combined state, and before the signal goes out. The signal follows a
    // change of the flag, not of the result: with mAncestorDisabled already true, setting
    // mDisabled emits true again.
    SWT_setChildrenAncestorDisabled(SWT_isDisabled());
    emit SWT_changedDisabled(SWT_isDisabled());
}

void SingleWidgetTarget::SWT_setAncestorDisabled(bool disabled)
{
    if (mAncestorDisabled == disabled)
        return;
    mAncestorDisabled = disabled;
    SWT_setChildrenAncestorDisabled(SWT_isDisabled());
    emit SWT_changedDisabled(SWT_isDisabled());
}

void SingleWidgetTarget::expandWriteIds(const QList<int>& writeIds, const RuntimeIdToWriteId& table)
{
    for (const int writeId : writeIds) {
        const int widgetId = table.writeIdToRuntimeId(writeId);
        // The table has no widget for this write id, so the entry is dropped and the rest still
        // apply.
        if (widgetId == -1)
            continue;
        // An existing node is expanded at once; otherwise the widget id waits for
        // SWT_createAbstraction, listed once however often it is read.
        if (const auto abs = SWT_getAbstractionForWidget(widgetId))
            abs->setContentVisible(true);
        else if (!mPendingExpanded.contains(widgetId))
            mPendingExpanded << widgetId;
    }
}

// write ids of the views in which this row is expanded, ascending widget id
static QList<int>
expandedWriteIds(const std::map<int, std::shared_ptr<SWT_Abstraction>>& abstractions,
                 const RuntimeIdToWriteId& table)
{
    QList<int> result;
    for (const auto& abs : abstractions) {
        const int writeId = table.runtimeIdToWriteId(abs.first);
        if (writeId == -1)
            continue;
        if (abs.second->contentVisible())
            result << writeId;
    }
    return result;
}

void SingleWidgetTarget::SWT_writeAbstraction(kWriteStream& dst) const
{
    // Counted, then written, in two passes: every property writes this record,
    // and most have no expanded row to gather.
    const RuntimeIdToWriteId& table = dst.widgetIds();
    int count = 0;
    // This test must match the one in the loop below, or the reader would take too few or too many
    // ints. With three nodes, two of them expanded and one of those two without a write id, the
    // count is 1.
    for (const auto& abs : mAbstractions)
        count += abs.second->contentVisible() && table.runtimeIdToWriteId(abs.first) != -1;
    dst << count;
    if (count == 0)
        return;
    for (const auto& abs : mAbstractions) {
        const int writeId = table.runtimeIdToWriteId(abs.first);
        if (writeId != -1 && abs.second->contentVisible())
            dst << writeId;
    }
}

void SingleWidgetTarget::SWT_readAbstraction(kReadStream& src)
{
    const int count = src.readCount(sizeof(int), "expanded row");
    QList<int> ids;
    // Takes all the ids from the stream before acting on them, so those without a widget are
    // consumed too.
    for (int i = 0; i < count; i++) {
        int id;
        src >> id;
        ids << id;
    }
    expandWriteIds(ids, src.widgetIds());
}

void SingleWidgetTarget::SWT_writeAbstractionXKL(QDomElement& ele, const XklExporter& exp) const
{
    const auto ids = expandedWriteIds(mAbstractions, exp.getObjectListIdConv());
    if (ids.isEmpty())
        return;
    QStringList parts;
    for (const int id : ids)
        parts << QString::number(id);
    // Ids 2 and 5 become "2 5", which SWT_readAbstractionXKL splits at the spaces. With nothing
    // expanded the attribute is absent, and the reader then changes nothing.
    ele.setAttribute("open", parts.join(' '));
}

void SingleWidgetTarget::SWT_readAbstractionXKL(const QDomElement& ele, const XklImporter& imp)
{
    const QString value = ele.attribute("open");
    if (value.isEmpty())
        return;
    const auto parts = value.split(' ');
    QList<int> ids;
    for (const auto& part : parts)
        ids << XmlExportHelpers::stringToInt(part);
    expandWriteIds(ids, imp.getObjectListIdConv());
}
