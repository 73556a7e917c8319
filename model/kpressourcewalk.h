#pragma once

#include "model/kpressourcerecord.h"

#include <algorithm>
#include <type_traits>

// The one walk over a resource tree: depth-first in list order, a record
// before its members. Records are shared by identity, so a damaged file can
// make a group hold itself; the walk goes at most maxDepth member lists below
// the one it starts from (or a smaller limit given by the caller) and ignores
// whatever lies deeper. Null records are skipped.
namespace KPRessourceWalk {

// Deepest nesting walked; a real tree is never this deep.
inline constexpr int maxDepth = 1000;

// What the walk does after a visit.
enum class Step
{
    Continue,    // on, into the record's members first
    SkipMembers, // on, past the record's members
    Stop,        // no further
};

// One record met on the walk. `list` holds it at `index`; `parent` is the
// group owning `list`, null for the list the walk started from.
template<typename List> struct Visit
{
    const KPRessourceRecordPtr &record;
    List &list;
    qsizetype index;
    const KPRessourceRecordPtr &parent;
    int depth;
};

namespace detail {

template<typename List, typename Visitor>
bool walkList(List &list, const KPRessourceRecordPtr &parent, int depth, int limit,
              Visitor &visitor)
{
    if (depth > limit)
        return false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        // A copy: the visitor may take the record out of its list.
        const KPRessourceRecordPtr record = list.at(i);
        if (!record)
            continue;
        const Step step = visitor(Visit<List>{record, list, i, parent, depth});
        if (step == Step::Stop)
            return true;
        if (step == Step::SkipMembers)
            continue;
        if (KPRessourceList *childs = record->childs()) {
            if (walkList<List>(*childs, record, depth + 1, limit, visitor))
                return true;
        }
    }
    return false;
}

} // namespace detail

// Walks the records at or below `list`; `visitor(Visit)` answers a Step.
// Returns whether a visitor stopped the walk. With a mutable list the visits
// carry mutable lists, so that a visitor may insert or remove records
// (answering Stop once it has). `limit` (at most maxDepth) is the deepest
// member list walked.
template<typename List, typename Visitor>
requires std::is_same_v<std::remove_const_t<List>, KPRessourceList>
bool walk(List &list, Visitor &&visitor, int limit = maxDepth)
{
    return detail::walkList<List>(list, KPRessourceRecordPtr(), 0, std::min(limit, maxDepth),
                                  visitor);
}

// Walks `record` itself (depth 0), then its members.
template<typename Visitor>
bool walkFrom(const KPRessourceRecordPtr &record, Visitor &&visitor, int limit = maxDepth)
{
    const KPRessourceList start{record};
    return walk(start, visitor, limit);
}

} // namespace KPRessourceWalk
