/*
 * Holds the plain values a tree view shares with the nodes of its mirror: the filter that decides
 * what is shown, and the callbacks through which nodes ask the view for updates. Only pointers to
 * the target class occur here, so a forward declaration is enough.
 */
#ifndef SWT_RULESCOLLECTION_H
#define SWT_RULESCOLLECTION_H

#include <QString>

#include <functional>

class SingleWidgetTarget;

// The enums are scoped, so the name all can occur in each of the three without a clash.
enum class SWT_BoxRule : short
{
    all,
    selected,
    visible,
    hidden,
    locked,
    unlocked,
    animated,
    notAnimated
};

enum class SWT_Target : short
{
    canvas,
    group,
    all
};

enum class SWT_Type : short
{
    all,
    graphics,
    sound
};

// The filter of one tree view.
struct SWT_RulesCollection
{
    SWT_RulesCollection() = default;
    SWT_RulesCollection(SWT_BoxRule rule, bool alwaysShowChildren, SWT_Target target, SWT_Type type,
                        const QString& searchString)
        : fRule(rule), fAlwaysShowChildren(alwaysShowChildren), fTarget(target), fType(type),
          fSearchString(searchString)
    {
    }

    SWT_BoxRule fRule = SWT_BoxRule::all;
    bool fAlwaysShowChildren = false;
    SWT_Target fTarget = SWT_Target::canvas;
    SWT_Type fType = SWT_Type::all;
    QString fSearchString;
};

// The callbacks a tree view hands to every node of its mirror.
struct UpdateFuncs
{
    // Calling an empty std::function throws std::bad_function_call, so a callback left unset must
    // be tested before use.
    std::function<void(SWT_BoxRule)> fContentUpdateIfIsCurrentRule;
    std::function<void(SingleWidgetTarget*, SWT_Target)> fContentUpdateIfIsCurrentTarget;
    std::function<void()> fContentUpdateIfSearchNotEmpty;
    std::function<void()> fUpdateParentHeight;
    std::function<void()> fUpdateVisibleWidgetsContent;
};

#endif // SWT_RULESCOLLECTION_H
