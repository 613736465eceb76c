/*
 * Keeps track of which objects a written record stood for, so that a later read can get them back.
 * Scope objects set a per-thread target, which the static functions consult; outside such a scope
 * they note nothing and return empty lists.
 */
#include "recordobjects.h"

#include "animator.h"
#include "complexanimator.h"
#include "key.h"

namespace {
thread_local RecordObjects* gNoting = nullptr;
thread_local const RecordObjects* gReusing = nullptr;
} // namespace

RecordObjects::Noting::Noting(RecordObjects& objects) : mOuter(gNoting)
{
    // The previous target is kept in mOuter and put back by the destructor, so scopes may nest but
    // must end in reverse order.
    gNoting = &objects;
}

RecordObjects::Noting::~Noting()
{
    gNoting = mOuter;
}

RecordObjects::Reusing::Reusing(const RecordObjects& objects) : mOuter(gReusing)
{
    gReusing = &objects;
}

RecordObjects::Reusing::~Reusing()
{
    gReusing = mOuter;
}

bool RecordObjects::sNoting()
{
    return gNoting;
}

void RecordObjects::sNoteKeys(const Animator* const animator,
                              std::vector<std::shared_ptr<Key>> keys)
{
    // an empty list has nothing to give back, and parts written in their first state are
    // made only to be written
    if (!gNoting || keys.empty())
        return;
    gNoting->mKeys.push_back({animator, std::move(keys)});
}

void RecordObjects::sNoteChildren(const ComplexAnimator* const list,
                                  QVector<qsptr<Property>> children)
{
    if (!gNoting || children.isEmpty())
        return;
    gNoting->mChildren.push_back({list, std::move(children)});
}

std::vector<std::shared_ptr<Key>> RecordObjects::sKeysFor(const Animator* const animator,
                                                          const int count)
{
    if (!gReusing || count == 0)
        return {};
    for (const Keys& noted : gReusing->mKeys) {
        // The count must match as well: three noted keys are not given to a record that holds two.
        // The list is returned as a copy, so the noted one stays for further reads.
        if (noted.fAnimator == animator && int(noted.fKeys.size()) == count)
            return noted.fKeys;
    }
    return {};
}

QVector<qsptr<Property>> RecordObjects::sChildrenFor(const ComplexAnimator* const list,
                                                     const int count)
{
    if (!gReusing || count == 0)
        return {};
    for (const Children& noted : gReusing->mChildren) {
        if (noted.fList == list && noted.fChildren.count() == count)
            return noted.fChildren;
    }
    return {};
}
